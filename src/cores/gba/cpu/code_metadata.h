// Where translated code lies in the BIOS and the three RAMs: one record for each word, saying
// whether a block covers the word and which blocks start there. A write that meets a covered word
// clears the records of its blocks, so that they are translated again when they are next entered.
#pragma once

#include "cores/gba/system/memory.h"

#include <cstdint>

namespace gba {

enum class instruction_set : uint32_t {
    arm,
    thumb,
};

constexpr uint32_t instruction_size(instruction_set set)
{
    return set == instruction_set::thumb ? 2 : 4;
}

struct code_metadata_entry {
    // The blocks that start here: Thumb in the low half, ARM, Thumb in the high half. 0 is none.
    uint16_t tags[3];
    uint16_t flags; // not 0 exactly when a block covers the word; never set for the BIOS
};

// The runtime's routines read these directly. A tag indexes its region's table of block entries.
extern "C" {
extern code_metadata_entry bios_metadata[BIOS_SIZE / 4];
extern code_metadata_entry ewram_metadata[EWRAM_SIZE / 4];
extern code_metadata_entry iwram_metadata[IWRAM_SIZE / 4];
extern code_metadata_entry vram_metadata[VRAM_SIZE / 4];
extern uint32_t bios_block_ptrs[];
extern uint32_t ewram_block_ptrs[];
extern uint32_t iwram_block_ptrs[];

// Forgets the blocks that cover the word at `address`. Outside RAM it does nothing.
void partial_clear_metadata(uint32_t address);
}

// In the following, addresses lie in the BIOS or in RAM.

// The native entry of the block that starts at `address`; 0 when there is none.
uint32_t find_tagged_block(uint32_t address, instruction_set set);

// Records a block of `size` bytes that does not wrap round its memory. `is_closed` says that every
// block which reaches its last instruction ends there too.
void tag_block(uint32_t address, uint32_t size, bool is_closed, instruction_set set,
               uint32_t entry);

// Forgets all blocks of a REGION_*.
void clear_metadata_area(uint32_t region);

} // namespace gba
