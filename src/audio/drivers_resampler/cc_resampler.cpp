// The "CC" resampler: four taps, weighted by a polynomial that resembles a cosine window. Going up
// it gathers each output frame from the latest input; going down it spreads each input frame over
// the output frames to come.
#include "audio/audio_resampler.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

constexpr double DOWNSAMPLE_BELOW_RATIO = 0.75;
constexpr unsigned OPEN_SUMS = 3;

struct kesta_CC_resampler_t {
    bool made_for_downsampling = false;
    bool downsampling = false;
    // Going up, the latest input, oldest first. Going down, the sums of the next output frames.
    std::array<stereo_frame, 4> buffer = {};
    float distance = 0; // to the next output frame, in input frames
};

// The window's integral from 0 to x, for a window 2 / bandwidth wide.
float window_integral(float x, float bandwidth)
{
    const double y = x * bandwidth;
    return std::clamp(static_cast<float>(y * (1 + y * y * (y * y - 3) / 4)), -0.5f, 0.5f);
}

// The weight of an input frame at distance x from an output frame.
float weight(float x, float bandwidth)
{
    return window_integral(x + 0.5f, bandwidth) - window_integral(x - 0.5f, bandwidth);
}

void restart(kesta_CC_resampler_t &cc, bool downsampling)
{
    cc.downsampling = downsampling;
    cc.buffer = {};
    cc.distance = downsampling ? 0 : 2;
}

stereo_frame *resampler_CC_upsample(kesta_CC_resampler_t &cc, std::span<const stereo_frame> input,
                                    stereo_frame *out, double ratio)
{
    const auto bandwidth = static_cast<float>(std::min(ratio, 1.0));
    const auto step = static_cast<float>(1 / ratio);
    for (const stereo_frame &frame : input) {
        cc.buffer = {cc.buffer[1], cc.buffer[2], cc.buffer[3], frame};
        for (; cc.distance < 1; cc.distance += step) {
            stereo_frame sum = {};
            for (unsigned k = 0; k < cc.buffer.size(); k++)
                sum.add(cc.buffer[k], weight(cc.distance + 1 - k, bandwidth));
            *out++ = sum;
        }
        cc.distance -= 1;
    }
    return out;
}

stereo_frame *resampler_CC_downsample(kesta_CC_resampler_t &cc, std::span<const stereo_frame> input,
                                      stereo_frame *out, double ratio)
{
    const auto bandwidth = static_cast<float>(ratio);
    const auto step = static_cast<float>(1 / ratio);
    for (const stereo_frame &frame : input) {
        for (unsigned j = 0; j < OPEN_SUMS; j++)
            cc.buffer[j].add(frame, weight(cc.distance - j * step, bandwidth));
        cc.distance += 1;
        if (cc.distance > step + 0.5f) {
            *out++ = cc.buffer[0];
            cc.buffer = {cc.buffer[1], cc.buffer[2]};
            cc.distance -= step;
        }
    }
    return out;
}

void *resampler_CC_init(double bandwidth_mod)
{
    auto *cc = new kesta_CC_resampler_t;
    cc->made_for_downsampling = bandwidth_mod < DOWNSAMPLE_BELOW_RATIO;
    restart(*cc, cc->made_for_downsampling);
    return cc;
}

void resampler_CC_process(void *state, resampler_data *data)
{
    auto &cc = *static_cast<kesta_CC_resampler_t *>(state);

    // Going down gives at most a frame for each frame, which slow motion can outgrow.
    const bool downsampling = cc.made_for_downsampling && data->ratio <= 1;
    if (downsampling != cc.downsampling)
        restart(cc, downsampling);

    const auto resample = downsampling ? resampler_CC_downsample : resampler_CC_upsample;
    const std::span input(data->data_in, data->input_frames);
    data->output_frames = resample(cc, input, data->data_out, data->ratio) - data->data_out;
}

void resampler_CC_free(void *state)
{
    delete static_cast<kesta_CC_resampler_t *>(state);
}

} // namespace

const kesta_resampler_t CC_resampler = {
    .init = resampler_CC_init,
    .process = resampler_CC_process,
    .free = resampler_CC_free,
    .api_version = RESAMPLER_API_VERSION,
    .ident = "CC",
    .short_ident = "cc",
};
