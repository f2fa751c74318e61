// The 65c816's data addressing modes. Each fetches its operand, forms the address, and says what
// it costs and where a word's second byte lies. The cost is charged before the address is formed;
// what depends on the registers (a direct page that is not page-aligned, an index that is 16 bits
// wide or crosses a page) the mode charges itself, in its place among the bus cycles.
#pragma once

#include "cores/snes/cpu/processor.h"

namespace snes::cpu {

// A read leaves the last address byte on the data bus, where an unmapped address finds it. A
// read-modify-write is a read for that.
enum class Access {
    Read,
    Write,
    Modify
};

template <Access access> void leave_on_bus(uint8_t byte)
{
    if constexpr (access != Access::Write)
        OpenBus = byte;
}

constexpr Cost ONE_INTERNAL{0, 1};

// The direct page costs an internal operation where it does not begin a page.
template <typename Cpu> uint16_t direct_page_base()
{
    if (Cpu::regs.D & 0xFF) [[unlikely]]
        Cpu::charge(ONE_INTERNAL);
    return Cpu::regs.D;
}

template <typename Cpu, Access access, unsigned bytes> uint32_t fetch_address()
{
    const uint32_t operand = fetch<Cpu, bytes>();
    leave_on_bus<access>(operand >> (8 * bytes - 8));
    return operand;
}

// Emulation mode imitates the 6502's zero page only while the direct page is a whole page.
template <typename Cpu> bool direct_page_wraps()
{
    return in_emulation<Cpu>() && (Cpu::regs.D & 0xFF) == 0;
}

template <typename Cpu> uint16_t direct_indexed(uint8_t offset, uint16_t index)
{
    const unsigned sum = offset + index;
    return direct_page_base<Cpu>() + (direct_page_wraps<Cpu>() ? sum & 0xFF : sum);
}

// Follows a 16-bit pointer in bank 0 into the data bank.
template <typename Cpu, Access access> uint32_t follow_pointer(uint16_t address, bool in_one_page)
{
    const uint16_t pointer = in_one_page && (address & 0xFF) == 0xFF
                                 ? read_apart<Cpu>(address, address & 0xFF00)
                                 : read<Cpu, uint16_t, Wrap::SameBank>(address);
    leave_on_bus<access>(pointer >> 8);
    return Cpu::data_base + pointer;
}

// #: the operand is the value.
struct Immediate {};

// # as ADC and SBC take it: through the bus, which charges for it.
template <typename T> struct ImmediateOnBus {
    static constexpr Cost cost{0, 0};
    static constexpr Wrap wrap = Wrap::SameBank;
    template <typename Cpu, Access> static uint32_t address()
    {
        const uint32_t operand = Cpu::program_base + pc_offset<Cpu>();
        step_pc<Cpu>(sizeof(T));
        return operand;
    }
};

// dp
struct Direct {
    static constexpr Cost cost{1, 0};
    static constexpr Wrap wrap = Wrap::SameBank;
    template <typename Cpu, Access access> static uint16_t address()
    {
        const uint8_t offset = fetch_address<Cpu, access, 1>();
        return direct_page_base<Cpu>() + offset;
    }
};

// dp,X and dp,Y
template <Reg index> struct DirectIndexed {
    static constexpr Cost cost{1, 1};
    static constexpr Wrap wrap = Wrap::SameBank;
    template <typename Cpu, Access access> static uint16_t address()
    {
        return direct_indexed<Cpu>(fetch_address<Cpu, access, 1>(), reg<Cpu, index>());
    }
};

// (dp)
struct DirectIndirect {
    static constexpr Cost cost{1, 0};
    static constexpr Wrap wrap = Wrap::NextBank;
    template <typename Cpu, Access access> static uint32_t address()
    {
        const uint16_t pointer = Direct::address<Cpu, Access::Read>();
        return follow_pointer<Cpu, access>(pointer, direct_page_wraps<Cpu>());
    }
};

// (dp,X). In emulation mode its pointer stays within one page wherever the direct page begins.
struct DirectIndexedIndirect {
    static constexpr Cost cost{1, 1};
    static constexpr Wrap wrap = Wrap::NextBank;
    template <typename Cpu, Access access> static uint32_t address()
    {
        const uint16_t pointer = DirectIndexed<Reg::X>::address<Cpu, Access::Read>();
        return follow_pointer<Cpu, access>(pointer, in_emulation<Cpu>());
    }
};

// [dp]
struct DirectIndirectLong {
    static constexpr Cost cost{1, 0};
    static constexpr Wrap wrap = Wrap::NextBank;
    template <typename Cpu, Access access> static uint32_t address()
    {
        const uint32_t target = read_long_pointer<Cpu>(Direct::address<Cpu, Access::Read>());
        leave_on_bus<access>(target >> 16);
        return target;
    }
};

// abs
struct Absolute {
    static constexpr Cost cost{2, 0};
    static constexpr Wrap wrap = Wrap::NextBank;
    template <typename Cpu, Access access> static uint32_t address()
    {
        return Cpu::data_base + fetch_address<Cpu, access, 2>();
    }
};

// long
struct AbsoluteLong {
    static constexpr Cost cost{3, 0};
    static constexpr Wrap wrap = Wrap::NextBank;
    template <typename Cpu, Access access> static uint32_t address()
    {
        return fetch_address<Cpu, access, 3>();
    }
};

// sr,S
struct StackRelative {
    static constexpr Cost cost{1, 1};
    static constexpr Wrap wrap = Wrap::SameBank;
    template <typename Cpu, Access access> static uint16_t address()
    {
        return Cpu::regs.S + fetch_address<Cpu, access, 1>();
    }
};

// (sr,S), which exists only with ,Y
struct StackRelativeIndirect {
    static constexpr Cost cost{1, 2};
    template <typename Cpu, Access access> static uint32_t address()
    {
        return follow_pointer<Cpu, access>(StackRelative::address<Cpu, Access::Read>(), false);
    }
};

// Whether an indexed 16-bit address needs an internal operation to add its index: a write or a
// read-modify-write always, a read for a 16-bit index or a sum in another page.
template <typename Cpu, Access access> bool adds_index_apart(uint16_t base, uint16_t sum)
{
    return access != Access::Read || !(Cpu::regs.P & STATUS_INDEX_8BIT) ||
           ((base ^ sum) & 0xFF00) != 0;
}

// A 24-bit address plus an index, which may carry into the next bank. `timed` modes take an
// internal operation to add it where adds_index_apart says so.
template <typename Base, Reg index, bool timed = false> struct Indexed {
    static constexpr Cost cost = Base::cost;
    static constexpr Wrap wrap = Wrap::NextBank;
    template <typename Cpu, Access access> static uint32_t address()
    {
        const uint32_t base = Base::template address<Cpu, access>();
        const uint32_t sum = base + reg<Cpu, index>();
        if constexpr (timed) {
            if (adds_index_apart<Cpu, access>(base, sum))
                Cpu::charge(ONE_INTERNAL);
        }
        return sum;
    }
};

using DirectX = DirectIndexed<Reg::X>;
using DirectY = DirectIndexed<Reg::Y>;
using AbsoluteX = Indexed<Absolute, Reg::X, true>;
using AbsoluteY = Indexed<Absolute, Reg::Y, true>;
using AbsoluteLongIndexedX = Indexed<AbsoluteLong, Reg::X>;
using DirectIndirectIndexed = Indexed<DirectIndirect, Reg::Y, true>;
using DirectIndirectIndexedLong = Indexed<DirectIndirectLong, Reg::Y>;
using StackRelativeIndirectIndexed = Indexed<StackRelativeIndirect, Reg::Y>;

} // namespace snes::cpu
