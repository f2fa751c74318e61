// The 65c816's data addressing modes. Each fetches its operand, forms the address, and says what
// it costs and where a word's second byte lies.
//
// The costs ignore page crossing, the low byte of D and the index width. Games' timing in this
// machine, and the per-title fixes, are tuned to them.
#pragma once

#include "cores/snes/cpu/processor.h"

namespace snes::cpu {

// A read leaves the last address byte on the data bus, where an unmapped address finds it.
enum class Access {
    Read,
    Write
};

template <Access access> void leave_on_bus(uint8_t byte)
{
    if constexpr (access == Access::Read)
        OpenBus = byte;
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
    return Cpu::regs.D + (direct_page_wraps<Cpu>() ? sum & 0xFF : sum);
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
        return Cpu::regs.D + fetch_address<Cpu, access, 1>();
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
    static constexpr Cost cost{1, 0};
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

// A 24-bit address plus an index, which may carry into the next bank.
template <typename Base, Reg index> struct Indexed {
    static constexpr Cost cost = Base::cost;
    static constexpr Wrap wrap = Wrap::NextBank;
    template <typename Cpu, Access access> static uint32_t address()
    {
        return Base::template address<Cpu, access>() + reg<Cpu, index>();
    }
};

using DirectX = DirectIndexed<Reg::X>;
using DirectY = DirectIndexed<Reg::Y>;
using AbsoluteX = Indexed<Absolute, Reg::X>;
using AbsoluteY = Indexed<Absolute, Reg::Y>;
using AbsoluteLongIndexedX = Indexed<AbsoluteLong, Reg::X>;
using DirectIndirectIndexed = Indexed<DirectIndirect, Reg::Y>;
using DirectIndirectIndexedLong = Indexed<DirectIndirectLong, Reg::Y>;
using StackRelativeIndirectIndexed = Indexed<StackRelativeIndirect, Reg::Y>;

} // namespace snes::cpu
