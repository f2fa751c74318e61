// Colour math on RGB565 pixels: a main-screen colour combined with what the sub screen has at the
// same position. All three components are worked on at once, halved so that they cannot carry into
// each other, and a table then doubles and limits them.
#pragma once

#include "cores/snes/ppu/render_context.h"

#include <utility>

namespace snes {

enum class ColourMath {
    None,
    Add,
    AddHalf, ///< halves only against a layer of the sub screen
    Sub,
    SubHalf,
    FixedAddHalf, ///< halves against the fixed colour, and ignores the sub screen's layers
    FixedSubHalf,
};

constexpr size_t COLOUR_MATH_COUNT = 7;

/// The operation that CGADSUB selects, for a halving one in its form for the sub screen.
ColourMath selected_colour_math();

/// The form that tiles take: when CGWSEL leaves the sub screen out, halving applies to the fixed
/// colour. Mosaic blocks and Mode 7 never make this change; the backdrop does.
ColourMath tile_colour_math(ColourMath math);

/// How a pixel of the main screen takes part in colour math. The mark rides in the low bits of the
/// pixel's depth, so the pass over the final pixels reads it together with the depth.
enum PixelMath : uint8_t {
    PIXEL_KEPT,
    PIXEL_TILE_MATH,   ///< `tile_colour_math` of the selected operation
    PIXEL_MATH,        ///< the selected operation as it stands, where that differs from the tiles'
    PIXEL_ADDS_LAYERS, ///< a black backdrop under the colour window: only the sub screen's layers
                       ///< add to it
};

constexpr int PIXEL_MATH_BITS = 2;
constexpr uint32_t PIXEL_MATH_MASK = (1 << PIXEL_MATH_BITS) - 1;

/// A layer's depth: its rank, from DEPTH_FIRST_LAYER on, above the mark of its colour math. The
/// depths that stand for no layer stay below the lowest layer's.
constexpr uint8_t depth_of(uint8_t rank, PixelMath math = PIXEL_KEPT)
{
    return static_cast<uint8_t>(rank << PIXEL_MATH_BITS | math);
}

constexpr uint8_t LOWEST_LAYER_DEPTH = depth_of(DEPTH_FIRST_LAYER);

/// The rank of the main screen's backdrop before colour math: above the sub screen's DEPTH_EMPTY
/// and DEPTH_FIXED_COLOUR, so that where the sub screen's depth exceeds the main screen's, it is a
/// layer's.
constexpr uint8_t BACKDROP_RANK = 1;
static_assert(depth_of(BACKDROP_RANK) > DEPTH_FIXED_COLOUR && BACKDROP_RANK < DEPTH_FIRST_LAYER);

/// The mark of pixels that take the selected operation as it stands (mosaic blocks and Mode 7):
/// that of tiles, unless halving applies to the fixed colour.
PixelMath untiled_pixel_math();

/// A table of `pick.operator()<math>()` by ColourMath, for choosing among a template's instances.
template <typename Pick> constexpr auto by_colour_math(Pick pick)
{
    return [&]<size_t... math>(std::index_sequence<math...>)
    {
        return std::array{pick.template operator()<static_cast<ColourMath>(math)>()...};
    }
    (std::make_index_sequence<COLOUR_MATH_COUNT>());
}

using ColourTable = std::array<uint16_t, 0x10000>;
extern ColourTable AddTable, SubTable, SubHalfTable;

void build_colour_tables();

/// The colours of 8-bit pixels read as BBGGGRRR. Brightness and palette bits play no part.
extern const std::array<uint16_t, COLOUR_COUNT> DirectColourMap;

constexpr uint32_t COMPONENT_LOW_BITS = 0x0821;
constexpr uint32_t COMPONENT_HIGH_BITS = 0xFFFF & ~COMPONENT_LOW_BITS;

/// A bit above each component, to borrow from.
constexpr uint32_t BORROW_GUARDS = 0x10820;

constexpr uint32_t half_sum(uint32_t a, uint32_t b)
{
    return (a & b) + (((a ^ b) & COMPONENT_HIGH_BITS) >> 1);
}

/// `half_sum` of the two pixels of one word with those of another: none of their components' low
/// bits is shifted into the other.
constexpr uint32_t half_sum_pairs(uint32_t a, uint32_t b)
{
    return (a & b) + (((a ^ b) & (COMPONENT_HIGH_BITS * 0x10001u)) >> 1);
}

inline uint32_t sum(uint32_t a, uint32_t b)
{
    return AddTable[half_sum(a, b)] | ((a ^ b) & COMPONENT_LOW_BITS);
}

/// The masks of `sum_pairs`.
struct SumMasks {
    uint32_t tops = 0x8410 * 0x10001u;
    uint32_t green_low = 0x0020 * 0x10001u; ///< green has a bit more than the others
};

/// The masks, which the compiler must then keep in registers through a loop: given as constants,
/// they are built again on every path that it takes to be rare.
inline SumMasks sum_masks_in_registers()
{
    SumMasks masks;
    asm("" : "+r"(masks.tops), "+r"(masks.green_low));
    return masks;
}

/// `sum` of the two pixels of one word with those of another. Half of each component's sum, with
/// its lowest bit dropped so that nothing crosses into the next component, has its top bit set
/// where the whole sum overflows; the whole sum less those carries is exact elsewhere, and a
/// component that overflowed is filled.
constexpr uint32_t sum_pairs(uint32_t a, uint32_t b, SumMasks masks = {})
{
    const uint32_t overflows = half_sum_pairs(a, b) & masks.tops;
    const uint32_t carries = overflows << 1;
    const uint32_t filled = (carries - (overflows >> 4)) | (overflows >> 5 & masks.green_low);
    return (a + b - carries) | filled;
}

/// Each component holds half the difference, plus half its range.
constexpr uint32_t biased_half_difference(uint32_t a, uint32_t b)
{
    return ((a | BORROW_GUARDS) - (b & COMPONENT_HIGH_BITS)) >> 1;
}

/// Stops up to two levels short of black, which keeps the low bits from borrowing.
inline uint32_t difference(uint32_t a, uint32_t b)
{
    return SubTable[biased_half_difference(a, b)] + (a & COMPONENT_LOW_BITS) -
           (b & COMPONENT_LOW_BITS);
}

inline uint32_t half_difference(uint32_t a, uint32_t b)
{
    return SubHalfTable[biased_half_difference(a, b)];
}

/// Adding and subtracting treat the fixed colour as they treat a layer of the sub screen.
constexpr bool treats_fixed_colour_as_layer(ColourMath math)
{
    return math == ColourMath::Add || math == ColourMath::Sub;
}

template <ColourMath math> inline uint32_t against_fixed_colour(uint32_t colour)
{
    using enum ColourMath;
    if (math == FixedAddHalf)
        return half_sum(colour, GFX.FixedColour);
    if (math == FixedSubHalf)
        return half_difference(colour, GFX.FixedColour);
    return math == Add || math == AddHalf ? sum(colour, GFX.FixedColour)
                                          : difference(colour, GFX.FixedColour);
}

template <ColourMath math> inline uint32_t against_layer(uint32_t colour, uint32_t behind)
{
    switch (math) {
    case ColourMath::Add:
        return sum(colour, behind);
    case ColourMath::AddHalf:
        return half_sum(colour, behind);
    case ColourMath::Sub:
        return difference(colour, behind);
    case ColourMath::SubHalf:
        return half_difference(colour, behind);
    default:
        return colour;
    }
}

/// A position in a screen and in its depth buffer.
struct PixelCursor {
    uint16_t *screen;
    uint8_t *depth;

    void advance(int pixels)
    {
        screen += pixels;
        depth += pixels;
    }

    /// Writes the pixel `x` further on. Colour math comes later, over the finished screens.
    template <ColourMath math> [[gnu::always_inline]] void paint(int x, uint32_t colour) const
    {
        screen[x] = static_cast<uint16_t>(colour);
    }
};

/// A position in the screen being drawn.
inline PixelCursor cursor_at(int offset)
{
    return {GFX.DrawScreen + offset, GFX.DrawDepth + offset};
}

} // namespace snes
