/*
 * Resizes pictures and converts their pixel format according to a scaler_ctx.
 * scaler_ctx_gen_filter must succeed before scaler_ctx_scale runs, and again after a change of
 * size, format or scaler type, since it picks the converters and allocates the buffers. At equal
 * sizes a single converter does all the work. Otherwise the picture passes through ARGB8888:
 * convert in if needed, scale by point sampling or by a horizontal and a vertical pass, convert
 * out if needed.
 */
#include "ruzidaze-common/gfx/scaler/scaler.h"

#include "ruzidaze-common/gfx/scaler/scaler_filter.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>

namespace {

// ---- Preparation

struct conversion {
    scaler_pix_fmt from;
    scaler_pix_fmt to;
    pixconv_function *convert;
    bool with_scaling; // whether it may come before or after a change of size
};

const conversion CONVERSIONS[] = {
    {SCALER_FMT_0RGB1555, SCALER_FMT_ARGB8888, conv_0rgb1555_argb8888, true},
    {SCALER_FMT_0RGB1555, SCALER_FMT_BGR24, conv_0rgb1555_bgr24, false},
    {SCALER_FMT_0RGB1555, SCALER_FMT_RGB565, conv_0rgb1555_rgb565, false},
    {SCALER_FMT_ARGB8888, SCALER_FMT_0RGB1555, conv_argb8888_0rgb1555, true},
    {SCALER_FMT_ARGB8888, SCALER_FMT_ABGR8888, conv_argb8888_abgr8888, false},
    {SCALER_FMT_ARGB8888, SCALER_FMT_BGR24, conv_argb8888_bgr24, true},
    {SCALER_FMT_ARGB8888, SCALER_FMT_RGBA4444, conv_argb8888_rgba4444, true},
    {SCALER_FMT_BGR24, SCALER_FMT_ARGB8888, conv_bgr24_argb8888, true},
    {SCALER_FMT_RGB565, SCALER_FMT_0RGB1555, conv_rgb565_0rgb1555, false},
    {SCALER_FMT_RGB565, SCALER_FMT_ARGB8888, conv_rgb565_argb8888, true},
    {SCALER_FMT_RGB565, SCALER_FMT_BGR24, conv_rgb565_bgr24, false},
    {SCALER_FMT_RGBA4444, SCALER_FMT_ARGB8888, conv_rgba4444_argb8888, true},
    {SCALER_FMT_RGBA4444, SCALER_FMT_RGB565, conv_rgba4444_rgb565, false},
    {SCALER_FMT_YUYV, SCALER_FMT_ARGB8888, conv_yuyv_argb8888, false},
};

// Rows without with_scaling match only when the size stays the same. Scaling RGB565 to BGR24
// therefore uses two rows by way of ARGB8888, while at equal size the direct row serves.
pixconv_function *find_converter(const scaler_ctx &ctx, scaler_pix_fmt from, scaler_pix_fmt to)
{
    for (const conversion &entry : CONVERSIONS) {
        if (entry.from == from && entry.to == to && (ctx.unscaled || entry.with_scaling))
            return entry.convert;
    }
    return nullptr;
}

bool prepare_scaling(scaler_ctx &ctx)
{
    if (std::min({ctx.in_width, ctx.in_height, ctx.out_width, ctx.out_height}) <= 0)
        return false;

    // No row maps ARGB8888 to itself, so these stay null when that end needs no conversion;
    // scaler_ctx_scale takes null to mean that the stage is skipped.
    ctx.in_pixconv = find_converter(ctx, ctx.in_fmt, SCALER_FMT_ARGB8888);
    ctx.out_pixconv = find_converter(ctx, SCALER_FMT_ARGB8888, ctx.out_fmt);
    // For other formats a missing converter is a failure. Scaling to RGB565 ends this way, as no
    // row leads there from ARGB8888.
    if (ctx.in_fmt != SCALER_FMT_ARGB8888 &&
        !(ctx.in_pixconv && try_resize(ctx.input, uint64_t(ctx.in_width) * ctx.in_height)))
        return false;
    if (ctx.out_fmt != SCALER_FMT_ARGB8888 &&
        !(ctx.out_pixconv && try_resize(ctx.output, uint64_t(ctx.out_width) * ctx.out_height)))
        return false;
    // The horizontal pass runs first, so the intermediate picture has the new width but still the
    // old height. Point sampling does without it.
    if (ctx.scaler_type != SCALER_TYPE_POINT &&
        !try_resize(ctx.scaled, uint64_t(ctx.out_width) * ctx.in_height))
        return false;
    return scaler_gen_filter(ctx);
}

// ---- The passes, from ARGB8888 to ARGB8888

// Each pass multiplies by 14-bit weights and drops 16 bits, so it divides by 4. Channels enter 7
// bits up and leave 3 bits up.
constexpr int PRODUCT_SHIFT = 16;
// A full channel with a weight of 1.0 (16384) goes 255 << 7 = 32640, then 8160 after the first
// pass, 2040 after the second, and 2040 >> 3 = 255.
constexpr int ENTRY_SHIFT = 7;
constexpr int EXIT_SHIFT = 3;

// Fills ctx.scaled with rows of out_width and no padding, the layout that the vertical pass
// indexes.
void scaler_argb8888_horiz(scaler_ctx &ctx, const void *input, int stride)
{
    const int taps = ctx.horiz.filter_len;
    scaler_wide_pixel *target = ctx.scaled.data();
    for (int y = 0; y < ctx.in_height; y++) {
        const auto *row = pixel_row<const uint32_t>(input, stride, y);
        // Starts over for each row: the weights depend on the output column alone, with `taps` of
        // them per column.
        const int16_t *weights = ctx.horiz.filter.data();
        for (int x = 0; x < ctx.out_width; x++, weights += taps) {
            // The first of `taps` neighbouring pixels, so filter_pos[x] + taps must not exceed the
            // input width.
            const uint32_t *source = row + ctx.horiz.filter_pos[x];
            scaler_wide_pixel sum = {};
            for (int tap = 0; tap < taps; tap++) {
                for (size_t channel = 0; channel < sum.size(); channel++) {
                    const int value = source[tap] >> (8 * channel) & 0xFF;
                    // The shift applies to each product before it is added, so every tap loses its
                    // own fraction.
                    sum[channel] += (value << ENTRY_SHIFT) * weights[tap] >> PRODUCT_SHIFT;
                }
            }
            *target++ = sum;
        }
    }
}

uint32_t narrow(const scaler_wide_pixel &sum)
{
    uint32_t pixel = 0;
    // The clamp catches sums outside 0 to 255, which negative weights can produce. Channels return
    // to the byte positions that the horizontal pass took them from.
    for (size_t channel = 0; channel < sum.size(); channel++)
        pixel |= uint32_t(std::clamp(sum[channel] >> EXIT_SHIFT, 0, 0xFF)) << (8 * channel);
    return pixel;
}

void scaler_argb8888_vert(const scaler_ctx &ctx, void *output, int stride)
{
    const int taps = ctx.vert.filter_len;
    const size_t width = ctx.out_width;
    const int16_t *weights = ctx.vert.filter.data();
    for (int y = 0; y < ctx.out_height; y++, weights += taps) {
        auto *row = pixel_row<uint32_t>(output, stride, y);
        // The topmost contributing row; the taps then step down by `width` elements. The last one
        // must still lie within the input height.
        const scaler_wide_pixel *source = &ctx.scaled[ctx.vert.filter_pos[y] * width];
        for (size_t x = 0; x < width; x++) {
            scaler_wide_pixel sum = {};
            for (int tap = 0; tap < taps; tap++) {
                for (size_t channel = 0; channel < sum.size(); channel++)
                    sum[channel] +=
                        source[tap * width + x][channel] * weights[tap] >> PRODUCT_SHIFT;
            }
            row[x] = narrow(sum);
        }
    }
}

// Copies the nearest chosen source pixel without blending. Positions are fixed-point numbers with
// SCALER_POSITION_BITS of fraction, and shifting those out gives the index.
void scaler_argb8888_point_special(const scaler_ctx &ctx, void *output, int out_stride,
                                   const void *input, int in_stride)
{
    const scaler_walk across = scaler_make_walk(ctx.in_width, ctx.out_width);
    const scaler_walk down = scaler_make_walk(ctx.in_height, ctx.out_height);
    // A negative start would index before the first row, so the walk begins at 0 at the earliest.
    int64_t in_y = std::max<int64_t>(down.start, 0);
    for (int y = 0; y < ctx.out_height; y++, in_y += down.step) {
        const auto *source =
            pixel_row<const uint32_t>(input, in_stride, in_y >> SCALER_POSITION_BITS);
        auto *target = pixel_row<uint32_t>(output, out_stride, y);
        int64_t in_x = std::max<int64_t>(across.start, 0);
        for (int x = 0; x < ctx.out_width; x++, in_x += across.step)
            target[x] = source[in_x >> SCALER_POSITION_BITS];
    }
}

} // namespace

bool scaler_ctx_gen_filter(scaler_ctx &ctx)
{
    scaler_ctx_gen_reset(ctx);
    // Must be set before any call to find_converter, which reads it.
    ctx.unscaled = ctx.in_width == ctx.out_width && ctx.in_height == ctx.out_height;
    if (!ctx.unscaled)
        return prepare_scaling(ctx);

    // Equal formats need no table row. The scaling converters may keep older values here, which
    // does no harm because scaler_ctx_scale tests `unscaled` first.
    ctx.direct_pixconv =
        ctx.in_fmt == ctx.out_fmt ? &conv_copy : find_converter(ctx, ctx.in_fmt, ctx.out_fmt);
    return ctx.direct_pixconv != nullptr;
}

// Assigning new vectors, where clear() would keep the capacity, gives the memory back. Sizes,
// formats and converters stay, so a context that scales needs scaler_ctx_gen_filter again before
// its next use.
void scaler_ctx_gen_reset(scaler_ctx &ctx)
{
    ctx.horiz = {};
    ctx.vert = {};
    ctx.input = std::vector<uint32_t>();
    ctx.scaled = std::vector<scaler_wide_pixel>();
    ctx.output = std::vector<uint32_t>();
}

// When scaling, the context's buffers hold the intermediate pictures, so one context must not
// serve two calls at the same time.
void scaler_ctx_scale(scaler_ctx &ctx, void *output, const void *input)
{
    if (ctx.unscaled) {
        ctx.direct_pixconv(output, input, ctx.out_width, ctx.out_height, ctx.out_stride,
                           ctx.in_stride);
        return;
    }

    // Each end uses either the caller's picture with its stride or a context buffer with tightly
    // packed rows of 4 bytes per pixel. The passes below need not know which.
    const void *source = ctx.in_pixconv ? ctx.input.data() : input;
    const int source_stride = ctx.in_pixconv ? ctx.in_width * int(sizeof(uint32_t)) : ctx.in_stride;
    void *target = ctx.out_pixconv ? ctx.output.data() : output;
    const int target_stride =
        ctx.out_pixconv ? ctx.out_width * int(sizeof(uint32_t)) : ctx.out_stride;

    if (ctx.in_pixconv)
        ctx.in_pixconv(ctx.input.data(), input, ctx.in_width, ctx.in_height, source_stride,
                       ctx.in_stride);
    if (ctx.scaler_type == SCALER_TYPE_POINT) {
        scaler_argb8888_point_special(ctx, target, target_stride, source, source_stride);
    } else {
        // The order is fixed: the vertical pass reads what the horizontal pass has just left in
        // ctx.scaled.
        scaler_argb8888_horiz(ctx, source, source_stride);
        scaler_argb8888_vert(ctx, target, target_stride);
    }
    // Here `target` is ctx.output, and this step is the first to write to the caller's picture.
    if (ctx.out_pixconv)
        ctx.out_pixconv(output, target, ctx.out_width, ctx.out_height, ctx.out_stride,
                        target_stride);
}
