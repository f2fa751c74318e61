// The two caches of translated code, and the way from a guest address to its block. Code from the
// BIOS and the cartridge goes to the read-only cache, code from RAM to the writable one. Nothing is
// freed until a cache is full, and then all of it is.
//
// Entries are host addresses as generated code holds them.
#pragma once

#include "cores/gba/cpu/code_metadata.h"

#include <cstdint>
#include <span>

namespace gba {

constexpr uint32_t HASH_BUCKET_COUNT = 0x10000;

// Both caches, which have to be made executable. They start and end on a page boundary.
std::span<uint32_t> code_cache_memory();

// How often a cache has been emptied.
extern uint32_t translation_flush_count;

// The entry of the block at an aligned address; 0 when it is not translated, or is not in a memory
// whose code is kept.
uint32_t find_block(uint32_t address, instruction_set set);

extern "C" {

// The first chain header of each bucket of cartridge blocks. The runtime walks them too.
extern uint32_t rom_branch_hash[HASH_BUCKET_COUNT];

// The entry of a block, translated if need be, which may empty the caches. Code runs from every
// address.
uint32_t block_lookup_address_arm(uint32_t address);
uint32_t block_lookup_address_thumb(uint32_t address);

// The same, and turns the call at `place` into a jump to the entry.
uint32_t link_exit(uint32_t address, uint32_t *place, instruction_set set);
}

} // namespace gba
