/*
 * Converts interleaved 16-bit stereo to floats and back around a full scale of 32768, folding the
 * gain into one factor per call.
 */
#include "audio/audio_utils.h"

#include <cmath>
#include <span>

namespace {

constexpr float FULL_SCALE = 32768;

int16_t to_s16(float sample)
{
    const float scaled = sample * FULL_SCALE;
    // Casting a float beyond the int16_t range is undefined, so only smaller magnitudes reach the
    // cast: 0.5 gives 16384, while 1.0 scales to 32768 and clips to 32767. A NaN fails this
    // comparison too.
    if (std::abs(scaled) < FULL_SCALE) [[likely]]
        return static_cast<int16_t>(scaled);
    if (std::isnan(scaled))
        return 0;
    return scaled > 0 ? INT16_MAX : INT16_MIN;
}

} // namespace

void audio_convert_s16_to_float(stereo_frame *out, const int16_t *in, size_t frames, float gain)
{
    const float factor = gain / FULL_SCALE;
    for (stereo_frame &frame : std::span(out, frames)) {
        frame = {in[0] * factor, in[1] * factor};
        in += AUDIO_CHANNELS;
    }
}

void audio_convert_float_to_s16(int16_t *out, const stereo_frame *in, size_t frames)
{
    for (const stereo_frame &frame : std::span(in, frames)) {
        *out++ = to_s16(frame.left);
        *out++ = to_s16(frame.right);
    }
}
