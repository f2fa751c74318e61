#include "cores/snes/chips/sa1_conversion.h"

#include <algorithm>
#include <array>

#include "cores/snes/chips/sa1.h"

namespace snes {
namespace {

constexpr unsigned SIDE = 8;
using Tile = std::array<uint8_t, SIDE * SIDE>;

// `start` is where in BW-RAM the character's top row lies. A row takes `depth` bytes.
Tile convert_character(uint32_t start, unsigned depth, unsigned row_pitch)
{
    Tile tile{};
    for (unsigned row = 0; row < SIDE; ++row, start += row_pitch) {
        for (unsigned x = 0; x < SIDE; ++x) {
            const unsigned bit = x * depth;
            const unsigned pixel = Memory.SaveRam[(start + bit / 8) % SAVE_RAM_SIZE] >> bit % 8;
            for (unsigned plane = 0; plane < depth; ++plane) {
                // Planes come in pairs, interleaved by row.
                uint8_t &planar = tile[plane / 2 * 2 * SIDE + 2 * row + plane % 2];
                planar = planar << 1 | ((pixel >> plane) & 1);
            }
        }
    }
    return tile;
}

} // namespace

void convert_sa1_characters(uint32_t address, std::span<uint8_t> tiles)
{
    constexpr unsigned depths[] = {8, 4, 2, 2};
    const uint8_t control = shadow(SA1_CONVERSION_CONTROL);
    const unsigned depth = depths[control & 3];
    const unsigned per_band = 1 << ((control >> 2) & 7);
    const unsigned tile_size = depth * SIDE;

    // An address inside a character stands for that character.
    unsigned character = address % SAVE_RAM_SIZE / tile_size;
    for (size_t done = 0; done < tiles.size(); done += tile_size, ++character) {
        const uint32_t band = character / per_band * per_band * tile_size;
        const Tile tile =
            convert_character(band + character % per_band * depth, depth, per_band * depth);
        std::copy_n(tile.begin(), std::min<size_t>(tile_size, tiles.size() - done), &tiles[done]);
    }
}

} // namespace snes
