// The base of the 65c816 interpreter: registers, flags, fetches, memory and the stack.
//
// The interpreter is a set of templates over a context `Cpu`, which is the console's processor
// (cpu.cpp) or the SA-1 (sa1_cpu.cpp), and over a width `T`, which is uint8_t or uint16_t. No
// handler tests M or X: there is a table of handlers for each combination. A context provides
//
//   regs                             a record with A, X, Y, D, S, P, PB and DB
//   carry, zero, negative, overflow  the unpacked flags
//   program_base, data_base          PB and DB shifted to bits 16-23
//   pc_base, pc, opcodes             where code is fetched, and the current handler table
//   pc_is_pointer, set_pc(offset)    optional: pc is the host address of the next byte, not its
//                                    offset from pc_base; set_pc takes a branch's target, and
//                                    the context sees that no instruction fetches past the end
//                                    of the bank
//   has_page_one_stack               whether emulation mode confines the stack
//   charge(cost)                     accounts for fetches and internal operations
//   read_map, write_map              its block maps
//   read8, write8                    the bus
//   read16, write16                  the same for a word that lies within one block
//   plain_host_memory                optional: host memory has no side effects, so a stack word
//                                    there may be moved in one piece
//   jump(address)                    installs the program counter
//   jump_within_bank(offset)         optional: the same within the program bank
//   direct_page(), moved_direct_page()  optional: the direct page's host bytes, and what D's
//                                    changes are told to; see data_instructions.h
//   plain_low_ram_at(address, bytes) optional: plain memory that needs no look at the map
//   skips_branch(target), branched(), jumped(), counted()   what finds idle loops
//   wait(), stop(), note_brk()       the consequences of WAI, STP and BRK
#pragma once

#include <bit>
#include <cstdint>

#include "cores/snes/cpu/status.h"
#include "cores/snes/system/cpu_state.h"
#include "cores/snes/system/memory.h"

namespace snes::cpu {

template <typename T> constexpr bool is_byte = sizeof(T) == 1;
template <typename T> constexpr unsigned width_bits = 8 * sizeof(T);

// What an instruction costs beyond its opcode fetch and its bus accesses.
struct Cost {
    int32_t fetches;  // operand bytes, at the speed of the program's memory
    int32_t internal; // internal operations
};

// ---- Registers

enum class Reg {
    A,
    X,
    Y,
    D,
    S
};

template <typename Cpu, Reg which> uint16_t &reg()
{
    if constexpr (which == Reg::A)
        return Cpu::regs.A;
    else if constexpr (which == Reg::X)
        return Cpu::regs.X;
    else if constexpr (which == Reg::Y)
        return Cpu::regs.Y;
    else if constexpr (which == Reg::D)
        return Cpu::regs.D;
    else
        return Cpu::regs.S;
}

// A context may keep the host bytes of its direct page (see data_instructions.h); it hears of every
// change of D.
template <typename Cpu> constexpr bool has_direct_page = requires
{
    Cpu::direct_page();
    Cpu::moved_direct_page();
};

// A context may reach some plain memory without its block map: `plain_low_ram_at(address,
// bytes)` gives the host bytes of such an access, or null. Its reads and writes take them first.
template <typename Cpu> constexpr bool has_plain_low_ram = requires(uint32_t address)
{
    Cpu::plain_low_ram_at(address, 1u);
};

// The host bytes of an access that the context finds without its block map, or null.
template <typename Cpu> uint8_t *plain_bytes(uint32_t address, uint32_t bytes)
{
    if constexpr (has_plain_low_ram<Cpu>)
        return Cpu::plain_low_ram_at(address, bytes);
    else
        return nullptr;
}

template <typename Cpu> void moved_direct_page()
{
    if constexpr (has_direct_page<Cpu>)
        Cpu::moved_direct_page();
}

// An 8-bit value leaves the register's high byte alone.
template <typename T> void assign(uint16_t &target, T value)
{
    if constexpr (is_byte<T>)
        reinterpret_cast<uint8_t *>(&target)[std::endian::native == std::endian::big] = value;
    else
        target = value;
}

template <typename Cpu> void set_program_bank(uint8_t bank)
{
    Cpu::regs.PB = bank;
    Cpu::program_base = bank << 16;
}

template <typename Cpu> void set_data_bank(uint8_t bank)
{
    Cpu::regs.DB = bank;
    Cpu::data_base = bank << 16;
}

// ---- Flags

template <typename Cpu> bool in_emulation()
{
    return Cpu::regs.P & STATUS_EMULATION;
}

template <typename Cpu, typename T> void set_zero(T result)
{
    Cpu::zero = is_byte<T> ? result : result != 0;
}

template <typename Cpu, typename T> void set_negative(T result)
{
    Cpu::negative = result >> (width_bits<T> - 8);
}

template <typename Cpu, typename T> void set_nz(T result)
{
    set_zero<Cpu>(result);
    set_negative<Cpu>(result);
}

// Brings P up to date and returns its low byte.
template <typename Cpu> uint8_t pack_status()
{
    constexpr uint16_t unpacked = STATUS_NEGATIVE | STATUS_OVERFLOW | STATUS_ZERO | STATUS_CARRY;
    Cpu::regs.P = (Cpu::regs.P & ~unpacked) | (Cpu::negative & STATUS_NEGATIVE) |
                  Cpu::overflow * STATUS_OVERFLOW | (Cpu::zero == 0) * STATUS_ZERO | Cpu::carry;
    return static_cast<uint8_t>(Cpu::regs.P);
}

// An instruction that changes I polls for an IRQ with the I that it found. A context may care:
// `polled_with_old_i(disabled)` hears of each change.
template <typename Cpu> void changed_irq_disable(uint16_t old_status)
{
    if constexpr (requires { Cpu::polled_with_old_i(true); }) {
        if ((old_status ^ Cpu::regs.P) & STATUS_IRQ_DISABLE)
            Cpu::polled_with_old_i(old_status & STATUS_IRQ_DISABLE);
    }
}

template <typename Cpu> void unpack_flags()
{
    const uint16_t status = Cpu::regs.P;
    Cpu::carry = status & STATUS_CARRY;
    Cpu::zero = (status & STATUS_ZERO) == 0;
    Cpu::negative = status & STATUS_NEGATIVE;
    Cpu::overflow = (status & STATUS_OVERFLOW) != 0;
}

// ---- The program counter and fetches. Fetches read host memory directly, and the program
// counter wraps within its bank.

template <typename Cpu> constexpr bool pc_is_pointer = requires
{
    Cpu::pc_is_pointer;
};

template <typename Cpu> uint16_t pc_offset()
{
    if constexpr (pc_is_pointer<Cpu>)
        return Cpu::pc - Cpu::pc_base;
    else
        return Cpu::pc;
}

template <typename Cpu> void set_pc_offset(uint16_t offset)
{
    if constexpr (pc_is_pointer<Cpu>)
        Cpu::set_pc(offset);
    else
        Cpu::pc = offset;
}

// Over operand bytes, or back onto the opcode.
template <typename Cpu> void step_pc(int bytes)
{
    Cpu::pc += bytes;
}

template <typename Cpu, unsigned bytes> uint32_t fetch()
{
    if constexpr (pc_is_pointer<Cpu>) {
        const uint8_t *code = Cpu::pc;
        uint32_t operand = code[0];
        if constexpr (bytes > 1)
            operand |= code[1] << 8;
        if constexpr (bytes > 2)
            operand |= code[2] << 16;
        Cpu::pc = code + bytes;
        return operand;
    } else {
        const uint8_t *code = Cpu::pc_base;
        const uint16_t pc = Cpu::pc;
        uint32_t operand = code[pc];
        if constexpr (bytes > 1)
            operand |= code[static_cast<uint16_t>(pc + 1)] << 8;
        if constexpr (bytes > 2)
            operand |= code[static_cast<uint16_t>(pc + 2)] << 16;
        Cpu::pc = pc + bytes;
        return operand;
    }
}

// ---- Memory

// Where the byte after the last one of a bank lies.
enum class Wrap {
    NextBank,
    SameBank
};

template <Wrap wrap> constexpr uint32_t following(uint32_t address)
{
    return wrap == Wrap::NextBank ? address + 1 : (address & ~0xFFFF) | ((address + 1) & 0xFFFF);
}

// A word whose bytes may lie in different blocks.
template <typename Cpu> [[gnu::noinline]] uint16_t read_apart(uint32_t first, uint32_t second)
{
    const uint8_t low = Cpu::read8(first);
    OpenBus = low;
    return low | Cpu::read8(second) << 8;
}

template <typename Cpu>
[[gnu::noinline]] void write_apart(uint16_t word, uint32_t first, uint32_t second)
{
    Cpu::write8(word & 0xFF, first);
    Cpu::write8(word >> 8, second);
}

template <typename Cpu, typename T, Wrap wrap> T read(uint32_t address)
{
    if constexpr (is_byte<T>)
        return Cpu::read8(address);
    else if (ends_block(address)) [[unlikely]]
        return read_apart<Cpu>(address, following<wrap>(address));
    else
        return Cpu::read16(address);
}

template <typename Cpu, typename T, Wrap wrap> void write(T value, uint32_t address)
{
    if constexpr (is_byte<T>)
        Cpu::write8(value, address);
    else if (ends_block(address)) [[unlikely]]
        write_apart<Cpu>(value, address, following<wrap>(address));
    else
        Cpu::write16(value, address);
}

// A 24-bit pointer in bank 0.
template <typename Cpu> uint32_t read_long_pointer(uint16_t address)
{
    const uint32_t offset = read<Cpu, uint16_t, Wrap::SameBank>(address);
    return offset | Cpu::read8(static_cast<uint16_t>(address + 2)) << 16;
}

// ---- The stack

// In emulation mode the instructions that the 6502 had keep each stack byte within page 1. The
// newer ones move S freely and only put it back into page 1 when they are done.
enum class Stack {
    Free,
    PageOne
};

constexpr uint16_t in_page_one(uint16_t address)
{
    return 0x0100 | (address & 0xFF);
}

template <typename Cpu, Stack stack> void move_stack(int step)
{
    const uint16_t moved = Cpu::regs.S + step;
    Cpu::regs.S = stack == Stack::PageOne ? in_page_one(moved) : moved;
}

template <typename Cpu, Stack stack> void settle_stack()
{
    move_stack<Cpu, stack>(0);
}

// The context says that its memory can be reached as plain host memory, or what the two accesses
// of a stack word that lies in one block of host memory come to, so that it may be moved in one
// piece all the same.
template <typename Cpu> constexpr bool has_stack_word_effects = requires(uint8_t *bytes)
{
    Cpu::pushed_stack_word(uint16_t{}, bytes);
    Cpu::pulled_stack_word(uint16_t{});
};

template <typename Cpu> constexpr bool has_plain_stack = has_stack_word_effects<Cpu> || requires
{
    Cpu::plain_host_memory;
};

// Whether the two bytes of a stack word from `low` up lie in one block of host memory, or both in
// the context's plain memory, and where.
template <typename Cpu, Stack stack>
bool find_stack_word(uint16_t low, const BlockTable &map, uint8_t *&bytes)
{
    const uint16_t high = low + 1;
    const bool together =
        stack == Stack::Free || (in_page_one(low) == low && in_page_one(high) == high);
    if (uint8_t *plain = plain_bytes<Cpu>(low, 2)) [[likely]] {
        bytes = plain;
        return together;
    }
    const BlockEntry entry = map[block_of(low)];
    bytes = host_byte(entry, low);
    return together && !ends_block(low) && is_host_memory(entry);
}

template <typename Cpu, Stack stack, typename T> void push_bytes(T value)
{
    if constexpr (!is_byte<T>)
        push_bytes<Cpu, stack, uint8_t>(value >> 8);
    const uint16_t address = Cpu::regs.S;
    move_stack<Cpu, stack>(-1);
    Cpu::write8(value & 0xFF, address);
}

template <typename Cpu, Stack stack, typename T> T pull_bytes()
{
    move_stack<Cpu, stack>(+1);
    const uint8_t low = Cpu::read8(Cpu::regs.S);
    if constexpr (is_byte<T>)
        return low;
    else
        return low | pull_bytes<Cpu, stack, uint8_t>() << 8;
}

// Pushes a word and is true; or, where the context's stack is plain memory but this word of it is
// not, does nothing and is false. The caller then goes the byte by byte way out of line, so that
// the usual way saves no registers.
template <typename Cpu, Stack stack> bool push_word_inline(uint16_t value)
{
    if constexpr (has_plain_stack<Cpu>) {
        uint8_t *bytes;
        if (!find_stack_word<Cpu, stack>(Cpu::regs.S - 1, Cpu::write_map, bytes)) [[unlikely]]
            return false;
        if constexpr (has_stack_word_effects<Cpu>)
            Cpu::pushed_stack_word(Cpu::regs.S - 1, bytes);
        move_stack<Cpu, stack>(-2);
        bytes[0] = value & 0xFF;
        bytes[1] = value >> 8;
    } else {
        push_bytes<Cpu, stack>(value);
    }
    return true;
}

template <typename Cpu, Stack stack> bool pull_word_inline(uint16_t &value)
{
    if constexpr (has_plain_stack<Cpu>) {
        uint8_t *bytes;
        if (!find_stack_word<Cpu, stack>(Cpu::regs.S + 1, Cpu::read_map, bytes)) [[unlikely]]
            return false;
        if constexpr (has_stack_word_effects<Cpu>)
            Cpu::pulled_stack_word(Cpu::regs.S + 1);
        move_stack<Cpu, stack>(+2);
        value = bytes[0] | bytes[1] << 8;
    } else {
        value = pull_bytes<Cpu, stack, uint16_t>();
    }
    return true;
}

template <typename Cpu, Stack stack> [[gnu::noinline]] void push_apart(uint16_t value)
{
    push_bytes<Cpu, stack>(value);
}

template <typename Cpu, Stack stack> [[gnu::noinline]] uint16_t pull_apart()
{
    return pull_bytes<Cpu, stack, uint16_t>();
}

template <typename Cpu, Stack stack, typename T> void push(T value)
{
    if constexpr (is_byte<T>)
        push_bytes<Cpu, stack>(value);
    else if (!push_word_inline<Cpu, stack>(value)) [[unlikely]]
        push_apart<Cpu, stack>(value);
}

template <typename Cpu, Stack stack, typename T> T pull()
{
    uint16_t value;
    if constexpr (is_byte<T>)
        return pull_bytes<Cpu, stack, T>();
    else if (!pull_word_inline<Cpu, stack>(value)) [[unlikely]]
        return pull_apart<Cpu, stack>();
    return value;
}

} // namespace snes::cpu
