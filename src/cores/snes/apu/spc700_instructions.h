// What the SPC700's instructions do: operands, operations, and the templates that the opcode table
// in spc700.cpp combines them with. Operands are given destination first, as in the assembler.
#pragma once

#include "cores/snes/apu/apu_memory.h"
#include "cores/snes/apu/spc700.h"

#include <type_traits>

namespace snes::spc700 {

// Instruction stream and stack

inline uint8_t fetch()
{
    return APU.ram[IAPU.pc++];
}

constexpr uint16_t make_word(uint8_t low, uint8_t high)
{
    return low | high << 8;
}

inline uint16_t fetch_word()
{
    const uint8_t low = fetch();
    return make_word(low, fetch());
}

inline void push_byte(uint8_t value)
{
    APU.ram[APU_PAGE_ONE + IAPU.S--] = value;
}

inline uint8_t pop_byte()
{
    return APU.ram[APU_PAGE_ONE + ++IAPU.S];
}

// Flags

inline bool carry()
{
    return IAPU.carry_flag;
}

inline bool overflow()
{
    return IAPU.overflow_flag;
}

inline bool zero()
{
    return static_cast<uint8_t>(IAPU.zero_negative) == 0;
}

inline bool negative()
{
    return IAPU.zero_negative & make_word(SPC_NEGATIVE, SPC_NEGATIVE);
}

inline uint8_t set_nz(uint8_t result)
{
    IAPU.zero_negative = result;
    return result;
}

inline uint16_t set_word_nz(uint16_t result)
{
    IAPU.zero_negative = result >> 8 | (result != 0);
    return result;
}

inline void set_half_carry(bool set)
{
    IAPU.P = (IAPU.P & ~SPC_HALF_CARRY) | (set ? SPC_HALF_CARRY : 0);
}

// Operands. An addressing mode consumes its operand bytes and returns a place to read or write.

struct CpuRegister {
    uint8_t &value;
    uint8_t read() const { return value; }
    void write(uint8_t result) const { value = result; }
};

struct Constant {
    uint8_t value;
    uint8_t read() const { return value; }
};

struct Location {
    uint16_t address;
    uint8_t read() const { return MvxAPUGetByte(address); }
    void write(uint8_t result) const { MvxAPUSetByte(result, address); }
};

/// Offsets wrap within the direct page.
inline Location in_direct_page(uint8_t offset)
{
    return {static_cast<uint16_t>(IAPU.direct_page | offset)};
}

inline uint16_t pointer_at(uint8_t offset)
{
    return make_word(APU.ram[in_direct_page(offset).address],
                     APU.ram[in_direct_page(offset + 1).address]);
}

inline Location indexed(uint16_t base, uint8_t index)
{
    return {static_cast<uint16_t>(base + index)};
}

// clang-format off
inline CpuRegister a()           { return {IAPU.A}; }
inline CpuRegister x()           { return {IAPU.X}; }
inline CpuRegister y()           { return {IAPU.Y}; }
inline CpuRegister sp()          { return {IAPU.S}; }
inline Constant imm()         { return {fetch()}; }                            // #i
inline Location dp()          { return in_direct_page(fetch()); }              // d
inline Location dp_x()        { return in_direct_page(fetch() + IAPU.X); }     // d+X
inline Location dp_y()        { return in_direct_page(fetch() + IAPU.Y); }     // d+Y
inline Location at_x()        { return in_direct_page(IAPU.X); }               // (X)
inline Location at_y()        { return in_direct_page(IAPU.Y); }               // (Y)
inline Location at_x_step()   { return in_direct_page(IAPU.X++); }             // (X)+
inline Location absolute()    { return {fetch_word()}; }                       // !a
inline Location absolute_x()  { return indexed(fetch_word(), IAPU.X); }        // !a+X
inline Location absolute_y()  { return indexed(fetch_word(), IAPU.Y); }        // !a+Y
inline Location x_pointer()   { return {pointer_at(fetch() + IAPU.X)}; }       // [d+X]
inline Location pointer_y()   { return indexed(pointer_at(fetch()), IAPU.Y); } // [d]+Y
// clang-format on

/// The operand of the 1-bit instructions: a 13-bit address below a bit number.
struct BitLocation {
    Location byte;
    uint8_t mask;
    bool read() const { return byte.read() & mask; }
};

inline BitLocation absolute_bit()
{
    constexpr int ADDRESS_BITS = 13;
    const uint16_t operand = fetch_word();
    return {{static_cast<uint16_t>(operand % (1 << ADDRESS_BITS))},
            static_cast<uint8_t>(1 << (operand >> ADDRESS_BITS))};
}

/// Two bytes of the direct page, accessed low byte first.
struct WordLocation {
    Location low, high;

    uint16_t read() const
    {
        const uint8_t first = low.read();
        return make_word(first, high.read());
    }

    void write(uint16_t result) const
    {
        low.write(result);
        high.write(result >> 8);
    }
};

inline WordLocation dp_word()
{
    const uint8_t offset = fetch();
    return {in_direct_page(offset), in_direct_page(offset + 1)};
}

inline uint16_t ya()
{
    return make_word(IAPU.A, IAPU.Y);
}

inline void set_ya(uint16_t value)
{
    IAPU.A = value;
    IAPU.Y = value >> 8;
}

// Operations on bytes. Each sets its flags and returns the result.

inline uint8_t op_or(uint8_t left, uint8_t right)
{
    return set_nz(left | right);
}

inline uint8_t op_and(uint8_t left, uint8_t right)
{
    return set_nz(left & right);
}

inline uint8_t op_eor(uint8_t left, uint8_t right)
{
    return set_nz(left ^ right);
}

inline void op_cmp(uint8_t left, uint8_t right)
{
    IAPU.carry_flag = left >= right;
    set_nz(left - right);
}

inline uint8_t op_adc(uint8_t left, uint8_t right)
{
    const unsigned sum = left + right + IAPU.carry_flag;
    IAPU.carry_flag = sum >> 8;
    IAPU.overflow_flag = (~(left ^ right) & (right ^ sum)) >> 7 & 1;
    set_half_carry((left ^ right ^ sum) & 0x10);
    return set_nz(sum);
}

inline uint8_t op_sbc(uint8_t left, uint8_t right)
{
    return op_adc(left, ~right);
}

inline uint8_t op_asl(uint8_t value)
{
    IAPU.carry_flag = value >> 7;
    return set_nz(value << 1);
}

inline uint8_t op_lsr(uint8_t value)
{
    IAPU.carry_flag = value & 1;
    return set_nz(value >> 1);
}

inline uint8_t op_rol(uint8_t value)
{
    const uint8_t entering = IAPU.carry_flag;
    return set_nz(op_asl(value) | entering);
}

inline uint8_t op_ror(uint8_t value)
{
    const uint8_t entering = IAPU.carry_flag << 7;
    return set_nz(op_lsr(value) | entering);
}

// A loop that counts is not idle, whatever else it reads.

inline uint8_t op_inc(uint8_t value)
{
    IAPU.wait_count++;
    return set_nz(value + 1);
}

inline uint8_t op_dec(uint8_t value)
{
    IAPU.wait_count++;
    return set_nz(value - 1);
}

inline uint8_t op_xcn(uint8_t value)
{
    return set_nz(value << 4 | value >> 4);
}

inline uint8_t op_tset(uint8_t value)
{
    set_nz(IAPU.A - value);
    return value | IAPU.A;
}

inline uint8_t op_tclr(uint8_t value)
{
    set_nz(IAPU.A - value);
    return value & ~IAPU.A;
}

inline uint8_t op_daa(uint8_t value)
{
    if (carry() || value > 0x99) {
        value += 0x60;
        IAPU.carry_flag = 1;
    }
    if (IAPU.P & SPC_HALF_CARRY || (value & 0x0F) > 9)
        value += 6;
    return set_nz(value);
}

inline uint8_t op_das(uint8_t value)
{
    if (!carry() || value > 0x99) {
        value -= 0x60;
        IAPU.carry_flag = 0;
    }
    if (!(IAPU.P & SPC_HALF_CARRY) || (value & 0x0F) > 9)
        value -= 6;
    return set_nz(value);
}

template <int bit> uint8_t op_set1(uint8_t value)
{
    return value | 1 << bit;
}

template <int bit> uint8_t op_clr1(uint8_t value)
{
    return value & ~(1 << bit);
}

// Instructions on bytes. Where both operands have bytes in the instruction, the source's come
// first.

/// Stores the operation's result, if it has one: a comparison has none.
template <auto operation, typename Place> void apply(Place place, uint8_t left, uint8_t right)
{
    if constexpr (std::is_void_v<decltype(operation(left, right))>)
        operation(left, right);
    else
        place.write(operation(left, right));
}

// An instruction that reaches an I/O register goes on in a function of its own: one that reaches
// only RAM then makes no call and keeps no register for after it.

template <typename Operand> constexpr bool in_memory = std::is_same_v<Operand, Location>;

template <auto operation, auto destination> [[gnu::noinline]] void combine_rest(uint8_t right)
{
    const auto place = destination();
    apply<operation>(place, place.read(), right);
}

template <auto operation>
[[gnu::noinline]] void combine_into_register(Location place, uint8_t right)
{
    apply<operation>(place, place.read(), right);
}

template <auto operation, auto destination, auto source> void combine()
{
    uint8_t right;
    if constexpr (in_memory<decltype(source())>) {
        const Location from = source();
        if (is_apu_register(from.address)) [[unlikely]]
            return combine_rest<operation, destination>(read_apu_register(from.address));
        right = APU.ram[from.address];
    } else {
        right = source().read();
    }
    const auto place = destination();
    if constexpr (in_memory<std::remove_const_t<decltype(place)>>) {
        if (is_apu_register(place.address)) [[unlikely]]
            return combine_into_register<operation>(place, right);
        apply<operation>(place, APU.ram[place.address], right);
    } else {
        apply<operation>(place, place.read(), right);
    }
}

/// The (X),(Y) forms read their destination first.
template <auto operation> void combine_x_y()
{
    const uint8_t left = at_x().read();
    apply<operation>(at_x(), left, at_y().read());
}

template <auto operation> [[gnu::noinline]] void modify_register(Location place)
{
    place.write(operation(place.read()));
}

template <auto operation, auto operand> void modify()
{
    const auto place = operand();
    if constexpr (in_memory<std::remove_const_t<decltype(place)>>) {
        if (is_apu_register(place.address)) [[unlikely]]
            return modify_register<operation>(place);
        place.write(operation(APU.ram[place.address]));
    } else {
        place.write(operation(place.read()));
    }
}

template <auto destination> [[gnu::noinline]] void load_from_register(uint16_t address)
{
    destination().write(set_nz(read_apu_register(address)));
}

/// A MOV that sets N and Z.
template <auto destination, auto source> void load()
{
    if constexpr (in_memory<decltype(source())>) {
        static_assert(!in_memory<decltype(destination())>);
        const Location from = source();
        if (is_apu_register(from.address)) [[unlikely]]
            return load_from_register<destination>(from.address);
        destination().write(set_nz(APU.ram[from.address]));
    } else {
        destination().write(set_nz(source().read()));
    }
}

/// A MOV that leaves the flags alone.
template <auto destination, auto source> void store()
{
    const uint8_t value = source().read();
    destination().write(value);
}

template <auto source> void push()
{
    push_byte(source().read());
}

template <auto destination> void pop()
{
    destination().write(pop_byte());
}

// Instructions on words

inline void load_word()
{
    set_ya(set_word_nz(dp_word().read()));
}

inline void store_word()
{
    dp_word().write(ya());
}

template <int amount> void step_word()
{
    const WordLocation place = dp_word();
    place.write(set_word_nz(place.read() + amount));
}

/// ADDW and SUBW are two byte operations in a row, so C, V and H are the high byte's.
template <auto operation, int carry_in> void combine_word()
{
    const uint16_t right = dp_word().read();
    IAPU.carry_flag = carry_in;
    IAPU.A = operation(IAPU.A, right);
    IAPU.Y = operation(IAPU.Y, right >> 8);
    set_word_nz(ya());
}

inline void compare_word()
{
    const uint16_t right = dp_word().read();
    IAPU.carry_flag = ya() >= right;
    set_word_nz(ya() - right);
}

inline void multiply()
{
    set_ya(IAPU.Y * IAPU.A);
    set_nz(IAPU.Y);
}

/// The divider has nine quotient bits, the ninth being V. Beyond them it yields no quotient at
/// all, but a result that is just as well defined, also for X = 0.
inline void divide()
{
    const unsigned dividend = ya();
    const unsigned divisor = IAPU.X;
    IAPU.overflow_flag = IAPU.Y >= divisor;
    set_half_carry((IAPU.Y & 0x0Fu) >= (divisor & 0x0F));
    if (IAPU.Y < 2 * divisor) {
        IAPU.A = dividend / divisor;
        IAPU.Y = dividend % divisor;
    } else {
        const unsigned excess = dividend - 512 * divisor;
        IAPU.A = 255 - excess / (256 - divisor);
        IAPU.Y = divisor + excess % (256 - divisor);
    }
    set_nz(IAPU.A);
}

// Instructions on single bits. OR1 and AND1 skip the read when the carry decides the result.

template <bool inverted> void or_bit()
{
    const BitLocation bit = absolute_bit();
    IAPU.carry_flag = carry() || bit.read() != inverted;
}

template <bool inverted> void and_bit()
{
    const BitLocation bit = absolute_bit();
    IAPU.carry_flag = carry() && bit.read() != inverted;
}

inline void eor_bit()
{
    IAPU.carry_flag = absolute_bit().read() != carry();
}

inline void load_bit()
{
    IAPU.carry_flag = absolute_bit().read();
}

inline void store_bit()
{
    const BitLocation bit = absolute_bit();
    bit.byte.write((bit.byte.read() & ~bit.mask) | (carry() ? bit.mask : 0));
}

inline void invert_bit()
{
    const BitLocation bit = absolute_bit();
    bit.byte.write(bit.byte.read() ^ bit.mask);
}

// Instructions on the status word

template <uint8_t value> void set_carry()
{
    IAPU.carry_flag = value;
}

inline void invert_carry()
{
    IAPU.carry_flag ^= 1;
}

template <uint8_t flags> void set_flags()
{
    MvxAPUUnpackStatus(MvxAPUPackStatus() | flags);
}

template <uint8_t flags> void clear_flags()
{
    MvxAPUUnpackStatus(MvxAPUPackStatus() & ~flags);
}

inline void push_status()
{
    push_byte(MvxAPUPackStatus());
}

inline void pop_status()
{
    MvxAPUUnpackStatus(pop_byte());
}

// Branches

/// Whether a branch is of a kind that closes polling loops.
enum class Idle : bool {
    Never,
    Possibly
};

template <Idle idle> void branch_if(bool taken)
{
    const auto displacement = static_cast<int8_t>(fetch());
    if (!taken)
        return;
    IAPU.pc += displacement;
    APU.cycle_count += IAPU.branch_cycles;
    if (idle == Idle::Possibly && (IAPU.pc == IAPU.wait_pc1 || IAPU.pc == IAPU.wait_pc2))
        skip_idle_loop();
}

template <auto flag, bool wanted, Idle idle = Idle::Possibly> void branch_on()
{
    branch_if<idle>(flag() == wanted);
}

template <int bit, bool wanted> [[gnu::noinline]] void branch_on_register_bit(uint16_t address)
{
    branch_if<Idle::Never>((read_apu_register(address) >> bit & 1) == wanted);
}

template <int bit, bool wanted> void branch_on_bit()
{
    const Location place = dp();
    if (is_apu_register(place.address)) [[unlikely]]
        return branch_on_register_bit<bit, wanted>(place.address);
    branch_if<Idle::Never>((APU.ram[place.address] >> bit & 1) == wanted);
}

[[gnu::noinline]] inline void branch_unless_register_equal(uint16_t address)
{
    branch_if<Idle::Possibly>(read_apu_register(address) != IAPU.A);
}

template <auto operand> void branch_unless_equal()
{
    const Location place = operand();
    if (is_apu_register(place.address)) [[unlikely]]
        return branch_unless_register_equal(place.address);
    branch_if<Idle::Possibly>(APU.ram[place.address] != IAPU.A);
}

template <auto operand> void count_down_and_branch()
{
    const auto place = operand();
    const uint8_t remaining = place.read() - 1;
    place.write(remaining);
    branch_if<Idle::Never>(remaining != 0);
}

inline void branch_always()
{
    const auto displacement = static_cast<int8_t>(fetch());
    IAPU.pc += displacement;
}

// Jumps, calls and returns

inline void jump()
{
    IAPU.pc = fetch_word();
}

inline void jump_through_table()
{
    const Location entry = absolute_x();
    IAPU.pc = WordLocation{entry, indexed(entry.address, 1)}.read();
}

inline void call_address(uint16_t target)
{
    push_byte(IAPU.pc >> 8);
    push_byte(IAPU.pc);
    IAPU.pc = target;
}

inline void call()
{
    call_address(fetch_word());
}

inline void call_top_page()
{
    call_address(make_word(fetch(), 0xFF));
}

/// The sixteen vectors run downwards from $FFDE, and are read from RAM even while the ROM is shown.
template <int vector> void call_vector()
{
    constexpr int OFFSET = 0xFFDE - APU_ROM - 2 * vector;
    call_address(make_word(APU.ram_under_rom[OFFSET], APU.ram_under_rom[OFFSET + 1]));
}

inline void software_break()
{
    call_vector<0>();
    push_status();
    IAPU.P = (IAPU.P | SPC_BREAK) & ~SPC_INTERRUPT;
}

inline void return_from_call()
{
    const uint8_t low = pop_byte();
    IAPU.pc = make_word(low, pop_byte());
}

inline void return_from_break()
{
    pop_status();
    return_from_call();
}

inline void no_operation() {}

/// SLEEP and STOP last until the next timer step, port access or DMA transfer.
inline void halt()
{
    IAPU.running = false;
}

} // namespace snes::spc700
