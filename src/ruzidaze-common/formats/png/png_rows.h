// From one inflated row of a PNG image to pixels.
#pragma once

#include "ruzidaze-common/formats/png/png_format.h"

#include <span>

using png_palette = std::array<uint32_t, 256>;

unsigned png_bits_per_pixel(const png_ihdr &header);

// Undoes a filter in place. `above` is as long as the row. False for an unknown filter.
bool png_reverse_filter(uint8_t filter, std::span<uint8_t> row, const uint8_t *above, size_t bpp);

// Writes `count` 0xAARRGGBB pixels, `step` words apart. Of a 16-bit sample the high byte is used.
void png_row_to_pixels(const png_ihdr &header, const png_palette &palette, const uint8_t *row,
                       size_t count, uint32_t *pixels, size_t step);
