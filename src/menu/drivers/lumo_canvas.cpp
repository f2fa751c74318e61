/*
 * Draws into a 16-bit pixel buffer in memory. Rectangles and glyphs are cut to the picture before
 * a pixel is written, so callers may pass positions partly or wholly outside it. Nothing shows
 * until a resize has given the canvas a size; this also stores a few checker rows below the
 * picture, from which the background is copied in strips.
 */
#include "menu/drivers/lumo_canvas.h"

#include "menu/menu_animation.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <bit>

namespace {

// Squares of 2 by 2 pixels in two colours.
struct checker {
    uint16_t dark, light;
};
constexpr int CHECKER_SQUARE = 2;
constexpr int CHECKER_PERIOD = 2 * CHECKER_SQUARE;
constexpr checker GREY = {0x222C, 0x444C};
constexpr checker GREEN = {0x242C, 0x484C};
constexpr checker WHITE = {0xFFFF, 0xFFFF};

constexpr int FRAME_THICKNESS = 5;
constexpr int SCREEN_FRAME_INSET = 5;
constexpr int BOX_PADDING = 8; // from its edge to its text
constexpr int CURSOR_ARM = 5;

struct rect {
    int x, y, width, height;
};

// Bit 1 of x ^ y picks the colour: with y = 0, x = 1 gives dark and x = 2 light. As x counts from
// the picture's edge and not from `left`, neighbouring areas join without a seam.
void fill_row(uint16_t *row, int y, int left, int right, checker colors)
{
    for (int x = left; x < right; x++)
        row[x] = (x ^ y) & CHECKER_SQUARE ? colors.light : colors.dark;
}

void lumo_fill_rect(lumo_canvas &canvas, rect area, checker colors)
{
    const int left = std::max(area.x, 0);
    const int right = std::min(area.x + area.width, canvas.width);
    const int bottom = std::min(area.y + area.height, canvas.height);
    for (int y = std::max(area.y, 0); y < bottom; y++)
        fill_row(canvas.pixels.data() + y * canvas.width, y, left, right, colors);
}

// Along the inside of `area`.
void draw_frame(lumo_canvas &canvas, rect area)
{
    const auto [x, y, width, height] = area;
    lumo_fill_rect(canvas, {x, y, width, FRAME_THICKNESS}, GREEN);
    lumo_fill_rect(canvas, {x, y + height - FRAME_THICKNESS, width, FRAME_THICKNESS}, GREEN);
    lumo_fill_rect(canvas, {x, y, FRAME_THICKNESS, height}, GREEN);
    lumo_fill_rect(canvas, {x + width - FRAME_THICKNESS, y, FRAME_THICKNESS, height}, GREEN);
}

// A bit for each column of a glyph at `x` that lies inside the picture.
unsigned visible_columns(const lumo_canvas &canvas, int x)
{
    // For x = -2 `first` is 2; with an `end` of 5 the mask is 32 - 4 = 28, bits 2 to 4. Beyond
    // either side both bounds meet and the mask is 0.
    const int first = std::clamp<int>(-x, 0, FONT_WIDTH);
    const int end = std::clamp<int>(canvas.width - x, first, FONT_WIDTH);
    return (1u << end) - (1u << first);
}

void blit_glyph(lumo_canvas &canvas, int x, int y, uint8_t code, uint16_t color)
{
    const unsigned visible = visible_columns(canvas, x);
    const int end = std::min<int>(FONT_HEIGHT, canvas.height - y);
    for (int row = std::max(-y, 0); row < end; row++) {
        uint16_t *pixels = canvas.pixels.data() + (y + row) * canvas.width;
        // Bit 0 is the leftmost column. Each step writes the lowest set bit and clears it; unset
        // bits leave the background alone.
        for (unsigned set = bitmap_font_row(canvas.font, code, row) & visible; set; set &= set - 1)
            pixels[x + std::countr_zero(set)] = color;
    }
}

} // namespace

void lumo_canvas_resize(lumo_canvas &canvas, int width, int height)
{
    if (width == canvas.width && height == canvas.height)
        return;
    canvas.width = width;
    canvas.height = height;
    // The old picture is lost. The pattern rows depend on the width, so they are made again too.
    canvas.pixels.assign(width * (height + CHECKER_PERIOD), 0);
    for (int y = 0; y < CHECKER_PERIOD; y++)
        fill_row(canvas.pixels.data() + (height + y) * width, y, 0, width, GREY);
}

void lumo_render_background(lumo_canvas &canvas)
{
    uint16_t *picture = canvas.pixels.data();
    const uint16_t *pattern = picture + canvas.height * canvas.width;
    // Strips start at multiples of the period, which keeps the checker in step with fill_row(). A
    // height of 10 copies 4, 4 and 2 rows.
    for (int y = 0; y < canvas.height; y += CHECKER_PERIOD) {
        const int rows = std::min(CHECKER_PERIOD, canvas.height - y);
        std::copy_n(pattern, rows * canvas.width, picture + y * canvas.width);
    }
    constexpr int INSET = SCREEN_FRAME_INSET;
    draw_frame(canvas, {INSET, INSET, canvas.width - 2 * INSET, canvas.height - 2 * INSET});
}

void blit_line(lumo_canvas &canvas, int x, int y, std::string_view text, uint16_t color)
{
    // A plain char above 127 could be negative; uint8_t gives a glyph number from 0 to 255.
    for (const uint8_t code : text) {
        blit_glyph(canvas, x, y, code, color);
        x += LUMO_CELL_WIDTH;
    }
}

void lumo_render_messagebox(lumo_canvas &canvas, std::string_view message, int columns,
                            uint16_t color)
{
    string_list lines = string_split(message, "\n");
    if (lines.empty())
        return;
    int longest = 0;
    // The cut text is stored back: the box must be measured before anything is drawn, and the
    // second loop has to draw the same lines.
    for (string_list_elem &line : lines) {
        line.data = menu_animation_ticker(line.data, columns, 0, false);
        longest = std::max<int>(longest, line.data.size());
    }

    const int width =
        longest * LUMO_CELL_WIDTH - 1 + 2 * BOX_PADDING; // no gap after the last glyph
    const int height = lines.size() * LUMO_CELL_HEIGHT + 2 * BOX_PADDING;
    const rect box = {(canvas.width - width) / 2, (canvas.height - height) / 2, width, height};
    lumo_fill_rect(canvas, box, GREY);
    draw_frame(canvas, box);

    int y = box.y + BOX_PADDING;
    for (const string_list_elem &line : lines) {
        // No line exceeds `longest`, so the unsigned difference cannot wrap. A line of 7 glyphs
        // under a longest of 10 moves right by one and a half cells.
        const int indent = (longest - line.data.size()) * LUMO_CELL_WIDTH / 2;
        blit_line(canvas, box.x + BOX_PADDING + indent, y, line.data, color);
        y += LUMO_CELL_HEIGHT;
    }
}

void lumo_blit_cursor(lumo_canvas &canvas, int x, int y)
{
    constexpr int SPAN = 2 * CURSOR_ARM + 1;
    lumo_fill_rect(canvas, {x, y - CURSOR_ARM, 1, SPAN}, WHITE);
    lumo_fill_rect(canvas, {x - CURSOR_ARM, y, SPAN, 1}, WHITE);
}
