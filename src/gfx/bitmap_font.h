// The built-in font: 256 glyphs of 5 by 10 pixels in the Western (Windows-1252) layout, shared by
// the on-screen text and the menu. The baseline lies under row 7; descenders take rows 8 and 9.
#pragma once

#include <array>
#include <cstdint>

inline constexpr unsigned FONT_WIDTH = 5;
inline constexpr unsigned FONT_HEIGHT = 10;
inline constexpr unsigned FONT_BASELINE = 8;
inline constexpr unsigned FONT_WIDTH_STRIDE = FONT_WIDTH + 1;
inline constexpr unsigned FONT_GLYPHS = 256;
inline constexpr unsigned FONT_GLYPH_BYTES = (FONT_WIDTH * FONT_HEIGHT + 7) / 8;

// A glyph's pixels row by row, least significant bit first.
extern const std::array<uint8_t, FONT_GLYPHS * FONT_GLYPH_BYTES> bitmap_bin;

// Row `y` of a glyph in `font`, a table laid out like `bitmap_bin`: bit 0 is its left pixel.
constexpr unsigned bitmap_font_row(const uint8_t *font, uint8_t code, unsigned y)
{
    const unsigned bit = y * FONT_WIDTH;
    const uint8_t *bytes = &font[code * FONT_GLYPH_BYTES + bit / 8];
    return (bytes[0] | bytes[1] << 8) >> (bit % 8) & ((1 << FONT_WIDTH) - 1);
}

constexpr bool bitmap_font_pixel(const uint8_t *font, uint8_t code, unsigned x, unsigned y)
{
    return bitmap_font_row(font, code, y) >> x & 1;
}
