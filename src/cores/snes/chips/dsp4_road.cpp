// The DSP-4's roads. The game sends track points from near to far, and each is answered with one
// segment for every screen line by which the road has risen since the last.
#include "cores/snes/chips/dsp4.h"

#include <utility>

namespace snes::dsp4 {
namespace {

constexpr int16_t EMPTY_STEP = word(0x8001);
constexpr int32_t TABLE_ENTRY_BYTES = 4; // of the game's HDMA table, filled backwards

// The part of the screen that is still open: a point behind a hill or above the top adds nothing.
struct Skyline {
    int16_t raster; // the highest line reached
    int16_t top;

    int16_t lines_gained(int16_t from, int16_t to)
    {
        if (to >= raster)
            return 0;
        raster = to;
        return to < top ? 0 : word(std::abs(to - from));
    }
};

// The change for each of `lines`, with 8 fractional bits.
int16_t slope(int32_t change, int32_t lines)
{
    return word(change * 256 / lines);
}

int32_t advance(int32_t lines, int32_t per_line)
{
    return lines * per_line >> 8;
}

// How a command takes its points: each begins with a step word, which may end the command instead.
struct PointFormat {
    uint32_t bytes;
    Stage project;
    bool acknowledges_end = false;
};

PointFormat points;

void take_step_word();

void take_point()
{
    if (parameter(0) != EMPTY_STEP)
        points.project();
    continue_with(take_step_word, 2);
}

void take_step_word()
{
    if (parameter(0) != END_OF_COMMAND)
        continue_with(take_point, points.bytes, 2);
    else if (points.acknowledges_end)
        DSP4.put_words(0);
}

void await_points(PointFormat format)
{
    points = format;
    continue_with(take_step_word, 2);
}

// ---- One road

struct {
    Skyline skyline;
    int16_t far_plane; // the distance of the first point; 0 once that has been projected
    int16_t focal_x, focal_y;
    int16_t pitch_x, pitch_y;
    int16_t last_x, last_y; // the previous point on the screen
    int16_t scroll_x, scroll_y;
    int16_t table_pointer;
} road;

// The height at each visible point of the last single road, which a turn-off follows.
std::array<int16_t, 64> road_heights;
unsigned height_index;

// The vertical scroll for each line, from a curve fitted to the height.
int16_t curve_at(int16_t height)
{
    const double square = height * height;
    return word_from_real(height < -15
                              ? square * -0.000657035759 - height * 1.07629051 - 65.69315963
                              : square * -0.20533553 - height * 1.08330005 - 69.61094639);
}

void begin_road()
{
    road.focal_y = parameter(1);
    road.skyline = {parameter(2), parameter(3)};
    road.last_x = parameter(7);
    road.table_pointer = parameter(9);
    road.scroll_y = word(parameter(4) - parameter(5));
    road.scroll_x = word(parameter(7) + parameter(8));
}

void begin_pitched_road()
{
    begin_road();
    road.focal_x = parameter(7);
    road.pitch_y = parameter(12);
    road.pitch_x = parameter(14);
    road.far_plane = parameter(15);
}

// Answers the number of lines up to a point, and their segments. False if there are none.
bool send_segments(int16_t x, int16_t y)
{
    const int16_t lines = road.skyline.lines_gained(road.last_y, y);
    DSP4.put_words(lines);
    if (lines < 1)
        return false;

    const int16_t dx = slope(x - road.last_x, lines);
    const int16_t dy = curve_at(road.focal_y);
    for (int32_t k = 0; k < lines; ++k)
        DSP4.put_words(road.table_pointer - TABLE_ENTRY_BYTES * k, road.scroll_y + advance(k, dy),
                       road.scroll_x + advance(k, dx));
    road.table_pointer -= TABLE_ENTRY_BYTES * lines;
    road.scroll_y += advance(lines, dy);
    road.scroll_x += advance(lines, dx);
    road.last_x = x;
    road.last_y = y;
    return true;
}

// (distance, change of vertical pitch, change of horizontal pitch). The first point has the
// distance of the set-up instead.
template <bool alone> void project_road_point()
{
    // Which player's horizon a road belongs to, by its turn.
    constexpr unsigned SLOT_OF_TURN[TRACK_SLOTS] = {2, 3, 1, 0};

    int16_t plane = parameter(0);
    if (road.far_plane != 0) {
        if (alone)
            road.focal_x += plane;
        plane = std::exchange(road.far_plane, 0);
        road.last_x = road.focal_x;
        road.last_y = road.focal_y;
    }

    const int16_t x = project(road.focal_x, plane);
    const int16_t y = project(road.focal_y, plane);
    DSP4.put_words(road.focal_x, x, road.focal_y, y);
    if (send_segments(x, y)) {
        if (alone) {
            horizons[1] = {plane, word(y - 1)};
            if (height_index < road_heights.size())
                road_heights[height_index++] = road.focal_y;
        } else {
            horizons[SLOT_OF_TURN[track_slot]] = {plane, y};
        }
    }

    road.pitch_y += parameter(1) >> 8;
    road.pitch_x += parameter(2) >> 8;
    road.focal_y += road.pitch_y;
    road.focal_x += road.pitch_x;
}

// (distance, screen y, -, screen x, -, -)
void project_turn_off_point()
{
    road.focal_y = height_index < road_heights.size() ? road_heights[height_index] : 0;
    DSP4.put_words(parameter(3), parameter(1));
    if (send_segments(parameter(3), parameter(1)) && height_index < road_heights.size())
        ++height_index;
}

// ---- Two paths

struct Edge {
    int16_t clip_left, clip_right;
    int16_t position;

    uint8_t clipped(int32_t x) const
    {
        return std::min<int32_t>(std::max<int32_t>(x, clip_left), clip_right);
    }
};

struct Path {
    std::array<Edge, 2> edges;
    Skyline skyline;
    int16_t table_pointer;
    int16_t x, y, plane; // the previous point
};

std::array<Path, 2> paths;

// The distance from a path's centre to its left (0) or right edge.
int16_t edge_offset(unsigned side)
{
    return parameter(5 + side);
}

void start_path(Path &path, int16_t x, int16_t y)
{
    path.x = x;
    path.y = y;
    path.plane = view_plane;
    for (Edge &edge : path.edges)
        edge.position -= x;
}

void extend_path(Path &path, int16_t plane, int16_t x, int16_t y)
{
    const int16_t lines = path.skyline.lines_gained(path.y, y);
    DSP4.put_words(lines);
    if (lines < 1)
        return;

    int16_t starts[2], slopes[2];
    for (unsigned side = 0; side < 2; ++side) {
        const int16_t near = project(edge_offset(side), path.plane);
        starts[side] = word(path.edges[side].position + near);
        slopes[side] =
            slope(word(path.x + project(edge_offset(side), plane)) - word(x + near), lines);
    }
    for (int32_t line = 1; line <= lines; ++line) {
        DSP4.put_words(path.table_pointer);
        path.table_pointer -= TABLE_ENTRY_BYTES;
        for (unsigned side = 0; side < 2; ++side)
            DSP4.put_byte(path.edges[side].clipped(starts[side] + advance(line, slopes[side])));
    }

    for (Edge &edge : path.edges)
        edge.position += advance(lines, slope(path.x - x, lines));
    path.x = x;
    path.y = y;
    path.plane = plane;
}

// (distance, x and y of each path, offsets of the left and right edge, -, -)
void project_path_points()
{
    const int16_t plane = parameter(0);
    for (unsigned i = 0; i < paths.size(); ++i) {
        if (plane == view_plane)
            start_path(paths[i], parameter(1 + 2 * i), parameter(2 + 2 * i));
        else
            extend_path(paths[i], plane, parameter(1 + 2 * i), parameter(2 + 2 * i));
    }
    if (plane == view_plane)
        for (unsigned side = 0; side < 2; ++side)
            DSP4.put_byte(
                paths[0].edges[side].clipped(paths[0].edges[side].position + edge_offset(side)));
}

} // namespace

void DSP4_Op01()
{
    begin_pitched_road();
    track_slot = 0;
    height_index = 0;
    await_points({8, project_road_point<true>});
}

void DSP4_Op0D()
{
    begin_pitched_road();
    track_slot = (track_slot + 1) % TRACK_SLOTS;
    await_points({8, project_road_point<false>});
}

void DSP4_Op07()
{
    begin_road();
    road.last_y = road.focal_y;
    height_index = 0;
    await_points({12, project_turn_off_point});
}

// The parameters come in groups of four: a word for each edge of each path.
void DSP4_Op08()
{
    for (unsigned i = 0; i < paths.size(); ++i) {
        const unsigned left = 2 * i;
        for (unsigned side = 0; side < 2; ++side)
            paths[i].edges[side] = {parameter(4 + left + side), parameter(left + side),
                                    parameter(16 + left + side)};
        paths[i].table_pointer = parameter(20 + left);
        paths[i].skyline = {parameter(24 + left), parameter(28 + left)};
    }
    await_points({.bytes = 18, .project = project_path_points, .acknowledges_end = true});
}

} // namespace snes::dsp4
