// The 65c816 instructions that move the program counter or the stack pointer or change the
// processor's mode, and the entry into an interrupt.
#pragma once

#include "cores/snes/cpu/data_instructions.h"

namespace snes::cpu {

// ---- Modes

// Makes the handler table for E, M and X the current one. Defined with the tables.
template <typename Cpu> void select_table();

// Follows a change of E, M or X.
template <typename Cpu> void apply_mode()
{
    if (in_emulation<Cpu>())
        Cpu::regs.P |= STATUS_MEMORY_8BIT | STATUS_INDEX_8BIT;
    if (Cpu::regs.P & STATUS_INDEX_8BIT) {
        Cpu::regs.X &= 0xFF;
        Cpu::regs.Y &= 0xFF;
    }
    select_table<Cpu>();
}

// The status comes from the stack, whose access the context may have followed with a change of
// its tables: `choose_table_after_access()`.
template <typename Cpu> void load_status(uint8_t status)
{
    Cpu::regs.P = (Cpu::regs.P & STATUS_EMULATION) | status;
    unpack_flags<Cpu>();
    apply_mode<Cpu>();
    if constexpr (requires { Cpu::choose_table_after_access(); })
        Cpu::choose_table_after_access();
}

// SEP and REP
template <typename Cpu, bool set> [[gnu::flatten]] void op_change_status()
{
    const uint8_t mask = fetch<Cpu, 1>();
    Cpu::charge({1, 1});
    const uint16_t old_status = Cpu::regs.P;
    Cpu::regs.P = set ? Cpu::regs.P | mask : Cpu::regs.P & ~mask;
    changed_irq_disable<Cpu>(old_status);
    if (mask & STATUS_CARRY)
        Cpu::carry = set;
    if (mask & STATUS_ZERO)
        Cpu::zero = !set;
    if (mask & STATUS_OVERFLOW)
        Cpu::overflow = set;
    if (mask & STATUS_NEGATIVE)
        Cpu::negative = set ? STATUS_NEGATIVE : 0;
    apply_mode<Cpu>();
}

template <typename Cpu> void op_xce()
{
    Cpu::charge(IMPLIED);
    const bool emulating = Cpu::carry;
    Cpu::carry = in_emulation<Cpu>();
    Cpu::regs.P = (Cpu::regs.P & ~STATUS_EMULATION) | (emulating ? STATUS_EMULATION : 0);
    if (emulating)
        settle_stack<Cpu, Stack::PageOne>();
    apply_mode<Cpu>();
}

// The registers that a reset defines. A and the low bytes of X and Y keep their values.
template <typename Cpu> void reset_registers()
{
    set_program_bank<Cpu>(0);
    set_data_bank<Cpu>(0);
    Cpu::regs.D = 0;
    moved_direct_page<Cpu>();
    Cpu::regs.S = STACK_AT_RESET;
    Cpu::regs.P = STATUS_AT_RESET;
    unpack_flags<Cpu>();
    apply_mode<Cpu>();
}

// ---- Pushes and pulls

constexpr Cost PULL{0, 2};

template <typename Cpu, Stack stack, typename T, uint16_t source()> [[gnu::flatten]] void op_push()
{
    push<Cpu, Stack::Free, T>(source());
    settle_stack<Cpu, stack>();
    Cpu::charge(IMPLIED);
}

template <typename Cpu> uint16_t data_bank()
{
    return Cpu::regs.DB;
}

template <typename Cpu> uint16_t program_bank()
{
    return Cpu::regs.PB;
}

template <typename Cpu> uint16_t packed_status()
{
    return pack_status<Cpu>();
}

template <typename Cpu, Stack stack, typename T, Reg target> [[gnu::flatten]] void op_pull()
{
    Cpu::charge(PULL);
    load<Cpu, T, target>(pull<Cpu, stack, T>());
}

template <typename Cpu, Stack stack> void op_pld()
{
    op_pull<Cpu, Stack::Free, uint16_t, Reg::D>();
    settle_stack<Cpu, stack>();
}

template <typename Cpu, Stack stack> void op_plb()
{
    Cpu::charge(PULL);
    set_data_bank<Cpu>(with_nz<Cpu>(pull<Cpu, Stack::Free, uint8_t>()));
    settle_stack<Cpu, stack>();
}

template <typename Cpu, Stack stack> void op_plp()
{
    Cpu::charge(PULL);
    const uint16_t old_status = Cpu::regs.P;
    load_status<Cpu>(pull<Cpu, stack, uint8_t>());
    changed_irq_disable<Cpu>(old_status);
}

template <typename Cpu, Stack stack> void push_address(uint16_t address, Cost cost)
{
    Cpu::charge(cost);
    push<Cpu, Stack::Free>(address);
    settle_stack<Cpu, stack>();
}

// The address that a 16-bit displacement leads to.
template <typename Cpu> uint16_t fetch_relative_long()
{
    const uint16_t displacement = fetch<Cpu, 2>();
    return pc_offset<Cpu>() + displacement;
}

template <typename Cpu, Stack stack> void op_pea()
{
    push_address<Cpu, stack>(fetch<Cpu, 2>(), {2, 0});
}

template <typename Cpu, Stack stack> void op_pei()
{
    Cpu::charge({1, 0});
    const uint16_t pointer = Direct::address<Cpu, Access::Read>();
    push_address<Cpu, stack>(read<Cpu, uint16_t, Wrap::SameBank>(pointer), {0, 0});
}

template <typename Cpu, Stack stack> void op_per()
{
    push_address<Cpu, stack>(fetch_relative_long<Cpu>(), {2, 1});
}

// ---- Branches. They keep the memory and the speed of the last jump.

template <typename Cpu> uint16_t fetch_relative()
{
    const auto displacement = static_cast<int8_t>(fetch<Cpu, 1>());
    return pc_offset<Cpu>() + displacement;
}

constexpr Cost BRANCH_TAKEN = {1, 1};

template <typename Cpu> void take_branch(uint16_t target)
{
    set_pc_offset<Cpu>(target);
    Cpu::charge(BRANCH_TAKEN);
    Cpu::branched();
}

template <typename Cpu, uint16_t flag> bool is_set()
{
    if constexpr (flag == STATUS_NEGATIVE)
        return Cpu::negative & STATUS_NEGATIVE;
    else if constexpr (flag == STATUS_OVERFLOW)
        return Cpu::overflow;
    else if constexpr (flag == STATUS_CARRY)
        return Cpu::carry;
    else
        return Cpu::zero == 0;
}

template <typename Cpu, uint16_t flag, bool wanted> [[gnu::flatten]] void op_branch()
{
    const uint16_t target = fetch_relative<Cpu>();
    if (Cpu::skips_branch(target))
        return;
    if (is_set<Cpu, flag>() == wanted)
        take_branch<Cpu>(target);
    else
        Cpu::charge({1, 0});
}

// A branch or jump to its own opcode leaves nothing to do but wait for an interrupt. `cost` is what
// each turn charges beyond its opcode fetch; a context may let that time pass in one go.
template <typename Cpu> void spin_if_at(uint32_t opcode, uint32_t target, Cost cost)
{
    if constexpr (requires { Cpu::spin(cost); }) {
        if (target == opcode) [[unlikely]]
            Cpu::spin(cost);
    }
}

template <typename Cpu> [[gnu::flatten]] void op_bra()
{
    const uint16_t opcode = pc_offset<Cpu>() - 1;
    take_branch<Cpu>(fetch_relative<Cpu>());
    spin_if_at<Cpu>(opcode, pc_offset<Cpu>(), BRANCH_TAKEN);
}

// ---- Jumps, calls and returns. Their operands are charged at the speed of the code they leave.

// Within the program bank. A context may know where the last jump's memory reaches.
template <typename Cpu> void jump_near(uint16_t target)
{
    if constexpr (requires { Cpu::jump_within_bank(target); })
        Cpu::jump_within_bank(target);
    else
        Cpu::jump(Cpu::program_base + target);
}

// Into the program bank as it is now, after a return has changed it.
template <typename Cpu> void jump_into_bank(uint16_t target)
{
    Cpu::jump(Cpu::program_base + target);
}

template <typename Cpu> void jump_far(uint32_t target)
{
    set_program_bank<Cpu>(target >> 16);
    Cpu::jump(target);
}

// (abs,X), whose pointer lies in the program bank.
template <typename Cpu> uint16_t AbsoluteIndexedIndirect()
{
    const uint16_t pointer = fetch_address<Cpu, Access::Read, 2>() + Cpu::regs.X;
    const uint16_t target = read<Cpu, uint16_t, Wrap::SameBank>(Cpu::program_base + pointer);
    Cpu::charge({2, 1});
    return target;
}

template <typename Cpu> void op_brl()
{
    constexpr Cost cost = {2, 1};
    const uint16_t opcode = pc_offset<Cpu>() - 1;
    Cpu::charge(cost);
    const uint16_t target = fetch_relative_long<Cpu>();
    jump_near<Cpu>(target);
    spin_if_at<Cpu>(opcode, target, cost);
}

template <typename Cpu> [[gnu::flatten]] void op_jmp()
{
    constexpr Cost cost = {2, 0};
    const uint16_t opcode = pc_offset<Cpu>() - 1;
    Cpu::charge(cost);
    const uint16_t target = fetch<Cpu, 2>();
    jump_near<Cpu>(target);
    Cpu::jumped();
    spin_if_at<Cpu>(opcode, target, cost);
}

template <typename Cpu> void op_jml()
{
    constexpr Cost cost = {3, 0};
    const uint32_t opcode = Cpu::program_base | static_cast<uint16_t>(pc_offset<Cpu>() - 1);
    Cpu::charge(cost);
    const uint32_t target = fetch<Cpu, 3>();
    jump_far<Cpu>(target);
    spin_if_at<Cpu>(opcode, target, cost);
}

template <typename Cpu> void op_jmp_indirect()
{
    const uint16_t pointer = fetch_address<Cpu, Access::Read, 2>();
    Cpu::charge({2, 0});
    const uint16_t target = read<Cpu, uint16_t, Wrap::SameBank>(pointer);
    jump_near<Cpu>(target);
}

template <typename Cpu> void op_jml_indirect()
{
    const uint16_t pointer = fetch_address<Cpu, Access::Read, 2>();
    Cpu::charge({2, 0});
    jump_far<Cpu>(read_long_pointer<Cpu>(pointer));
}

template <typename Cpu> void op_jmp_indexed()
{
    jump_near<Cpu>(AbsoluteIndexedIndirect<Cpu>());
}

// A call saves the address of its own last byte. JSL takes an internal operation between its
// pushes of the bank and of the address.
template <typename Cpu, Stack stack> void push_return_address()
{
    push<Cpu, stack, uint16_t>(pc_offset<Cpu>() - 1);
}

template <typename Cpu, Stack stack> [[gnu::noinline]] void push_and_jump_near(uint16_t target)
{
    push_bytes<Cpu, stack>(static_cast<uint16_t>(pc_offset<Cpu>() - 1));
    jump_near<Cpu>(target);
}

template <typename Cpu, Stack stack> [[gnu::flatten]] void op_jsr()
{
    const uint16_t target = fetch<Cpu, 2>();
    Cpu::charge({2, 1});
    if (!push_word_inline<Cpu, stack>(pc_offset<Cpu>() - 1)) [[unlikely]]
        return push_and_jump_near<Cpu, stack>(target);
    jump_near<Cpu>(target);
}

template <typename Cpu, Stack stack> void op_jsr_indexed()
{
    const uint16_t target = AbsoluteIndexedIndirect<Cpu>();
    push_return_address<Cpu, Stack::Free>();
    settle_stack<Cpu, stack>();
    jump_near<Cpu>(target);
}

template <typename Cpu, Stack stack> [[gnu::flatten]] void op_jsl()
{
    const uint32_t target = fetch<Cpu, 3>();
    Cpu::charge({3, 1});
    push<Cpu, Stack::Free>(Cpu::regs.PB);
    push_return_address<Cpu, Stack::Free>();
    settle_stack<Cpu, stack>();
    jump_far<Cpu>(target);
}

template <typename Cpu, Stack stack> [[gnu::noinline]] void return_apart()
{
    const uint16_t target = pull_bytes<Cpu, stack, uint16_t>() + 1;
    Cpu::charge({0, 3});
    jump_near<Cpu>(target);
}

template <typename Cpu, Stack stack> [[gnu::flatten]] void op_rts()
{
    uint16_t address;
    if (!pull_word_inline<Cpu, stack>(address)) [[unlikely]]
        return return_apart<Cpu, stack>();
    Cpu::charge({0, 3});
    jump_near<Cpu>(address + 1);
}

template <typename Cpu, Stack stack> [[gnu::flatten]] void op_rtl()
{
    const uint16_t target = pull<Cpu, Stack::Free, uint16_t>() + 1;
    set_program_bank<Cpu>(pull<Cpu, Stack::Free, uint8_t>());
    settle_stack<Cpu, stack>();
    Cpu::charge(PULL);
    jump_into_bank<Cpu>(target);
}

template <typename Cpu, Stack stack> void op_rti()
{
    load_status<Cpu>(pull<Cpu, stack, uint8_t>());
    const uint16_t target = pull<Cpu, stack, uint16_t>();
    if (!in_emulation<Cpu>())
        set_program_bank<Cpu>(pull<Cpu, stack, uint8_t>());
    Cpu::charge(PULL);
    jump_into_bank<Cpu>(target);
}

// ---- Interrupts

struct Vector {
    uint16_t native;
    uint16_t emulation;
};

constexpr Vector COP_VECTOR{0xFFE4, 0xFFF4};
constexpr Vector BRK_VECTOR{0xFFE6, 0xFFFE};
constexpr Vector NMI_VECTOR{0xFFEA, 0xFFFA};
constexpr Vector IRQ_VECTOR{0xFFEE, 0xFFFE};
constexpr uint16_t RESET_VECTOR = 0xFFFC;

// In emulation mode the break bit of the pushed status is all that tells a BRK from an IRQ.
enum class Cause {
    Instruction,
    Signal
};

// Saves the program's place and status, up to the point where the vector is needed.
template <typename Cpu> void begin_interrupt(Cause cause)
{
    uint8_t status = pack_status<Cpu>();
    if (in_emulation<Cpu>()) {
        constexpr Stack stack = Cpu::has_page_one_stack ? Stack::PageOne : Stack::Free;
        if (cause == Cause::Signal)
            status &= ~STATUS_BREAK;
        push<Cpu, stack>(pc_offset<Cpu>());
        push<Cpu, stack>(status);
    } else {
        push<Cpu, Stack::Free>(Cpu::regs.PB);
        push<Cpu, Stack::Free>(pc_offset<Cpu>());
        push<Cpu, Stack::Free>(status);
    }
    OpenBus = status;
    Cpu::regs.P = (Cpu::regs.P & ~STATUS_DECIMAL) | STATUS_IRQ_DISABLE;
}

template <typename Cpu> uint16_t read_vector(Vector vector)
{
    return Cpu::read16(in_emulation<Cpu>() ? vector.emulation : vector.native);
}

template <typename Cpu> void enter_handler(uint16_t handler)
{
    jump_far<Cpu>(handler);
}

// BRK and COP fetch their signature byte before they push.
template <typename Cpu> void software_interrupt(Vector vector)
{
    step_pc<Cpu>(1);
    Cpu::charge({1, 0});
    begin_interrupt<Cpu>(Cause::Instruction);
    enter_handler<Cpu>(read_vector<Cpu>(vector));
}

template <typename Cpu> void op_brk()
{
    Cpu::note_brk();
    software_interrupt<Cpu>(BRK_VECTOR);
}

template <typename Cpu> void op_cop()
{
    software_interrupt<Cpu>(COP_VECTOR);
}

// WAI and STP step back onto their opcode and run again until something moves the program on.
template <typename Cpu> void op_wai()
{
    step_pc<Cpu>(-1);
    Cpu::wait();
}

template <typename Cpu> void op_stp()
{
    step_pc<Cpu>(-1);
    Cpu::stop();
}

} // namespace snes::cpu
