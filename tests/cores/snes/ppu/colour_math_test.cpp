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
    EXPECT_EQ(difference(0x0000, 0x0000), 0x0821u);
    EXPECT_EQ(difference(0x0800, 0x0000), 0x1021u);
}

} // namespace
} // namespace snes
