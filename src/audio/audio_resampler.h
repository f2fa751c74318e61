// The resampler family: converts stereo sound from the core's rate to the device's.
#pragma once

#include "audio/stereo_frame.h"

#include <cstddef>
#include <string>

constexpr unsigned RESAMPLER_API_VERSION = 1;

struct resampler_data {
    const stereo_frame *data_in;
    // Room for (input_frames + 1) * (ratio + 1) frames is always enough.
    stereo_frame *data_out;
    size_t input_frames;
    size_t output_frames; // set by the resampler
    double ratio;         // output rate over input rate
};

// The ratios that every resampler copes with.
constexpr double RESAMPLER_MIN_RATIO = 1.0 / 128;
constexpr double RESAMPLER_MAX_RATIO = 1024;

struct kesta_resampler_t {
    // `bandwidth_mod` is the usual ratio; below 1 the resampler has to cut off the high tones.
    void *(*init)(double bandwidth_mod);
    // Consumes all the input.
    void (*process)(void *state, resampler_data *data);
    void (*free)(void *state);
    unsigned api_version;
    const char *ident;
    const char *short_ident;
};

extern const kesta_resampler_t sinc_resampler;
extern const kesta_resampler_t CC_resampler;
extern const kesta_resampler_t nearest_resampler;
extern const kesta_resampler_t null_resampler;

// This program's resamplers in the order that the menu lists them; null past the end.
const kesta_resampler_t *audio_resampler_driver_find_handle(int index);
const char *audio_resampler_driver_find_ident(int index);
// Their names, joined with "|".
std::string config_get_audio_resampler_driver_options();

// Frees the resampler in `state` and `backend`, if any, and starts the one named (in any case; the
// first for an unknown name). On failure both are null.
bool kesta_resampler_realloc(void **state, const kesta_resampler_t **backend,
                             const std::string &ident, double bandwidth_mod);
