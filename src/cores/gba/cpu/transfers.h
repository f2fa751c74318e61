// Loads and stores, single and in blocks, which ARM and Thumb instructions share. Registers are
// given by their guest numbers. A load of r15 leaves its value in a0, for the caller to branch to.
#pragma once

#include "cores/gba/cpu/translation.h"

namespace gba {

// Where a load may read. Only the I/O registers look at the clock, and code never lies there.
enum class load_source {
    anywhere,
    code, // relative to r15
};

// The address is in a0. `access` is one of the execute_load and execute_store routines, which
// charges what the access takes beyond its first cycle. The cycles up to that one are charged
// first, so that the I/O registers see the time of the access.
void emit_load(translation &block, routine *access, uint32_t target,
               load_source source = load_source::anywhere);
void emit_store(translation &block, routine *access, uint32_t source);

struct block_transfer {
    uint32_t base;
    uint32_t list; // bit n: register n
    bool loads;
    bool ascends;
    bool steps_first; // the base itself is not among the addresses
    bool writes_back;
    bool uses_user_bank;
    bool is_empty; // the list was empty, and r15 alone is moved
};

// Charges what is pending before the first access, with a cycle for each word; the routines charge
// what the words take beyond. An empty list moves r15 alone, and the addresses span 16 words as if
// all were there: a load of it is a branch, which the caller makes.
void emit_block_transfer(translation &block, const block_transfer &transfer);

} // namespace gba
