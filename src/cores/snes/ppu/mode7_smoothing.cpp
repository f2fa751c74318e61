// Mode 7 with blended pixels: bilinear while the plane is magnified or only a little reduced, and
// the mean of four points within the screen pixel beyond that.

#include "cores/snes/ppu/mode7_plane.h"

#include <cstdlib>

namespace snes {
namespace {

constexpr int32_t LARGEST_BILINEAR_STEP = 459;

constexpr int WEIGHT_BITS = 5;
constexpr uint32_t WHOLE_WEIGHT = 1 << WEIGHT_BITS;

// A colour with its green moved to the upper half has room above each component for a weight.
constexpr uint32_t GREEN = 0x07E0;
constexpr uint32_t RED_AND_BLUE = 0xF81F;

constexpr uint32_t spread(uint32_t colour)
{
    return (colour & GREEN) << 16 | (colour & RED_AND_BLUE);
}

constexpr uint16_t gather(uint32_t spread_colour)
{
    return (spread_colour >> 16 & GREEN) | (spread_colour & RED_AND_BLUE);
}

bool averages_four_points(PlaneSteps steps)
{
    return PPU.Mode7Repeat == OUTSIDE_REPEATS &&
           (std::abs(steps.across.x) > LARGEST_BILINEAR_STEP ||
            std::abs(steps.across.y) > LARGEST_BILINEAR_STEP);
}

uint16_t four_point_average(const Plane &plane, PlanePoint at, PlaneSteps steps)
{
    const PlanePoint across = steps.across.halved();
    const PlanePoint down = steps.down.halved();
    uint32_t total = 0;
    for (const PlanePoint point : {at, at + across, at + down, at + across + down})
        total += spread(plane.colour(point));
    return gather(total / 4);
}

uint32_t weight_of(int32_t coordinate)
{
    return coordinate >> (PLANE_FRACTION_BITS - WEIGHT_BITS) & (WHOLE_WEIGHT - 1);
}

uint16_t bilinear_blend(const Plane &plane, PlanePoint at)
{
    const uint32_t fx = weight_of(at.x);
    const uint32_t fy = weight_of(at.y);
    const uint32_t both = fx * fy / WHOLE_WEIGHT;
    // Corners are numbered with bit 0 for the horizontal neighbour and bit 1 for the vertical one.
    const std::array weights = {WHOLE_WEIGHT - fx - fy + both, fx - both, fy - both, both};

    // A flip looks for the neighbour on the other side. On a repeating plane the weights go with
    // it; on a bounded one they stay, and the horizontal flip decides for both directions.
    const bool repeats = PPU.Mode7Repeat == OUTSIDE_REPEATS;
    const bool flip_x = PPU.Mode7HFlip;
    const bool flip_y = repeats ? PPU.Mode7VFlip : flip_x;
    const PlanePoint neighbour = PlanePoint{flip_x ? -1 : 1, flip_y ? -1 : 1} * PLANE_PIXEL;
    const int swapped = repeats ? flip_x | flip_y << 1 : 0;

    uint32_t total = 0;
    for (int corner = 0; corner < 4; corner++) {
        const PlanePoint point =
            at + PlanePoint{neighbour.x * (corner & 1), neighbour.y * (corner >> 1)};
        total += spread(plane.colour(point)) * weights[corner ^ swapped];
    }
    return gather(total / WHOLE_WEIGHT);
}

} // namespace

PlanePoint smoothing_setback(PlaneSteps steps)
{
    if (!averages_four_points(steps))
        return {};
    return steps.across.halved().halved() + steps.down.halved().halved();
}

uint16_t smoothed_colour(const Plane &plane, PlanePoint at, PlaneSteps steps)
{
    return averages_four_points(steps) ? four_point_average(plane, at, steps)
                                       : bilinear_blend(plane, at);
}

} // namespace snes
