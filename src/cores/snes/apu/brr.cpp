#include "cores/snes/apu/brr.h"

#include "cores/snes/apu/apu.h"
#include "cores/snes/apu/stereo.h"

namespace snes {
namespace {

constexpr uint32_t BRR_BLOCK_SIZE = 1 + BRR_BLOCK_SAMPLES / 2;
constexpr uint8_t HEADER_END = 0x01;
constexpr uint8_t HEADER_LOOP = 0x02;
constexpr int SHIFT_COUNT = 16;
constexpr int LARGEST_VALID_SHIFT = 12;

using NibbleValues = std::array<int16_t, 16>;

/// The signed nibbles at half scale, for each shift. The invalid shifts keep only the sign.
constexpr auto SCALED_NIBBLES = [] {
    std::array<NibbleValues, SHIFT_COUNT> table{};
    for (int shift = 0; shift < SHIFT_COUNT; shift++) {
        for (int nibble = -8; nibble < 8; nibble++) {
            const int value = shift <= LARGEST_VALID_SHIFT ? nibble : -(nibble < 0);
            table[shift][nibble & 0x0F] = static_cast<int16_t>(value << shift >> 1);
        }
    }
    return table;
}();

/// Half of the prediction from the latest sample and the one before it.
template <int filter> constexpr int32_t predict(int32_t p1, int32_t p2)
{
    switch (filter) {
    case 1: // 15/16
        return (p1 >> 1) + (-p1 >> 5);
    case 2: // 61/32 and -15/16
        return p1 + (-(p1 + (p1 >> 1)) >> 5) - (p2 >> 1) + (p2 >> 5);
    case 3: // 115/64 and -13/16
        return p1 + (-13 * p1 >> 7) - (p2 >> 1) + ((p2 + (p2 >> 1)) >> 4);
    default:
        return 0;
    }
}

template <int filter>
void decode_samples(BrrDecoder &decoder, const uint8_t *data, const NibbleValues &values)
{
    auto [p1, p2] = decoder.history;
    // The doubling wraps, as it does in the chip.
    const auto decode = [&](int nibble, int32_t latest, int32_t earlier) {
        return static_cast<int16_t>(
            clamp_sample(values[nibble] + predict<filter>(latest, earlier)) * 2);
    };
#pragma GCC unroll 8
    for (uint32_t i = 0; i < BRR_BLOCK_SAMPLES / 2; i++) {
        const uint8_t pair = data[i]; // read once: the stores below might reach it, as far as the
                                      // compiler knows
        p2 = decoder.block_pcm[2 * i] = decode(pair >> 4, p1, p2);
        p1 = decoder.block_pcm[2 * i + 1] = decode(pair & 0x0F, p2, p1);
    }
    decoder.history = {p1, p2};
}

constexpr std::array FILTERS = {decode_samples<0>, decode_samples<1>, decode_samples<2>,
                                decode_samples<3>};

} // namespace

void DecodeBlock(BrrDecoder &decoder)
{
    if (decoder.block_addr + BRR_BLOCK_SIZE > APU_RAM_SIZE) {
        decoder.end_block = true;
        decoder.loop_flag = false;
        return;
    }
    const uint8_t *block = &APU.ram[decoder.block_addr];
    const uint8_t header = block[0];
    decoder.end_block = header & HEADER_END;
    decoder.loop_flag = header & HEADER_LOOP;
    FILTERS[header >> 2 & 0x03](decoder, block + 1, SCALED_NIBBLES[header >> 4]);
    decoder.block_addr += BRR_BLOCK_SIZE;
}

} // namespace snes
