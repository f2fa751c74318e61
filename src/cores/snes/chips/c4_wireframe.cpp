// The C4's points and lines in three dimensions.
#include "cores/snes/chips/c4_window.h"
#include "cores/snes/chips/planar_tiles.h"
#include "cores/snes/system/bus.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <optional>

namespace snes::c4 {
namespace {

// 96 x 96 pixels of 2 bits, as 12 rows of 12 tiles.
constexpr uint32_t CANVAS = 0x6300;
constexpr int32_t CANVAS_SIDE = 96;
// Two planes over 8 rows. At 192 bytes to a row of tiles, the canvas fills 0x6300 to 0x6BFF, which
// takes in the tables that transform_lines keeps at 0x6600 and 0x6B00.
constexpr uint32_t CANVAS_TILE_BYTES = 16;
constexpr uint32_t CANVAS_ROW_BYTES = CANVAS_SIDE / 8 * CANVAS_TILE_BYTES;

struct Point3 {
    double x, y, z;
};

struct Point {
    int16_t x, y;
};

struct Turn {
    double sin, cos;
};

// Rotations about the x, y and z axes, and a scale.
struct View {
    std::array<Turn, 3> turns;
    int16_t scale;
};

// The three angles are bytes `stride` apart, with 128 steps to a turn.
View view_at(uint32_t angles, uint32_t stride, int16_t scale)
{
    constexpr double RADIANS_PER_STEP = 0.04908738515625;
    View view = {.scale = scale};
    for (unsigned axis = 0; axis < 3; ++axis) {
        // Negated, so a byte of 32 turns by minus a quarter: sine -1, cosine 0.
        const double angle = -get_byte(angles + axis * stride) * RADIANS_PER_STEP;
        view.turns[axis] = {std::sin(angle), std::cos(angle)};
    }
    return view;
}

Point3 rotated(const View &view, Point3 p)
{
    // About x first, then y, then z, and the order matters. The last z goes back to p.x, since x
    // has by then been turned about y.
    const auto &[about_x, about_y, about_z] = view.turns;
    const double y = about_x.cos * p.y - about_x.sin * p.z;
    const double z = about_x.cos * p.z + about_x.sin * p.y;
    const double x = z * about_y.sin + about_y.cos * p.x;
    return {x * about_z.cos - y * about_z.sin, x * about_z.sin + y * about_z.cos,
            z * about_y.cos - about_y.sin * p.x};
}

// With perspective.
Point C4TransfWireFrame(const View &view, Point3 point)
{
    constexpr double PIVOT_DEPTH = 149;
    // The model turns about a point 149 deep, and the divisor puts that depth back. Unturned, with
    // a scale of 144, x keeps its size at a z of 149 and halves at 298. A zero divisor gives an
    // infinity or NaN, which word_from_real still turns into a word.
    const Point3 p = rotated(view, {point.x, point.y, point.z - PIVOT_DEPTH});
    const double divisor = (p.z + PIVOT_DEPTH) * 144;
    return {word_from_real(p.x * view.scale / divisor * PIVOT_DEPTH),
            word_from_real(p.y * view.scale / divisor * PIVOT_DEPTH)};
}

// Without.
Point C4TransfWireFrame2(const View &view, Point3 point)
{
    // A scale of 256 keeps the size, and 128 halves it.
    const Point3 p = rotated(view, point);
    return {word_from_real(p.x * (view.scale / 256.0)), word_from_real(p.y * (view.scale / 256.0))};
}

// A line as steps of one pixel along its longer axis, with 8 fractional bits.
struct LineSteps {
    int16_t count; // never 0
    int16_t x, y;
};

LineSteps C4CalcWireFrame(Point from, Point to)
{
    // (0, 0) to (4, 2) has a length of 4, so 5 pixels with both ends counted, and steps of 256 and
    // 128. Equal ends return early, which avoids dividing by 0 and still leaves one pixel.
    const int32_t dx = word(to.x - from.x), dy = word(to.y - from.y);
    const int32_t length = std::max(std::abs(dx), std::abs(dy));
    if (length == 0)
        return {1, 0, 0};
    return {word(length + 1), word(dx * 256 / length), word(dy * 256 / length)};
}

// `stride` separates the coordinates: 3 for registers, 4 for the list in transform_lines.
Point3 point_in_window(uint32_t address, uint32_t stride)
{
    return {double(get_word(address)), double(get_word(address + stride)),
            double(get_word(address + 2 * stride))};
}

void plot(int32_t x, int32_t y, uint8_t color)
{
    // Row 0 and column 0 are never drawn. Dropping negative values here also keeps the address
    // below from falling before the canvas.
    if (x < 1 || x >= CANVAS_SIDE || y < 1 || y >= CANVAS_SIDE)
        return;
    const uint32_t row =
        CANVAS + x / 8 * CANVAS_TILE_BYTES + y / 8 * CANVAS_ROW_BYTES + y % 8 * PLANAR_ROW_BYTES;
    // Both planes are rewritten, so colour 0 erases. Colour bits above the lowest two are ignored.
    for (unsigned plane = 0; plane < 2; ++plane)
        set_byte(row + plane, (get_byte(row + plane) & ~column_bit(x)) |
                                  (color >> plane & 1 ? column_bit(x) : 0));
}

void draw_line(Point from, Point to, uint8_t color)
{
    const LineSteps steps = C4CalcWireFrame(from, to);
    // The shift rounds down: a step of 128 first moves at i = 2, but one of -128 already at i = 1.
    for (int32_t i = 0; i < steps.count; ++i)
        plot(from.x + (i * steps.x >> 8), from.y + (i * steps.y >> 8), color);
}

// A model's point is three big-endian words in the cartridge.
std::optional<Point> point_on_canvas(const View &view, uint32_t address)
{
    const uint8_t *bytes = MvxGetMemPointer(address);
    if (!bytes)
        return std::nullopt;
    const auto coordinate = [&](unsigned axis) -> double {
        return word(load_be16(bytes + 2 * axis));
    };
    const Point p = C4TransfWireFrame2(view, {coordinate(0), coordinate(1), coordinate(2)});
    return Point{word(p.x + CANVAS_SIDE / 2), word(p.y + CANVAS_SIDE / 2)};
}

} // namespace

void transform_point()
{
    // The words at 0x7F81, 0x7F84 and 0x7F87 go in, and the results go to 0x7F80 and 0x7F83. These
    // overlap, so the point is worked out before anything is written.
    const Point p = C4TransfWireFrame2(view_at(reg(3), 1, get_word(reg(5) + 1)),
                                       point_in_window(reg(0) + 1, 3));
    set_word(reg(0), p.x);
    set_word(reg(1), p.y);
}

// Projects a list of points in place, then works out the steps of the lines between them.
void transform_lines()
{
    constexpr uint32_t POINTS = 0x6001, POINT_BYTES = 16, COORDINATE_BYTES = 4;
    constexpr uint32_t LINE_COUNT = 0x6B00, LINES = 0x6B02, STEPS = 0x6600, STEPS_BYTES = 8;
    constexpr Point SCREEN_CENTRE = {0x80, 0x50};
    constexpr LineSteps DEFAULT_STEPS = {0x17, 0x60, 0x40};

    const View view = view_at(reg(1), 3, get_byte(reg(4)));
    const uint32_t point_count =
        std::min<uint32_t>(get_unsigned(reg(0)), CHIP_WINDOW_SIZE / POINT_BYTES);
    for (uint32_t address = POINTS; address < POINTS + point_count * POINT_BYTES;
         address += POINT_BYTES) {
        const Point p = C4TransfWireFrame(view, point_in_window(address, COORDINATE_BYTES));
        // Only x and y are replaced; z stays. The lines below read these projected values, so this
        // loop has to come first.
        set_word(address, p.x + SCREEN_CENTRE.x);
        set_word(address + COORDINATE_BYTES, p.y + SCREEN_CENTRE.y);
    }

    const auto end_of_line = [](uint32_t number_address) -> Point {
        const uint32_t address = POINTS + get_byte(number_address) * POINT_BYTES;
        return {get_word(address), get_word(address + COORDINATE_BYTES)};
    };
    const auto set_steps = [](uint32_t line, LineSteps steps) {
        set_word(STEPS + line * STEPS_BYTES, steps.count);
        set_word(STEPS + line * STEPS_BYTES + 2, steps.x);
        // At 5, not 4: bytes 4 and 7 of an entry are left alone.
        set_word(STEPS + line * STEPS_BYTES + 5, steps.y);
    };
    set_steps(0, DEFAULT_STEPS);
    set_steps(1, DEFAULT_STEPS);
    const uint32_t line_count =
        std::min<uint32_t>(get_unsigned(LINE_COUNT), CHIP_WINDOW_SIZE / STEPS_BYTES);
    for (uint32_t line = 0; line < line_count; ++line)
        set_steps(line, C4CalcWireFrame(end_of_line(LINES + 2 * line),
                                        end_of_line(LINES + 2 * line + 1)));
}

// A model's line is the big-endian addresses of its two points, and a colour.
void draw_wireframe()
{
    constexpr uint32_t LINE_COUNT = 0x6295, LINE_BYTES = 5;
    constexpr uint16_t WHERE_THE_LAST_ENDED = 0xFFFF;

    const uint8_t *line = MvxGetMemPointer(get_24(reg(0)));
    const uint32_t bank = get_24(reg(0)) & 0xFF0000;
    const View view = view_at(reg(2), 1, get_byte(reg(5) + 1));
    std::optional<Point> last;
    for (uint32_t left = line ? get_byte(LINE_COUNT) : 0; left > 0; --left, line += LINE_BYTES) {
        const uint16_t start = load_be16(line), end = load_be16(line + 2);
        if (start == WHERE_THE_LAST_ENDED && end == WHERE_THE_LAST_ENDED)
            continue;
        // Copied before `last` is replaced by this line's own end.
        const std::optional<Point> from =
            start == WHERE_THE_LAST_ENDED ? last : point_on_canvas(view, bank | start);
        // An end without a pointer empties `last`, so a following line that starts from it is
        // skipped too.
        last = point_on_canvas(view, bank | end);
        if (from && last)
            draw_line(*from, *last, line[4]);
    }
}

void clear_and_draw_wireframe()
{
    // draw_wireframe leaves earlier pixels in place, so the clearing has to come first.
    clear_bytes(CANVAS, CANVAS_SIDE / 8 * CANVAS_ROW_BYTES);
    draw_wireframe();
}

} // namespace snes::c4
