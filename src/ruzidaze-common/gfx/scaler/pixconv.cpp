/*
 * Converts pictures row by row between packed pixel formats. A format is a type with a pixel type,
 * and with unpack, pack or both working on 8-bit channels; the convert template joins a source and
 * a target into one function. YUYV and plain copying have loops of their own, since one shares
 * colour between pixels and the other ignores pixels altogether. The references at the end give
 * these functions their public names.
 */
#include "ruzidaze-common/gfx/scaler/pixconv.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Each format unpacks to 8-bit channels and packs from them; the compiler folds a pair into the few
// shifts and masks that it needs.
namespace {

// Channels run from 0 to 255. Packing does not mask them, so a larger value would spill into the
// neighbouring channel.
struct color {
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    uint32_t alpha;
};

// Where a channel lies in a pixel's word. A channel without bits reads as full.
struct channel {
    int shift = 0;
    // Either 0 or from 4 to 8, because unpack shifts by 2 * bits - 8, which must not be negative.
    int bits = 0;

    constexpr uint32_t unpack(uint32_t word) const
    {
        if (bits == 0)
            return 0xFF;
        const uint32_t value = word >> shift & ((1u << bits) - 1);
        // Filling the low bits from the top ones makes the largest value reach 255. The 5-bit
        // value 22 gives 176 | 5 = 181, and 31 gives 248 | 7 = 255.
        return value << (8 - bits) | value >> (2 * bits - 8);
    }

    // Drops the low bits without rounding. A channel without bits shifts by 8 and so packs to 0,
    // which leaves the top bit of xrgb1555 clear.
    constexpr uint32_t pack(uint32_t value) const { return value >> (8 - bits) << shift; }
};

// The channels are template arguments, so their shifts and widths are constants in each
// instantiation.
template <typename Word, channel red, channel green, channel blue, channel alpha = channel{}>
struct word_format {
    using pixel = Word;

    static color unpack(pixel word)
    {
        return {red.unpack(word), green.unpack(word), blue.unpack(word), alpha.unpack(word)};
    }

    static pixel pack(color value)
    {
        return red.pack(value.red) | green.pack(value.green) | blue.pack(value.blue) |
               alpha.pack(value.alpha);
    }
};

using argb8888 =
    word_format<uint32_t, channel{16, 8}, channel{8, 8}, channel{0, 8}, channel{24, 8}>;
using abgr8888 =
    word_format<uint32_t, channel{0, 8}, channel{8, 8}, channel{16, 8}, channel{24, 8}>;
using rgba4444 = word_format<uint16_t, channel{12, 4}, channel{8, 4}, channel{4, 4}, channel{0, 4}>;
using xrgb1555 = word_format<uint16_t, channel{10, 5}, channel{5, 5}, channel{0, 5}>;
using rgb565 = word_format<uint16_t, channel{11, 5}, channel{5, 6}, channel{0, 5}>;

// RGB565 with only the top four bits of each channel in use.
using rgb565_from_4444 = word_format<uint16_t, channel{12, 4}, channel{7, 4}, channel{1, 4}>;

struct bgr24 {
    // Three single bytes have alignment 1 and no padding, so an array of these matches the packed
    // layout and pixel_row uses the stride unrounded.
    struct pixel {
        uint8_t blue;
        uint8_t green;
        uint8_t red;
    };

    static color unpack(pixel bytes) { return {bytes.red, bytes.green, bytes.blue, 0xFF}; }

    static pixel pack(color value)
    {
        return {uint8_t(value.blue), uint8_t(value.green), uint8_t(value.red)};
    }
};

template <typename Source, typename Target>
void convert(void *output, const void *input, int width, int height, int out_stride, int in_stride)
{
    for (int y = 0; y < height; y++) {
        const auto *source = pixel_row<const typename Source::pixel>(input, in_stride, y);
        auto *target = pixel_row<typename Target::pixel>(output, out_stride, y);
        for (int x = 0; x < width; x++)
            target[x] = Target::pack(Source::unpack(source[x]));
    }
}

// The weights of the two colour differences are in 64ths.
uint32_t yuv_to_argb8888(int luma, int u, int v)
{
    const auto with = [luma](int chroma) -> uint32_t {
        // Adding 32 rounds to the nearest before the division by 64. The clamp is needed: luma 128
        // with v = 228 gives red (8192 + 9000 + 32) >> 6 = 269, held to 255.
        return std::clamp((64 * luma + chroma + 32) >> 6, 0, 0xFF);
    };
    // Both differences are stored with 128 as zero, so u = v = 128 yields a grey equal to the
    // luma.
    u -= 128;
    v -= 128;
    return argb8888::pack({with(90 * v), with(-22 * u - 46 * v), with(113 * u), 0xFF});
}

// Two pixels share their colour.
struct yuyv_pair {
    uint8_t first_luma;
    uint8_t u;
    uint8_t second_luma;
    uint8_t v;
};

void convert_yuyv(void *output, const void *input, int width, int height, int out_stride,
                  int in_stride)
{
    for (int y = 0; y < height; y++) {
        const auto *source = pixel_row<const yuyv_pair>(input, in_stride, y);
        auto *target = pixel_row<uint32_t>(output, out_stride, y);
        for (int x = 0; x < width; x++) {
            // Pixels 0 and 1 read pair 0, pixels 2 and 3 read pair 1. An odd width still needs its
            // last pair complete, because v is the fourth byte.
            const yuyv_pair &pair = source[x / 2];
            target[x] = yuv_to_argb8888(x % 2 ? pair.second_luma : pair.first_luma, pair.u, pair.v);
        }
    }
}

void copy_rows(void *output, const void *input, int, int height, int out_stride, int in_stride)
{
    // Padding is copied along with the pixels, so both pictures must own this many bytes in the
    // last row too.
    const int size = std::min(std::abs(out_stride), std::abs(in_stride));
    for (int y = 0; y < height; y++) {
        std::copy_n(pixel_row<const uint8_t>(input, in_stride, y), size,
                    pixel_row<uint8_t>(output, out_stride, y));
    }
}

} // namespace

// Constant initialisation binds these references before any dynamic initialisation runs, so the
// table in scaler.cpp can read them while it is being set up.
constinit pixconv_function &conv_0rgb1555_argb8888 = convert<xrgb1555, argb8888>;
constinit pixconv_function &conv_0rgb1555_bgr24 = convert<xrgb1555, bgr24>;
constinit pixconv_function &conv_0rgb1555_rgb565 = convert<xrgb1555, rgb565>;
constinit pixconv_function &conv_argb8888_0rgb1555 = convert<argb8888, xrgb1555>;
constinit pixconv_function &conv_argb8888_abgr8888 = convert<argb8888, abgr8888>;
constinit pixconv_function &conv_argb8888_bgr24 = convert<argb8888, bgr24>;
constinit pixconv_function &conv_argb8888_rgba4444 = convert<argb8888, rgba4444>;
constinit pixconv_function &conv_bgr24_argb8888 = convert<bgr24, argb8888>;
constinit pixconv_function &conv_rgb565_0rgb1555 = convert<rgb565, xrgb1555>;
constinit pixconv_function &conv_rgb565_argb8888 = convert<rgb565, argb8888>;
constinit pixconv_function &conv_rgb565_bgr24 = convert<rgb565, bgr24>;
constinit pixconv_function &conv_rgba4444_argb8888 = convert<rgba4444, argb8888>;
// Keeps the spare low bits clear instead of widening: white, 0xFFFF, becomes 0xF79E.
constinit pixconv_function &conv_rgba4444_rgb565 = convert<rgba4444, rgb565_from_4444>;
constinit pixconv_function &conv_yuyv_argb8888 = convert_yuyv;
constinit pixconv_function &conv_copy = copy_rows;
