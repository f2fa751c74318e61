// The picture of the "lumo" renderer: RGBA4444 pixels, and the few things that are drawn into them.
// Everything is clipped to the picture. A text here is a row of glyph numbers, one for each byte.
#pragma once

#include "gfx/bitmap_font.h"

#include <cstdint>
#include <string_view>
#include <vector>

// A glyph and the gap beside and below it.
inline constexpr int LUMO_CELL_WIDTH = FONT_WIDTH + 1;
inline constexpr int LUMO_CELL_HEIGHT = FONT_HEIGHT + 1;

struct lumo_canvas {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels; // the picture, and below it one period of the background
    const uint8_t *font = bitmap_bin.data();
};

// Keeps the top four bits of each channel.
constexpr uint16_t argb32_to_rgba4444(uint32_t color)
{
    return (color >> 20 & 0xF) << 12 | (color >> 12 & 0xF) << 8 | (color & 0xF0) | color >> 28;
}

// Does nothing when the canvas has that size already.
void lumo_canvas_resize(lumo_canvas &canvas, int width, int height);

// Covers the picture with the grey checker and frames it in green.
void lumo_render_background(lumo_canvas &canvas);

// (x, y) is the top left corner of the first glyph.
void blit_line(lumo_canvas &canvas, int x, int y, std::string_view text, uint16_t color);

// A framed box in the middle, with the text's lines centred and cut to `columns`.
void lumo_render_messagebox(lumo_canvas &canvas, std::string_view message, int columns,
                            uint16_t color);

void lumo_blit_cursor(lumo_canvas &canvas, int x, int y);
