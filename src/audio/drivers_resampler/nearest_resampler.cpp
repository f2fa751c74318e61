// The cheapest resampler: repeats or drops whole frames.
#include "audio/audio_resampler.h"

#include <span>

namespace {

struct kesta_nearest_resampler_t {
    float fraction = 0; // how far the input is ahead of the output, in input frames
};

void *resampler_nearest_init(double)
{
    return new kesta_nearest_resampler_t;
}

void resampler_nearest_process(void *state, resampler_data *data)
{
    // The reference lets whatever one call leaves over carry into the next, so consecutive blocks
    // join without a slip in timing.
    float &fraction = static_cast<kesta_nearest_resampler_t *>(state)->fraction;
    const auto step = static_cast<float>(1 / data->ratio);
    stereo_frame *out = data->data_out;
    for (const stereo_frame &frame : std::span(data->data_in, data->input_frames)) {
        // At a ratio of 2 the step is 0.5: the first two frames only raise `fraction` to 2, then
        // each later frame goes out twice, at 2 and at 1.5. At 0.5 the step is 2 and every other
        // frame is dropped.
        for (; fraction > 1; fraction -= step)
            *out++ = frame;
        fraction += 1;
    }
    data->output_frames = out - data->data_out;
}

void resampler_nearest_free(void *state)
{
    delete static_cast<kesta_nearest_resampler_t *>(state);
}

} // namespace

const kesta_resampler_t nearest_resampler = {
    .init = resampler_nearest_init,
    .process = resampler_nearest_process,
    .free = resampler_nearest_free,
    .api_version = RESAMPLER_API_VERSION,
    .ident = "nearest",
    .short_ident = "nearest",
};
