// BRR, the format of the samples in sound RAM: blocks of a header byte and sixteen 4-bit values,
// each scaled and added to a prediction from the two samples before it.
#pragma once

#include <array>
#include <cstdint>

namespace snes {

constexpr uint32_t BRR_BLOCK_SAMPLES = 16;

struct BrrDecoder {
    uint32_t block_addr;            ///< the next block
    bool end_block;                 ///< the decoded block is the sample's last
    bool loop_flag;                 ///< ... and the sample goes on at its loop address
    std::array<int32_t, 2> history; ///< the latest sample first
    std::array<int16_t, BRR_BLOCK_SAMPLES> block_pcm;
};

/// Decodes the next block. One that would run past the end of the RAM ends the sample instead.
void DecodeBlock(BrrDecoder &decoder);

} // namespace snes
