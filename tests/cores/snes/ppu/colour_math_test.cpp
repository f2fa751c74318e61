/*
 * Checks the packed colour operations in two steps: the single-pixel ones against the reference
 * blend, then the two-pixel ones against the single-pixel ones, so the second test proves little
 * while the first fails. Both use default-seeded generators, so a failure comes back with the same
 * colours on every run.
 */
#include "cores/snes/ppu/colour_math.h"
#include "reference_picture.h"

#include <gtest/gtest.h>
#include <random>

namespace snes {
namespace {

TEST(ColourMath, PackedOperationsEqualThoseOnComponents)
{
    build_colour_tables();
    std::mt19937 random;
    for (int round = 0; round < 200000; round++) {
        const uint16_t a = random(), b = random();
        ASSERT_EQ(sum(a, b), reference_blend(Blend::Sum, a, b));
        ASSERT_EQ(half_sum(a, b), reference_blend(Blend::HalfSum, a, b));
        ASSERT_EQ(difference(a, b), reference_blend(Blend::Difference, a, b));
        ASSERT_EQ(half_difference(a, b), reference_blend(Blend::HalfDifference, a, b));
    }
    // Equal components leave 1, not 0: each field of 0x0821 holds just its lowest bit. Likewise
    // red 1 less 0 gives 2.
    EXPECT_EQ(difference(0x0000, 0x0000), 0x0821u);
    EXPECT_EQ(difference(0x0800, 0x0000), 0x1021u);
}

// Both pixels of a word at once, whole and halved.
TEST(ColourMath, PairsAddAsTheirPixelsDo)
{
    build_colour_tables();
    std::mt19937 random;
    // Components at their limits, and any colours at all.
    const auto colour = [&] {
        constexpr uint16_t EDGES[] = {0x0000, 0xFFFF, 0x8410, 0x7BEF, 0x07E0, 0xF81F, 0x0821};
        return random() % 4 ? static_cast<uint16_t>(random()) : EDGES[random() % std::size(EDGES)];
    };
    for (int round = 0; round < 200000; round++) {
        const uint16_t a[2] = {colour(), colour()}, b[2] = {colour(), colour()};
        const uint32_t pair = sum_pairs(a[0] | a[1] << 16, b[0] | b[1] << 16);
        // The first pixel lies in the low half; a carry out of its red, as in 0xFFFF + 0xFFFF,
        // must not reach the second pixel's blue.
        ASSERT_EQ(pair & 0xFFFF, sum(a[0], b[0])) << std::hex << a[0] << " + " << b[0];
        ASSERT_EQ(pair >> 16, sum(a[1], b[1])) << std::hex << a[1] << " + " << b[1];
        const uint32_t halves = half_sum_pairs(a[0] | a[1] << 16, b[0] | b[1] << 16);
        ASSERT_EQ(halves & 0xFFFF, half_sum(a[0], b[0])) << std::hex << a[0] << " + " << b[0];
        ASSERT_EQ(halves >> 16, half_sum(a[1], b[1])) << std::hex << a[1] << " + " << b[1];
    }
}

} // namespace
} // namespace snes
