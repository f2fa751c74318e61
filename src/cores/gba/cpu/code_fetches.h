// What the fetches of translated code cost: the region's time for each, sequential or not as the
// instruction before leaves the bus, and for cartridge code the prefetch buffer.
//
// The buffer fetches ahead only while the processor leaves the cartridge's bus alone. What code
// does with the bus is known when it is translated, except where its loads and stores go: those are
// taken to go elsewhere than the cartridge, apart from loads relative to r15, which read the code's
// own memory and empty the buffer. A fetch is worked out from the instructions before it in memory,
// as far as the buffer holds, back to a place that a branch reaches (where the buffer is empty):
// one that a branch near it, not a call, leads to, or one that the instruction before cannot fall
// through to. So what a fetch costs depends on the code alone, and not on where a block of it
// begins.
#pragma once

#include "cores/gba/cpu/block_scan.h"

#include <cstdint>

namespace gba {

// What an instruction does besides fetching, as far as its fetches depend on it.
struct bus_use {
    uint8_t internal_cycles; // at least: a multiply may take more
    uint8_t data_accesses;
    bool stores;        // and then its fetch is nonsequential
    bool reads_literal; // from the code's own memory
};

bus_use arm_bus_use(uint32_t opcode);
bus_use thumb_bus_use(uint32_t opcode);

inline bus_use bus_use_of(uint32_t opcode, instruction_set set)
{
    return set == instruction_set::thumb ? thumb_bus_use(opcode) : arm_bus_use(opcode);
}

// The opcode at an aligned address of any region, as a load there reads it. Where nothing answers,
// the bus still holds its last value: after the load into r15 that led there, that is the loaded
// word, which is where the code starts, and every fetch gets it again.
uint32_t fetch_opcode(uint32_t address, uint32_t code_start, instruction_set set);

// The cycles of the fetch of each instruction of the block.
void find_fetch_cycles(const scanned_block &block, uint8_t *cycles);

// Those of the instruction at `pc` alone, the same as its block's.
uint32_t fetch_cycles_at(uint32_t pc, instruction_set set);

// The internal cycles with which an instruction goes on after its fetch, before it uses the bus
// again: those of a shift by a register, or of a multiply by the multiplier that its register now
// holds. Its condition is taken to hold.
uint32_t idle_cycles_after_fetch(uint32_t opcode, instruction_set set);

// What a transfer that takes the bus during the instruction at `pc` adds to the code's next fetch.
// Without the prefetch buffer, the cartridge's fetch that follows an instruction which leaves the
// bus alone (no data access, no internal cycle, no branch) is nonsequential once the transfer has
// been in between; after the others it is so already.
uint32_t fetch_cycles_added_by_transfer(uint32_t pc, instruction_set set);

// A multiply takes from one step to these, by its multiplier.
constexpr uint32_t MULTIPLY_STEPS = 4;

// What the fetches after an instruction in the cartridge cost beyond their cycles, where the run
// decides and the buffer is on: more when a load reaches the cartridge, which takes the buffer's
// bus and empties it, and less when a multiply takes more steps, or a data access goes to EWRAM,
// in all of whose cycles the buffer fills. Byte k of the multiply's savings is for one that takes
// MULTIPLY_STEPS - k steps.
struct fetch_corrections {
    uint8_t cartridge_load;
    uint8_t ewram_access_savings;
    uint32_t multiply_savings;
};

// Those of the instruction at `index` of the block that find_fetch_cycles() saw last.
fetch_corrections fetch_corrections_of(uint32_t index);

} // namespace gba
