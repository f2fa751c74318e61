/*
 * Works out which input pixels each output column and row blends, and with what weights.
 * scaler_gen_filter picks one tap count and runs generate for each direction. generate steps along
 * the input by the walk from scaler_make_walk; at each position set_weights fills a window, which
 * fixup_window then pushes inside the input. A failure stops at once and leaves the tables
 * incomplete.
 */
#include "ruzidaze-common/gfx/scaler/scaler_filter.h"

#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>

namespace {

constexpr int64_t POSITION_ONE = 1 << SCALER_POSITION_BITS;
constexpr int WEIGHT_ONE = 0x4000;
constexpr int BILINEAR_TAPS = 2;
constexpr int SINC_TAPS = 8; // when enlarging

struct direction {
    char axis;
    int in_length;
    int out_length;
};

double sinc(double x)
{
    // The quotient would be 0/0 at zero, where its limit is 1.
    return std::abs(x) < 0.00001 ? 1.0 : std::sin(x) / x;
}

// A Lanczos window, stretched when shrinking so that it filters out what the output cannot hold.
void set_sinc_weights(std::span<int16_t> weights, double fraction, const direction &along)
{
    const double lobes = weights.size() / 2;
    // Shrinking 2:1 gives 0.5, a wave twice as wide and half as high, so the weights still add up
    // to about 1.0.
    const double phase = std::min(1.0, double(along.out_length) / along.in_length);
    for (size_t tap = 0; tap < weights.size(); tap++) {
        // The distance from this tap to the centre. With 8 taps and a fraction of 0, the peak is
        // at tap 4.
        const double x = (lobes + fraction - tap) * std::numbers::pi;
        weights[tap] = static_cast<int16_t>(sinc(x * phase) * sinc(x / lobes) * phase * WEIGHT_ONE);
    }
}

void set_weights(std::span<int16_t> weights, scaler_type type, int64_t position,
                 const direction &along)
{
    // For a negative position this still counts up from the pixel below, like the shift in
    // generate: -0.25 is pixel -1 and fraction 0.75.
    const int64_t fraction = position & (POSITION_ONE - 1);
    if (type == SCALER_TYPE_POINT) {
        weights[0] = WEIGHT_ONE;
    } else if (type == SCALER_TYPE_BILINEAR) {
        weights[1] = fraction * WEIGHT_ONE / POSITION_ONE;
        // Subtracting makes the pair add up to exactly 0x4000, whatever the division dropped.
        weights[0] = WEIGHT_ONE - weights[1];
    } else {
        set_sinc_weights(weights, double(fraction) / POSITION_ONE, along);
    }
}

// Moves a window that sticks out of the input back inside. The taps stay on their pixels, and those
// that were outside are lost.
void fixup_window(std::span<int16_t> weights, int32_t &first, int in_length)
{
    const int taps = weights.size();
    const int past_end = first + taps - in_length;
    const int before_start = -first;
    if (past_end > 0) {
        first -= past_end;
        std::shift_right(weights.begin(), weights.end(), past_end);
        // A shift by the whole window or more moves nothing, so the fill has to clear every tap
        // then.
        std::fill_n(weights.begin(), std::min(past_end, taps), 0);
    }
    if (before_start > 0) {
        first += before_start;
        std::shift_left(weights.begin(), weights.end(), before_start);
        std::fill_n(weights.rbegin(), std::min(before_start, taps), 0);
    }
}

bool generate(scaler_filter &filter, scaler_type type, int taps, const direction &along)
{
    filter.filter_len = taps;
    if (!try_resize(filter.filter, uint64_t(taps) * along.out_length) ||
        !try_resize(filter.filter_pos, along.out_length))
        return false;

    auto [position, step] = scaler_make_walk(along.in_length, along.out_length);
    if (type == SCALER_TYPE_SINC)
        position -= taps * POSITION_ONE / 2;

    for (int out = 0; out < along.out_length; out++, position += step) {
        const auto weights = std::span(filter.filter).subspan(size_t(out) * taps, taps);
        int32_t &first = filter.filter_pos[out];
        first = position >> SCALER_POSITION_BITS;
        set_weights(weights, type, position, along);
        fixup_window(weights, first, along.in_length);
        // An input shorter than the window fails for any `first`, as in_length - taps is negative.
        if (first < 0 || first > along.in_length - taps) {
            std::fprintf(stderr, "Out %c = %d => In %c = %d\n", along.axis, out, along.axis, first);
            return false;
        }
    }
    return true;
}

// The horizontal ratio decides for both directions. 0 for an unknown type.
int tap_count(const scaler_ctx &ctx)
{
    switch (ctx.scaler_type) {
    case SCALER_TYPE_POINT:
        return 1;
    case SCALER_TYPE_BILINEAR:
        return BILINEAR_TAPS;
    case SCALER_TYPE_SINC:
        // 600 pixels to 200 gives 3, rounded up to 4, so 32 taps. Enlarging gives 0, which
        // bit_ceil turns into 1.
        return SINC_TAPS * std::bit_ceil(unsigned(ctx.in_width / ctx.out_width));
    default:
        return 0;
    }
}

} // namespace

// Lines up pixel centres, not corners: 4 pixels to 2 start at 0.5 with step 2.0, and 2 to 4 start
// at -0.25 with step 0.5.
scaler_walk scaler_make_walk(int in_length, int out_length)
{
    constexpr int64_t half = POSITION_ONE / 2;
    return {in_length * half / out_length - half, in_length * POSITION_ONE / out_length};
}

bool scaler_gen_filter(scaler_ctx &ctx)
{
    const int taps = tap_count(ctx);
    return taps > 0 &&
           generate(ctx.horiz, ctx.scaler_type, taps, {'X', ctx.in_width, ctx.out_width}) &&
           generate(ctx.vert, ctx.scaler_type, taps, {'Y', ctx.in_height, ctx.out_height});
}
