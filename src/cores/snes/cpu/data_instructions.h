// The 65c816 instructions that compute: loads, stores, arithmetic, logic, shifts and transfers.
// An operation says what happens to a value; Read, Store and Modify join it to an addressing mode.
// The bus cycles come in the processor's order: operands, internal operations, then the data, so
// the mode's cost is charged before the access, which decides the time that a register sees.
#pragma once

#include <type_traits>

#include "cores/snes/cpu/addressing.h"

namespace snes::cpu {

template <typename T> constexpr unsigned sign_of(unsigned value)
{
    return (value >> (width_bits<T> - 1)) & 1;
}

// ---- Operations that consume a value

template <typename Cpu, typename T, Reg target> void load(T value)
{
    assign(reg<Cpu, target>(), value);
    set_nz<Cpu>(value);
    if constexpr (target == Reg::D)
        moved_direct_page<Cpu>();
}

template <typename Cpu, typename T> void logical_or(T value)
{
    load<Cpu, T, Reg::A>(Cpu::regs.A | value);
}

template <typename Cpu, typename T> void logical_and(T value)
{
    load<Cpu, T, Reg::A>(Cpu::regs.A & value);
}

template <typename Cpu, typename T> void exclusive_or(T value)
{
    load<Cpu, T, Reg::A>(Cpu::regs.A ^ value);
}

template <typename Cpu, typename T, Reg source> void compare(T value)
{
    const T held = reg<Cpu, source>();
    Cpu::carry = held >= value;
    set_nz<Cpu, T>(held - value);
}

template <typename Cpu, typename T> void test_bits(T value)
{
    set_zero<Cpu, T>(Cpu::regs.A & value);
}

template <typename Cpu, typename T> void test_memory_bits(T value)
{
    test_bits<Cpu, T>(value);
    set_negative<Cpu>(value);
    Cpu::overflow = sign_of<T>(value << 1);
}

// Digit by digit, as the processor does it also for digits above 9. V comes from the top digit
// before its adjustment.
template <typename Cpu, typename T, bool subtracting> [[gnu::noinline]] void add_decimal(T addend)
{
    const T augend = Cpu::regs.A;
    unsigned result = 0;
    unsigned unadjusted = 0;
    bool carry = Cpu::carry;
    for (unsigned shift = 0; shift < width_bits<T>; shift += 4) {
        int digit = ((augend >> shift) & 15) + ((addend >> shift) & 15) + carry;
        unadjusted = digit << shift;
        if (subtracting && digit <= 15)
            digit -= 6;
        else if (!subtracting && digit > 9)
            digit += 6;
        carry = digit > 15;
        result |= (digit & 15) << shift;
    }
    Cpu::carry = carry;
    Cpu::overflow = sign_of<T>(~(augend ^ addend) & (augend ^ unadjusted));
    load<Cpu, T, Reg::A>(result);
}

// ADC, and SBC, which adds the complement.
template <typename Cpu, typename T, bool subtracting> void add(T value)
{
    const T addend = subtracting ? ~value : value;
    if (Cpu::regs.P & STATUS_DECIMAL) [[unlikely]]
        return add_decimal<Cpu, T, subtracting>(addend);
    const T augend = Cpu::regs.A;
    const unsigned sum = augend + addend + Cpu::carry;
    Cpu::carry = sum >> width_bits<T>;
    Cpu::overflow = sign_of<T>((augend ^ sum) & (addend ^ sum));
    load<Cpu, T, Reg::A>(sum);
}

// ---- Operations that change a value

template <typename Cpu, typename T> T with_nz(T result)
{
    set_nz<Cpu>(result);
    return result;
}

template <typename Cpu, typename T, bool rotating> T shift_left(T value)
{
    const unsigned incoming = rotating ? Cpu::carry : 0;
    Cpu::carry = sign_of<T>(value);
    return with_nz<Cpu, T>(value << 1 | incoming);
}

template <typename Cpu, typename T, bool rotating> T shift_right(T value)
{
    const unsigned incoming = rotating ? Cpu::carry << (width_bits<T> - 1) : 0;
    Cpu::carry = value & 1;
    return with_nz<Cpu, T>(value >> 1 | incoming);
}

template <typename Cpu, typename T, int step> T count(T value)
{
    Cpu::counted();
    return with_nz<Cpu, T>(value + step);
}

template <typename Cpu, typename T> T test_and_set(T value)
{
    test_bits<Cpu, T>(value);
    return value | Cpu::regs.A;
}

template <typename Cpu, typename T> T test_and_reset(T value)
{
    test_bits<Cpu, T>(value);
    return value & ~Cpu::regs.A;
}

// ---- Instructions with an addressing mode

template <void access(uint32_t)> [[gnu::noinline]] void access_anything(uint32_t address)
{
    access(address);
}

// Whether an access reaches plain memory that the context finds without its block map.
template <typename Cpu, typename T> bool in_plain_memory(uint32_t address)
{
    return plain_bytes<Cpu>(address, sizeof(T)) != nullptr;
}

// Runs an instruction's access. The flattened handler's own copy serves only plain memory, so it
// makes no call and needs no stack frame; every other address goes to a second copy.
template <typename Cpu, typename T, void access(uint32_t)>
void access_data(uint32_t address, const BlockTable &map)
{
    if ((is_byte<T> || !ends_block(address)) &&
        (in_plain_memory<Cpu, T>(address) || is_host_memory(map[block_of(address)]))) [[likely]]
        access(address);
    else
        access_anything<access>(address);
}

// A context may keep the host bytes of its direct page: `direct_page()` gives them, or null where
// the page and the byte after it are not all plain memory of one block for reads and writes. It
// finds them again whenever D or its map changes. Then an instruction on the page needs no lookup.
// A word read there leaves its low byte on the bus, as the SA-1's reads of plain memory do; it is
// the only context that keeps one.
template <typename Cpu, typename Mode>
constexpr bool on_kept_page = std::is_same_v<Mode, Direct> &&has_direct_page<Cpu>;

template <typename Cpu> uint16_t in_direct_page(uint8_t offset)
{
    return Cpu::regs.D + offset;
}

// Out of line, so that the usual way saves no registers: the long way.
template <typename Cpu, void access(uint32_t)>
[[gnu::noinline]] void access_off_page(uint8_t offset)
{
    access(in_direct_page<Cpu>(offset));
}

template <typename T> T read_plain(const uint8_t *bytes)
{
    if constexpr (is_byte<T>) {
        return bytes[0];
    } else {
        OpenBus = bytes[0];
        return bytes[0] | bytes[1] << 8;
    }
}

template <typename T> void write_plain(T value, uint8_t *bytes)
{
    bytes[0] = value & 0xFF;
    if constexpr (!is_byte<T>)
        bytes[1] = value >> 8;
}

template <typename Cpu, typename T, void operation(T)> struct Read {
    template <Wrap wrap> static void access(uint32_t address)
    {
        operation(read<Cpu, T, wrap>(address));
    }

    template <typename Mode> [[gnu::flatten]] static void run()
    {
        if constexpr (std::is_same_v<Mode, Immediate>) {
            Cpu::charge({sizeof(T), 0});
            operation(fetch<Cpu, sizeof(T)>());
        } else if constexpr (on_kept_page<Cpu, Mode>) {
            const uint8_t offset = fetch_address<Cpu, Access::Read, 1>();
            if (const uint8_t *page = Cpu::direct_page()) [[likely]] {
                const T value = read_plain<T>(page + offset);
                Cpu::charge(Mode::cost);
                return operation(value);
            }
            Cpu::charge(Mode::cost);
            access_off_page<Cpu, access<Mode::wrap>>(offset);
        } else {
            Cpu::charge(Mode::cost);
            const uint32_t address = Mode::template address<Cpu, Access::Read>();
            access_data<Cpu, T, access<Mode::wrap>>(address, Cpu::read_map);
        }
    }
};

template <typename Cpu, Reg source> uint16_t value_of()
{
    return reg<Cpu, source>();
}

constexpr uint16_t zero_value()
{
    return 0;
}

template <typename Cpu, typename T, uint16_t source()> struct Store {
    template <Wrap wrap> static void access(uint32_t address)
    {
        write<Cpu, T, wrap>(source(), address);
    }

    template <typename Mode> [[gnu::flatten]] static void run()
    {
        if constexpr (on_kept_page<Cpu, Mode>) {
            const uint8_t offset = fetch_address<Cpu, Access::Write, 1>();
            if (uint8_t *page = Cpu::direct_page()) [[likely]] {
                write_plain<T>(source(), page + offset);
                return Cpu::charge(Mode::cost);
            }
            Cpu::charge(Mode::cost);
            access_off_page<Cpu, access<Mode::wrap>>(offset);
        } else {
            Cpu::charge(Mode::cost);
            const uint32_t address = Mode::template address<Cpu, Access::Write>();
            access_data<Cpu, T, access<Mode::wrap>>(address, Cpu::write_map);
        }
    }
};

template <typename Cpu, typename T, T operation(T)> struct Modify {
    template <typename Mode> [[gnu::flatten]] static void run()
    {
        if constexpr (on_kept_page<Cpu, Mode>) {
            const uint8_t offset = fetch_address<Cpu, Access::Read, 1>();
            if (uint8_t *page = Cpu::direct_page()) [[likely]] {
                write_plain<T>(operation(read_plain<T>(page + offset)), page + offset);
                return Cpu::charge({Mode::cost.fetches, Mode::cost.internal + 1});
            }
            Cpu::charge(Mode::cost);
            return access_off_page<Cpu, modify<Mode>>(offset);
        } else {
            Cpu::charge(Mode::cost);
            modify<Mode>(Mode::template address<Cpu, Access::Modify>());
        }
    }

    // Read, an internal operation, then the write.
    template <typename Mode> static void modify(uint32_t address)
    {
        const T value = read<Cpu, T, Mode::wrap>(address);
        Cpu::charge(ONE_INTERNAL);
        const T result = operation(value);
        if constexpr (!is_byte<T>)
            Cpu::write8(result >> 8, following<Mode::wrap>(address)); // the high byte goes first
        Cpu::write8(result & 0xFF, address);
    }
};

// ---- Instructions on registers

constexpr Cost IMPLIED{0, 1};

template <typename Cpu, typename T, Reg target, T operation(T)> void op_modify_register()
{
    assign(reg<Cpu, target>(), operation(reg<Cpu, target>()));
    Cpu::charge(IMPLIED);
}

template <typename Cpu, typename T, Reg source, Reg target> void op_transfer()
{
    load<Cpu, T, target>(reg<Cpu, source>());
    Cpu::charge(IMPLIED);
}

template <typename Cpu, Reg source> void op_transfer_to_stack()
{
    const uint16_t value = reg<Cpu, source>();
    Cpu::regs.S = in_emulation<Cpu>() ? in_page_one(value) : value;
    Cpu::charge(IMPLIED);
}

template <typename Cpu> void op_xba()
{
    Cpu::regs.A = std::rotl(Cpu::regs.A, 8);
    set_nz<Cpu, uint8_t>(Cpu::regs.A);
    Cpu::charge({0, 2});
}

template <typename Cpu, uint16_t flag, bool set> void op_flag()
{
    const uint16_t old_status = Cpu::regs.P;
    if constexpr (flag == STATUS_CARRY)
        Cpu::carry = set;
    else if constexpr (flag == STATUS_OVERFLOW)
        Cpu::overflow = set;
    else
        Cpu::regs.P = set ? Cpu::regs.P | flag : Cpu::regs.P & ~flag;
    Cpu::charge(IMPLIED);
    if constexpr (flag == STATUS_IRQ_DISABLE)
        changed_irq_disable<Cpu>(old_status);
}

template <typename Cpu> void op_nop()
{
    Cpu::charge(IMPLIED);
}

template <typename Cpu> void op_wdm()
{
    step_pc<Cpu>(1);
    Cpu::charge({1, 0});
}

// MVN and MVP move one byte and step back onto themselves, so interrupts come between bytes.
template <typename Cpu, typename Index, int step> [[gnu::flatten]] void op_block_move()
{
    constexpr int length = 3;
    Cpu::charge({2, 2});
    const uint16_t banks = fetch_address<Cpu, Access::Read, 2>();
    set_data_bank<Cpu>(banks & 0xFF);
    const uint8_t byte = Cpu::read8((banks >> 8) << 16 | Cpu::regs.X);
    Cpu::write8(byte, Cpu::data_base | Cpu::regs.Y);
    assign<Index>(Cpu::regs.X, Cpu::regs.X + step);
    assign<Index>(Cpu::regs.Y, Cpu::regs.Y + step);
    if (Cpu::regs.A-- != 0)
        step_pc<Cpu>(-length);
}

} // namespace snes::cpu
