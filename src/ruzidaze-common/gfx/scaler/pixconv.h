// Converters between pixel formats. Strides are in bytes and may be negative; a stride is rounded
// down to whole 16- or 32-bit pixels. Narrow channels are widened by repeating their top bits.
#pragma once

using pixconv_function = void(void *output, const void *input, int width, int height,
                              int out_stride, int in_stride);

pixconv_function conv_0rgb1555_argb8888;
pixconv_function conv_0rgb1555_bgr24;
pixconv_function conv_0rgb1555_rgb565;
pixconv_function conv_argb8888_0rgb1555;
pixconv_function conv_argb8888_abgr8888;
pixconv_function conv_argb8888_bgr24;
pixconv_function conv_argb8888_rgba4444;
pixconv_function conv_bgr24_argb8888;
pixconv_function conv_rgb565_0rgb1555;
pixconv_function conv_rgb565_argb8888;
pixconv_function conv_rgb565_bgr24;
pixconv_function conv_rgba4444_argb8888;
pixconv_function conv_rgba4444_rgb565;
pixconv_function conv_yuyv_argb8888;

// Copies as many bytes of each row as the shorter stride has, whatever the width.
pixconv_function conv_copy;
