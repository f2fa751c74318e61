/*
 * Fills the tables that turn the header's packed half sums and biased differences into limited
 * colours, and translates the colour math registers into an operation. The three tables stay zero
 * until `build_colour_tables` runs, so it must come before `sum`, `difference` or
 * `half_difference`.
 */
#include "cores/snes/ppu/colour_math.h"

#include <algorithm>

namespace snes {

ColourTable AddTable, SubTable, SubHalfTable;

namespace {

constexpr int RED_BLUE_LEVELS = 32;
constexpr int GREEN_LEVELS = 64;

/// Fills a table with `rule(component, levels)` applied to each component of the index.
template <typename Rule> void fill_table(ColourTable &table, Rule rule)
{
    uint16_t *entry = table.data();
    // Red is outermost and blue innermost, as in RGB565, so the entries are written in index
    // order.
    for (int red = 0; red < RED_BLUE_LEVELS; red++) {
        for (int green = 0; green < GREEN_LEVELS; green++) {
            const int red_green = rule(red, RED_BLUE_LEVELS) << 11 | rule(green, GREEN_LEVELS) << 5;
            for (int blue = 0; blue < RED_BLUE_LEVELS; blue++)
                *entry++ = red_green | rule(blue, RED_BLUE_LEVELS);
        }
    }
}

} // namespace

// Each component lands in the top bits of its field: 0x4B, with blue 1, green 1 and red 3, becomes
// 0x6108.
const std::array<uint16_t, COLOUR_COUNT> DirectColourMap = [] {
    std::array<uint16_t, COLOUR_COUNT> map{};
    for (int pixel = 0; pixel < COLOUR_COUNT; pixel++)
        map[pixel] = (pixel & 7) << 13 | (pixel >> 3 & 7) << 8 | (pixel >> 6) << 3;
    return map;
}();

void build_colour_tables()
{
    fill_table(AddTable, [](int half, int levels) { return std::min(2 * half, levels - 1); });
    // Of 32 levels, 18 gives 4. The floor of 1 leaves `difference` a level to take the low bit of
    // `b` from.
    fill_table(SubTable, [](int biased, int levels) { return std::max(2 * biased - levels, 1); });
    fill_table(SubHalfTable,
               [](int biased, int levels) { return std::max(biased - levels / 2, 0); });
}

ColourMath selected_colour_math()
{
    const bool half = GFX.Reg2131 & CGADSUB_HALF;
    if (GFX.Reg2131 & CGADSUB_SUBTRACT)
        return half ? ColourMath::SubHalf : ColourMath::Sub;
    return half ? ColourMath::AddHalf : ColourMath::Add;
}

ColourMath tile_colour_math(ColourMath math)
{
    if (GFX.Reg2130 & CGWSEL_SUB_SCREEN)
        return math;
    if (math == ColourMath::AddHalf)
        return ColourMath::FixedAddHalf;
    return math == ColourMath::SubHalf ? ColourMath::FixedSubHalf : math;
}

PixelMath untiled_pixel_math()
{
    const ColourMath math = selected_colour_math();
    return tile_colour_math(math) == math ? PIXEL_TILE_MATH : PIXEL_MATH;
}

} // namespace snes
