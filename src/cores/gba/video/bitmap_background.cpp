/*
 * Draws a span of a bitmap background into a line of 16-bit colours. The display mode picks the
 * pixel type, size and page; draw_bitmap then clips the span and paints it through a pen, along
 * one row or by a general walk.
 */
#include "cores/gba/video/backgrounds.h"
#include "cores/gba/video/texture_walk.h"

namespace gba {
namespace {

constexpr uint32_t BITMAP_BACKGROUND = 2;
constexpr uint32_t SECOND_PAGE_OFFSET = 0xA000;

struct direct_color_pen {
    void paint(uint16_t &out, uint32_t color) const { out = color; }
};

// A pixel of 16 bits is a colour; one of 8 bits is a palette index, of which 0 is transparent.
template <typename Pixel, typename Pen>
void paint(Pen pen, uint16_t &out, const uint8_t *page, uint32_t index)
{
    const Pixel pixel = load<Pixel>(page, index * sizeof(Pixel));
    if (sizeof(Pixel) == 2 || pixel != 0)
        pen.paint(out, pixel);
}

template <typename Pixel, uint32_t width, uint32_t height>
void draw_bitmap(const uint8_t *page, line_span span, uint16_t *line)
{
    const texture_walk walk = background_walk(BITMAP_BACKGROUND);
    // Neither path below checks coordinates, so columns outside the bitmap must go first; they
    // keep what the line holds.
    span = clip_to_texture(span, walk, width, height);
    const auto draw = [&](auto pen) {
        if (walk.x.step == ONE_TEXEL && walk.y.step == 0) {
            // Unscaled and unrotated, the span stays in one row and the index just counts up: at
            // width 240, row 2 and column 5 give 2 * 240 + 5 = 485.
            uint32_t index = walk.y.origin / ONE_TEXEL * width + walk.x.at(span.start) / ONE_TEXEL;
#pragma GCC unroll 4
            for (int32_t column = span.start; column < span.end; ++column)
                paint<Pixel>(pen, line[column], page, index++);
        } else {
            walk_texture(line, span, walk, [=](uint16_t &out, uint32_t x, uint32_t y) {
                paint<Pixel>(pen, out, page, y * width + x);
            });
        }
    };
    if constexpr (sizeof(Pixel) == 2)
        with_front_pen(direct_color_pen{}, line, draw);
    else
        with_front_pen(color_pen{line_colors}, line, draw);
}

} // namespace

void render_scanline_bitmap(line_span span, uint16_t *line)
{
    const uint8_t *page = vram + (io16(REG_DISPCNT) & DISPCNT_SECOND_PAGE ? SECOND_PAGE_OFFSET : 0);
    switch (display_mode()) {
    case 3: // too large for a second page
        return draw_bitmap<uint16_t, SCREEN_WIDTH, SCREEN_HEIGHT>(vram, span, line);
    case 4:
        return draw_bitmap<uint8_t, SCREEN_WIDTH, SCREEN_HEIGHT>(page, span, line);
    case 5:
        // 160 * 128 pixels of 2 bytes take 0xA000 bytes, exactly the distance between the pages.
        return draw_bitmap<uint16_t, 160, 128>(page, span, line);
    }
}

} // namespace gba
