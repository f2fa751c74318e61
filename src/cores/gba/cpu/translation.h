// One block on its way into MIPS code, and the small steps that every kind of instruction needs.
//
// The cycles of fetches and internal cycles are counted while translating and charged to the budget
// where the flow of control forks or joins, before every access that may reach the I/O registers,
// and at the checks that keep a long run of straight code from holding up the timing loop. The
// memory routines charge the accesses themselves, by the region that each reaches.
#pragma once

#include "cores/gba/cpu/block_scan.h"
#include "cores/gba/cpu/code_fetches.h"
#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/cpu/mips_emitter.h"
#include "cores/gba/cpu/runtime.h"

#include <cstdint>

namespace gba {

// A jump to an instruction of the same block, written once all of them have their places.
struct inner_jump {
    uint32_t *place;
    uint32_t target_index;
};

struct translation {
    const scanned_block &source;
    uint32_t *head; // a jump to mips_update_gba, within reach of the exits' branches
    mips32::emitter emit;
    // The time is tested before every instruction, and every exit is looked up anew: for a slice
    // that ends where an interrupt may be requested, which is taken at its exact instruction. The
    // head jumps to mips_step_end.
    bool steps = false;

    uint32_t index = 0; // of the instruction at hand
    uint32_t pending_cycles = 0;
    bool is_conditional = false; // the instruction's code may be skipped
    bool body_leaves = false;    // and when it is not, it leaves the block
    uint32_t charged_at_condition = 0;
    uint32_t checked_at_condition = 0;

    // What the code so far charges, every charge counted once, and what it had charged where each
    // instruction's code starts: the cost of a pass through a loop is the difference.
    uint32_t charged_cycles = 0;
    const uint32_t *charged_before_instruction;
    uint32_t *charged_at_access;  // by each load that may reach the I/O registers, at its call
    uint32_t checked_cycles = 0;  // what the code had charged at the last test of the budget
    uint32_t last_time_check = 0; // the instruction before which straight code last tested it

    inner_jump inner_jumps[MAX_EXITS];
    uint32_t inner_jump_count = 0;

    uint32_t pc() const { return source.address_of(index); }
    uint32_t next_pc() const { return source.address_of(index + 1); }
    uint32_t r15() const { return source.address_of(index + 2); } // two fetches ahead
};

// Loads a guest address. The last instruction bears being run twice.
inline void emit_address(translation &block, mips32::host_reg target, uint32_t address)
{
    const uint32_t distance = address - block.source.start;
    if (mips32::fits_signed(distance))
        block.emit.addiu(target, block_start, distance);
    else
        block.emit.li(target, address);
}

// Where a guest register can be read. For r15 that is `scratch`, loaded with `r15_value`.
inline mips32::host_reg read_register(translation &block, uint32_t number, mips32::host_reg scratch,
                                      uint32_t r15_value)
{
    if (number != REG_PC)
        return arm_to_mips_reg[number];
    emit_address(block, scratch, r15_value);
    return scratch;
}

inline mips32::host_reg read_register(translation &block, uint32_t number, mips32::host_reg scratch)
{
    return read_register(block, number, scratch, block.r15());
}

// Emits nothing when the value is in place.
inline void emit_move(translation &block, mips32::host_reg target, mips32::host_reg source)
{
    if (target != source)
        block.emit.move(target, source);
}

// Calls a routine, with the instruction emitted last moved into the delay slot.
inline void emit_call(translation &block, routine *target)
{
    const uint32_t last = block.emit.retract();
    block.emit.jal(mips32::address_of(target));
    block.emit.put(last);
}

inline void emit_call_without_arguments(translation &block, routine *target)
{
    block.emit.nop();
    emit_call(block, target);
}

// Always one instruction, so that it can fill a delay slot.
inline void emit_charge(translation &block)
{
    block.emit.addiu(cycles_left, cycles_left, -block.pending_cycles);
    block.charged_cycles += block.pending_cycles;
    block.pending_cycles = 0;
}

inline void emit_charge_if_pending(translation &block)
{
    if (block.pending_cycles > 0)
        emit_charge(block);
}

// The instruction at hand, its condition included.
void translate_arm_instruction(translation &block);
void translate_thumb_instruction(translation &block);

} // namespace gba
