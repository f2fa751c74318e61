#include "cores/gba/cpu/branches.h"

#include "cores/gba/cpu/code_cache.h"
#include "cores/gba/cpu/idle_loops.h"
#include "cores/gba/cpu/opcodes.h"
#include "cores/gba/system/bus.h"
#include "cores/gba/system/game_config.h"
#include "cores/gba/system/memory.h"

#include <array>
#include <span>
#include <utility>

namespace gba {

using namespace mips32;

namespace {

// The conditions come in pairs. The first of a pair holds when these two differ, or are equal.
struct comparison {
    host_reg left;
    host_reg right;
    bool holds_when_equal;
};

comparison prepare_comparison(emitter &emit, uint32_t pair)
{
    enum {
        EQ,
        CS,
        MI,
        VS,
        HI,
        GE,
        GT
    };
    constexpr host_reg single_flags[] = {z_flag, c_flag, n_flag, v_flag};
    switch (pair) {
    case HI:
        emit.sltu(at, z_flag, c_flag); // C set and Z clear
        return {at, zero, false};
    case GE:
        return {n_flag, v_flag, true};
    case GT:
        emit.xor_(at, n_flag, v_flag);
        emit.or_(at, at, z_flag);
        return {at, zero, true};
    default:
        return {single_flags[pair], zero, false};
    }
}

// A branch back to the start of a loop that only waits. Once the iteration is charged, the rest of
// the slice is charged too when the loop's reads are quiet at the moment, and the slice ends there
// as the budget check that follows would end it.
void emit_idle_loop_skip(translation &block, uint32_t target)
{
    const scanned_block &source = block.source;
    if (!skip_idle_loops || target > block.pc() || source.index_of(target) >= source.count)
        return;
    // A pass that tests the budget on its way may end the slice there, which a skip cannot do.
    const uint32_t first = source.index_of(target);
    if (block.last_time_check > first)
        return;
    std::optional<idle_loop> loop = find_idle_loop(source, first, block.index);
    if (!loop)
        return;
    const uint32_t loop_start = block.charged_before_instruction[first];
    for (idle_loop_read &read : std::span(loop->reads, loop->read_count))
        read.cycle = static_cast<uint16_t>(block.charged_at_access[read.instruction] - loop_start);
    const idle_loop &remembered = remember_idle_loop(*loop);
    const uint32_t noisy_flag = address_of(&remembered.is_noisy);

    emitter &emit = block.emit;
    const uint32_t cycles_per_iteration = block.charged_cycles - loop_start;
    // Past the slice's end there is nothing to skip.
    uint32_t *has_run_out = emit.bltz(cycles_left);
    emit.lui(at, (noisy_flag + 0x8000) >> 16);
    emit.lw(at, noisy_flag & 0xFFFF, at);
    uint32_t *is_noisy = emit.bne(at, zero);
    emit.nop();
    emit.li(v0, address_of(skip_idle_loop_to_slice_end));
    emit.li(a0, address_of(&remembered));
    emit.li(a1, loop->key);
    emit.li(a2, cycles_per_iteration);
    emit_call(block, call_host);
    // The skip may have ended the slice and taken an interrupt.
    uint32_t *goes_on = emit.beq(v0, zero);
    emit.nop();
    emit.j(address_of(lookup_pc));
    emit.nop();
    emitter::aim(goes_on, emit.here());
    emitter::aim(is_noisy, emit.here());
    emitter::aim(has_run_out, emit.here());
}

// Follows the load of the address to go on at into a0, whose last instruction goes into the delay
// slot. Nothing may be pending.
void emit_cycle_check(translation &block)
{
    emitter &emit = block.emit;
    block.checked_cycles = block.charged_cycles;
    const uint32_t last = emit.retract();
    if (emitter::can_reach(emit.here(), block.head)) {
        emitter::aim(emit.bltzal(cycles_left), block.head);
        emit.put(last);
    } else {
        uint32_t *has_time = emit.bgez(cycles_left);
        emit.put(last);
        emit_call_without_arguments(block, block.steps ? mips_step_end : mips_update_gba);
        emitter::aim(has_time, emit.here());
    }
}

void emit_budget_check(translation &block)
{
    if (is_idle_loop_branch(block.pc()) && !block.steps) {
        block.checked_cycles = block.charged_cycles;
        return emit_call(block, mips_update_gba);
    }
    emit_cycle_check(block);
}

// Code in RAM may change, so it is looked up each time, as is every exit of code that steps, which
// goes on stepping while the window lasts. The rest is linked for good: now if it has been
// translated, and otherwise when the exit is first taken.
void emit_jump(translation &block, uint32_t target, instruction_set set)
{
    const bool is_thumb = set == instruction_set::thumb;
    const scanned_block &source = block.source;
    if (set == source.set && source.index_of(target) < source.count) {
        block.inner_jumps[block.inner_jump_count++] = {block.emit.here(), source.index_of(target)};
        block.emit.nop();
    } else if (block.steps) {
        block.emit.j(
            address_of(is_thumb ? mips_step_indirect_branch_thumb : mips_step_indirect_branch_arm));
    } else if (target >= BIOS_SIZE && !is_rom_address(target)) {
        block.emit.j(address_of(is_thumb ? mips_indirect_branch_thumb : mips_indirect_branch_arm));
    } else if (const uint32_t entry = find_block(target, set)) {
        block.emit.j(entry);
    } else {
        block.emit.jal(address_of(is_thumb ? mips_link_thumb : mips_link_arm));
    }
    block.emit.nop();
}

// As the BIOS: the quotient in r0, the remainder in r1 and the quotient's magnitude in r3.
void emit_division(emitter &emit, host_reg dividend, host_reg divisor)
{
    const host_reg quotient = arm_to_mips_reg[0];
    const host_reg magnitude = arm_to_mips_reg[3];
    emit.div(dividend, divisor);
    emit.mflo(quotient);
    emit.mfhi(arm_to_mips_reg[1]);
    emit.sra(at, quotient, 31);
    emit.xor_(magnitude, quotient, at);
    emit.subu(magnitude, magnitude, at);
}

// Code that steps goes on stepping, through routines of its own that do the same.
routine *stepping_form(routine *lookup)
{
    const std::pair<routine *, routine *> forms[] = {
        {mips_taken_branch_arm, mips_step_taken_branch_arm},
        {mips_taken_branch_thumb, mips_step_taken_branch_thumb},
        {mips_taken_branch_dual, mips_step_taken_branch_dual},
        {mips_indirect_branch_arm, mips_step_indirect_branch_arm},
        {mips_indirect_branch_thumb, mips_step_indirect_branch_thumb},
    };
    for (const auto &[plain, stepping] : forms) {
        if (lookup == plain)
            return stepping;
    }
    return lookup;
}

} // namespace

uint32_t *begin_condition(translation &block, uint32_t condition)
{
    const comparison test = prepare_comparison(block.emit, condition / 2);
    const bool skips_when_equal = test.holds_when_equal == (condition % 2 == 1);
    uint32_t *skip = skips_when_equal ? block.emit.beq(test.left, test.right)
                                      : block.emit.bne(test.left, test.right);
    emit_charge(block);
    block.is_conditional = true;
    block.body_leaves = false;
    block.charged_at_condition = block.charged_cycles;
    block.checked_at_condition = block.checked_cycles;
    return skip;
}

// A failed condition costs the fetch alone, so what the code in between costs is charged there. The
// way on from a skipped exit has neither paid for it nor tested the budget.
void end_condition(translation &block, uint32_t *skip)
{
    if (block.body_leaves) {
        block.charged_cycles = block.charged_at_condition;
        block.checked_cycles = block.checked_at_condition;
    } else {
        emit_charge_if_pending(block);
    }
    emitter::aim(skip, block.emit.here());
    block.is_conditional = false;
}

void emit_direct_branch(translation &block, uint32_t target, instruction_set set)
{
    block.body_leaves = block.is_conditional;
    const auto &refill =
        set == instruction_set::thumb ? branch_refill_cycles_thumb : branch_refill_cycles_arm;
    block.pending_cycles += refill[region_of(target) % REGION_COUNT];
    emit_charge_if_pending(block);
    if (set == block.source.set && !is_idle_loop_branch(block.pc()) && !block.steps)
        emit_idle_loop_skip(block, target);
    emit_address(block, a0, target);
    emit_budget_check(block);
    emit_jump(block, target, set);
}

void emit_time_check(translation &block)
{
    block.last_time_check = block.index;
    emit_charge_if_pending(block);
    emit_address(block, a0, block.pc());
    emit_cycle_check(block);
}

void emit_indirect_branch(translation &block, routine *lookup)
{
    block.body_leaves = block.is_conditional;
    block.emit.j(address_of(block.steps ? stepping_form(lookup) : lookup));
    emit_charge(block);
}

void emit_taken_branch(translation &block)
{
    const bool is_thumb = block.source.set == instruction_set::thumb;
    emit_indirect_branch(block, is_thumb ? mips_taken_branch_thumb : mips_taken_branch_arm);
}

void emit_swi(translation &block, uint32_t number)
{
    if (number == SWI_DIV) {
        emit_division(block.emit, arm_to_mips_reg[0], arm_to_mips_reg[1]);
    } else if (number == SWI_DIV_ARM) {
        emit_division(block.emit, arm_to_mips_reg[1], arm_to_mips_reg[0]);
    } else if (swi_enters_bios(number)) {
        emit_address(block, a0, block.next_pc());
        emit_call(block, execute_swi);
        emit_direct_branch(block, SWI_VECTOR, instruction_set::arm);
    }
}

} // namespace gba
