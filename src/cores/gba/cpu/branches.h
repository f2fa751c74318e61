// Conditions, and the ways out of a block.
#pragma once

#include "cores/gba/cpu/translation.h"

namespace gba {

// Charges the pending cycles and skips what is emitted from here to end_condition() when the
// condition, which is not "always", fails.
uint32_t *begin_condition(translation &block, uint32_t condition);
void end_condition(translation &block, uint32_t *skip);

// A taken branch to a known address, charged its refill. A used-up slice ends here or at a time
// check, unless an indirect branch finds it well overdrawn.
void emit_direct_branch(translation &block, uint32_t target, instruction_set set);

// Ends a used-up slice before the instruction at hand, as a branch to it would, so that an event
// waits no longer than straight code runs between two such checks.
void emit_time_check(translation &block);

// A jump to the address in a0, through one of the mips_indirect_branch or mips_taken_branch
// routines.
void emit_indirect_branch(translation &block, routine *lookup);

// A taken branch to the address in a0, staying in the block's instruction set.
void emit_taken_branch(translation &block);

void emit_swi(translation &block, uint32_t number);

} // namespace gba
