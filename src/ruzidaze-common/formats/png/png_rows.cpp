/*
 * Turns a filtered PNG row into 32-bit pixels in two steps: png_reverse_filter restores the bytes
 * in place, then png_row_to_pixels unpacks the samples and builds the colour words. Nothing is
 * kept between calls, so the caller holds on to the previous row and must unfilter a row before
 * converting it.
 */
#include "ruzidaze-common/formats/png/png_rows.h"

#include <algorithm>

namespace {

constexpr uint32_t OPAQUE = 0xFF;

unsigned channel_count(png_ihdr_color_type type)
{
    switch (type) {
    case PNG_IHDR_COLOR_GRAY_ALPHA:
        return 2;
    case PNG_IHDR_COLOR_RGB:
        return 3;
    case PNG_IHDR_COLOR_RGBA:
        return 4;
    default:
        return 1;
    }
}

// Must run from left to right, since a prediction reads bytes of this row that are already
// restored. The sum wraps at 256, as the filters are defined.
template <png_line_filter filter>
void reverse_filter(std::span<uint8_t> row, const uint8_t *above, size_t bpp)
{
    for (size_t i = 0; i < row.size(); i++)
        row[i] += png_predict<filter>(row.data(), above, i, bpp);
}

constexpr uint32_t argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// Sample `index` of a row, most significant bits first, cut to its first 8 bits.
unsigned packed_sample(const uint8_t *row, size_t index, unsigned depth)
{
    // 16-bit samples are stored high byte first, so the first byte is the one wanted.
    if (depth >= 8)
        return row[index * (depth / 8)];
    const size_t bit = index * depth;
    // At depth 2, sample 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4 and masked
    // with 3.
    return row[bit / 8] >> (8 - depth - bit % 8) & ((1u << depth) - 1);
}

} // namespace

unsigned png_bits_per_pixel(const png_ihdr &header)
{
    return header.depth * channel_count(header.color_type);
}

bool png_reverse_filter(uint8_t filter, std::span<uint8_t> row, const uint8_t *above, size_t bpp)
{
    // The filter byte is the index, so the order must be that of png_line_filter.
    static constexpr std::array by_filter = {
        reverse_filter<PNG_FILTER_NONE>,  reverse_filter<PNG_FILTER_SUB>,
        reverse_filter<PNG_FILTER_UP>,    reverse_filter<PNG_FILTER_AVERAGE>,
        reverse_filter<PNG_FILTER_PAETH>,
    };
    if (filter >= by_filter.size())
        return false;
    by_filter[filter](row, above, bpp);
    return true;
}

void png_row_to_pixels(const png_ihdr &header, const png_palette &palette, const uint8_t *row,
                       size_t count, uint32_t *pixels, size_t step)
{
    const unsigned depth = header.depth;
    const auto fill = [=](auto pixel_at) {
        for (size_t x = 0; x < count; x++)
            pixels[x * step] = pixel_at(x);
    };
    // Pixels of several channels have whole bytes for each.
    const auto channel = [row, size = depth / 8, pitch = png_bits_per_pixel(header) / 8](
                             size_t x, size_t index) { return row[x * pitch + index * size]; };

    switch (header.color_type) {
    case PNG_IHDR_COLOR_GRAY:
        // Spreads the samples over 0 to 255: depth 2 gives 255 / 3 = 85, so 3 becomes 255. From
        // depth 8 on the scale is 1.
        return fill([=, scale = 0xFF / ((1u << std::min(depth, 8u)) - 1)](size_t x) {
            const unsigned gray = packed_sample(row, x, depth) * scale;
            return argb(OPAQUE, gray, gray, gray);
        });
    case PNG_IHDR_COLOR_PLT:
        // An index has at most 8 bits, so it stays within the 256 entries.
        return fill([&](size_t x) { return palette[packed_sample(row, x, depth)]; });
    case PNG_IHDR_COLOR_GRAY_ALPHA:
        return fill([=](size_t x) {
            return argb(channel(x, 1), channel(x, 0), channel(x, 0), channel(x, 0));
        });
    case PNG_IHDR_COLOR_RGB:
        return fill(
            [=](size_t x) { return argb(OPAQUE, channel(x, 0), channel(x, 1), channel(x, 2)); });
    case PNG_IHDR_COLOR_RGBA:
        return fill([=](size_t x) {
            return argb(channel(x, 3), channel(x, 0), channel(x, 1), channel(x, 2));
        });
    }
}
