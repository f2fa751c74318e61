// The console's tile format of 4 bits a pixel, for the chips that draw into it. A tile takes 32
// bytes: for each row a byte of planes 0 and 1, and then for each row a byte of planes 2 and 3.
#pragma once

#include <cstdint>

namespace snes {

constexpr uint32_t PLANAR_TILE_BYTES = 32;
constexpr uint32_t PLANAR_ROW_BYTES = 2;

// From the start of a row's first byte to that row's byte of a plane.
constexpr uint32_t plane_offset(unsigned plane)
{
    return plane / 2 * (PLANAR_TILE_BYTES / 2) + plane % 2;
}

constexpr uint8_t column_bit(uint32_t x)
{
    return 0x80 >> x % 8;
}

} // namespace snes
