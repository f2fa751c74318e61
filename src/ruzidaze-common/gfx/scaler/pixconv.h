// Converters between pixel formats. Strides are in bytes and may be negative; a stride is rounded
// down to whole 16- or 32-bit pixels. Narrow channels are widened by repeating their top bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Row `y` of a picture whose pixels are of the given type.
template <typename Pixel>
Pixel *pixel_row(std::conditional_t<std::is_const_v<Pixel>, const void, void> *picture, int stride,
                 ptrdiff_t y)
{
    using byte = std::conditional_t<std::is_const_v<Pixel>, const uint8_t, uint8_t>;
    const ptrdiff_t aligned_stride = stride & -int(alignof(Pixel));
    return reinterpret_cast<Pixel *>(static_cast<byte *>(picture) + y * aligned_stride);
}

using pixconv_function = void(void *output, const void *input, int width, int height,
                              int out_stride, int in_stride);

extern pixconv_function &conv_0rgb1555_argb8888;
extern pixconv_function &conv_0rgb1555_bgr24;
extern pixconv_function &conv_0rgb1555_rgb565;
extern pixconv_function &conv_argb8888_0rgb1555;
extern pixconv_function &conv_argb8888_abgr8888;
extern pixconv_function &conv_argb8888_bgr24;
extern pixconv_function &conv_argb8888_rgba4444;
extern pixconv_function &conv_bgr24_argb8888;
extern pixconv_function &conv_rgb565_0rgb1555;
extern pixconv_function &conv_rgb565_argb8888;
extern pixconv_function &conv_rgb565_bgr24;
extern pixconv_function &conv_rgba4444_argb8888;
extern pixconv_function &conv_rgba4444_rgb565;
extern pixconv_function &conv_yuyv_argb8888;

// Copies as many bytes of each row as the shorter stride has, whatever the width.
extern pixconv_function &conv_copy;
