// The Mode 7 plane in video memory, and the two ways to take a colour from it. The even bytes are a
// map of 128 by 128 characters, the odd bytes 256 characters of 8 by 8 one-byte pixels.
#pragma once

#include "cores/snes/ppu/render_context.h"

namespace snes {

/// Coordinates and matrix entries have this many bits of fraction.
constexpr int PLANE_FRACTION_BITS = 8;
constexpr int32_t PLANE_PIXEL = 1 << PLANE_FRACTION_BITS;
constexpr uint32_t PLANE_SIDE = 1024;

/// `PPU.Mode7Repeat`: what lies outside the plane.
enum Mode7Outside : uint8_t {
    OUTSIDE_REPEATS = 0,
    OUTSIDE_TRANSPARENT = 2,
    OUTSIDE_FILLED = 3,
};

struct PlanePoint {
    int32_t x, y;

    PlanePoint operator+(PlanePoint other) const { return {x + other.x, y + other.y}; }
    PlanePoint operator-(PlanePoint other) const { return {x - other.x, y - other.y}; }
    PlanePoint operator*(int32_t factor) const { return {x * factor, y * factor}; }
    PlanePoint halved() const { return {x >> 1, y >> 1}; }
};

struct Plane {
    const uint8_t *memory;
    const uint16_t *colours;
    uint8_t colour_mask; ///< a pixel without any of these bits is transparent

    /// `x` and `y` are whole pixels, and wrap within the character.
    uint8_t character_pixel(unsigned character, unsigned x, unsigned y) const
    {
        return memory[2 * (character * 64 + y % 8 * 8 + x % 8) + 1];
    }

    /// Wraps at the plane's edges.
    uint8_t pixel(PlanePoint at) const
    {
        const unsigned x = static_cast<uint32_t>(at.x) >> PLANE_FRACTION_BITS;
        const unsigned y = static_cast<uint32_t>(at.y) >> PLANE_FRACTION_BITS;
        constexpr unsigned MAP_SIDE = PLANE_SIDE / 8;
        return character_pixel(memory[2 * (y / 8 % MAP_SIDE * MAP_SIDE + x / 8 % MAP_SIDE)], x, y);
    }

    uint16_t colour(PlanePoint at) const { return colours[pixel(at) & colour_mask]; }
};

/// How one line of the screen lies in the plane.
struct PlaneSteps {
    PlanePoint across; ///< to the next pixel on the screen
    PlanePoint down;   ///< to the next line, not counting a vertical flip
};

/// How far before a pixel's own point smoothing begins to sample.
PlanePoint smoothing_setback(PlaneSteps steps);

/// The blend of the four plane pixels around a point, for `Settings.Mode7Smoothing`.
uint16_t smoothed_colour(const Plane &plane, PlanePoint at, PlaneSteps steps);

} // namespace snes
