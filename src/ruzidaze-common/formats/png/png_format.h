// What the PNG decoder and encoder share: the file's constants and the row filters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

constexpr std::array<uint8_t, 8> png_magic = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A chunk is its length, its type, the data, and a CRC-32 of type and data.
constexpr size_t PNG_CHUNK_TYPE_OFFSET = 4;
constexpr size_t PNG_CHUNK_TYPE_SIZE = 4;
constexpr size_t PNG_CHUNK_DATA_OFFSET = 8;
constexpr size_t PNG_CHUNK_OVERHEAD = 12;
constexpr size_t PNG_IHDR_SIZE = 13;

enum png_ihdr_color_type : uint8_t {
    PNG_IHDR_COLOR_GRAY = 0,
    PNG_IHDR_COLOR_RGB = 2,
    PNG_IHDR_COLOR_PLT = 3,
    PNG_IHDR_COLOR_GRAY_ALPHA = 4,
    PNG_IHDR_COLOR_RGBA = 6,
};

struct png_ihdr {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 0;
    png_ihdr_color_type color_type = PNG_IHDR_COLOR_GRAY;
    uint8_t compression = 0;
    uint8_t filter = 0;
    uint8_t interlace = 0;
};

enum png_line_filter : uint8_t {
    PNG_FILTER_NONE,
    PNG_FILTER_SUB,
    PNG_FILTER_UP,
    PNG_FILTER_AVERAGE,
    PNG_FILTER_PAETH,
    PNG_FILTER_COUNT,
};

inline int png_paeth(int left, int above, int above_left)
{
    const int to_left = std::abs(above - above_left);
    const int to_above = std::abs(left - above_left);
    const int to_above_left = std::abs(left + above - 2 * above_left);
    if (to_left <= to_above && to_left <= to_above_left)
        return left;
    return to_above <= to_above_left ? above : above_left;
}

// What a filter expects byte `i` of a row to be, going by the unfiltered bytes before and above it.
// `bpp` is the size of a pixel in bytes, rounded up.
template <png_line_filter filter>
inline uint8_t png_predict(const uint8_t *row, const uint8_t *above, size_t i, size_t bpp)
{
    const int left = i >= bpp ? row[i - bpp] : 0;
    switch (filter) {
    case PNG_FILTER_SUB:
        return left;
    case PNG_FILTER_UP:
        return above[i];
    case PNG_FILTER_AVERAGE:
        return (left + above[i]) / 2;
    case PNG_FILTER_PAETH:
        return png_paeth(left, above[i], i >= bpp ? above[i - bpp] : 0);
    default:
        return 0;
    }
}
