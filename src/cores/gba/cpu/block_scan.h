// The first pass over a block of guest code: where it ends, which of its instructions are branched
// to, and which flags each Thumb instruction really has to compute.
#pragma once

#include "cores/gba/cpu/code_metadata.h"

#include <bitset>
#include <cstdint>

namespace gba {

// Longer blocks are cut, which bounds the work areas of a translation. How long a block is does not
// hold up the timing loop: straight code tests its budget every few cycles, as a branch does.
constexpr uint32_t MAX_BLOCK_SIZE = 1024; // instructions
constexpr uint32_t MAX_EXITS = 256;       // direct branches and software interrupts

enum : uint32_t {
    FLAG_V = 1,
    FLAG_C = 2,
    FLAG_Z = 4,
    FLAG_N = 8,
    FLAGS_NONE = 0,
    FLAGS_NZ = FLAG_N | FLAG_Z,
    FLAGS_NZC = FLAGS_NZ | FLAG_C,
    FLAGS_ALL = FLAGS_NZC | FLAG_V,
};

struct scanned_block {
    instruction_set set;
    uint32_t start;
    uint32_t count;
    bool is_closed; // it ends at an unconditional change of flow, and was not cut
    bool has_exits; // direct branches or software interrupts, whose targets depend on its place
    uint32_t opcodes[MAX_BLOCK_SIZE];
    uint8_t wanted_flags[MAX_BLOCK_SIZE]; // Thumb only
    std::bitset<MAX_BLOCK_SIZE> labels;
    std::bitset<MAX_BLOCK_SIZE> loop_starts; // labels that a later instruction branches back to

    uint32_t size() const { return count * instruction_size(set); }
    uint32_t address_of(uint32_t index) const { return start + index * instruction_size(set); }
    uint32_t index_of(uint32_t address) const { return (address - start) / instruction_size(set); }
};

// The flags that a Thumb instruction computes and reads, as its translation does them.
struct flag_status {
    uint8_t computes;
    uint8_t kills; // always overwrites
    uint8_t reads;
};

flag_status thumb_flag_status(uint32_t opcode);

// `start` is aligned. A block in memory that does not keep code (the I/O registers, palette RAM,
// OAM, the save memory, the open bus) is scanned as fetches there read now. The result is valid
// until the next scan.
const scanned_block &scan_block(uint32_t start, instruction_set set);

} // namespace gba
