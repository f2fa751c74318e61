// Converting and resizing pictures on the processor, in fixed point. Fill in the first group of a
// context's fields, prepare it with scaler_ctx_gen_filter, then scale any number of pictures.
#pragma once

#include "ruzidaze-common/gfx/scaler/pixconv.h"

#include <array>
#include <cstdint>
#include <vector>

enum scaler_pix_fmt {
    SCALER_FMT_ARGB8888,
    SCALER_FMT_ABGR8888,
    SCALER_FMT_0RGB1555,
    SCALER_FMT_RGB565,
    SCALER_FMT_BGR24,
    SCALER_FMT_YUYV,
    SCALER_FMT_RGBA4444,
};

enum scaler_type {
    SCALER_TYPE_UNKNOWN,
    SCALER_TYPE_POINT,
    SCALER_TYPE_BILINEAR, // this and the next lose the taps beyond the edge, which darkens it
    SCALER_TYPE_SINC,
};

// The taps of one direction.
struct scaler_filter {
    std::vector<int16_t> filter; // filter_len weights for each output pixel; 0x4000 is 1.0
    int filter_len = 0;
    std::vector<int32_t> filter_pos; // the first input pixel of each output pixel
};

// Blue, green, red and alpha between the two passes, each times 32.
using scaler_wide_pixel = std::array<int16_t, 4>;

struct scaler_ctx {
    // Set by the caller. Strides are in bytes, may be negative, and may change between pictures;
    // so may the sizes of a context that only converts.
    int in_width = 0;
    int in_height = 0;
    int in_stride = 0;
    int out_width = 0;
    int out_height = 0;
    int out_stride = 0;
    scaler_pix_fmt in_fmt = SCALER_FMT_ARGB8888;
    scaler_pix_fmt out_fmt = SCALER_FMT_ARGB8888;
    enum scaler_type scaler_type = SCALER_TYPE_UNKNOWN;

    // Set by scaler_ctx_gen_filter.
    bool unscaled = false;
    pixconv_function *direct_pixconv = nullptr; // when unscaled
    pixconv_function *in_pixconv = nullptr;     // to and from ARGB8888; null where none is needed
    pixconv_function *out_pixconv = nullptr;
    scaler_filter horiz = {};
    scaler_filter vert = {};
    std::vector<uint32_t> input = {};           // the input as ARGB8888
    std::vector<scaler_wide_pixel> scaled = {}; // after the horizontal pass
    std::vector<uint32_t> output = {};          // the result before its conversion
};

// False for a pair of formats or a type that is not supported, an input smaller than the filter, or
// a lack of memory. The context must then not be used for scaling.
[[nodiscard]] bool scaler_ctx_gen_filter(scaler_ctx &ctx);

// Releases the tables and work buffers.
void scaler_ctx_gen_reset(scaler_ctx &ctx);

void scaler_ctx_scale(scaler_ctx &ctx, void *output, const void *input);
