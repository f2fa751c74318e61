// Conditions, and the ways out of a block.
#pragma once

#include "cores/gba/cpu/translation.h"

namespace gba {

// Charges the pending cycles and skips what is emitted from here to end_condition() when the
// condition, which is not "always", fails.
uint32_t *begin_condition(translation &block, uint32_t condition);
void end_condition(translation &block, uint32_t *skip);

// A branch to a known address. Only here does a used-up slice end, unless it is well overdrawn.
void emit_direct_branch(translation &block, uint32_t target, instruction_set set);

// A branch to the address in a0, through one of the mips_indirect_branch routines.
void emit_indirect_branch(translation &block, routine *lookup);

// The same, staying in the block's instruction set.
void emit_indirect_branch(translation &block);

void emit_swi(translation &block, uint32_t number);

} // namespace gba
