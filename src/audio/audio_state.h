// What the two halves of the audio front share: audio_driver.cpp builds this record and
// audio_sample_path.cpp sends sound through it. Not for use outside src/audio.
#pragma once

#include "audio/audio_driver.h"
#include "audio/audio_dsp_filter.h"
#include "audio/audio_rate_control.h"
#include "audio/audio_resampler.h"

#include <atomic>
#include <memory>

// The output rate has to stay below this multiple of the input rate.
constexpr unsigned AUDIO_MAX_RATIO = 16;

// A core that makes sound on demand has the sample path run on the wrapper's thread. The main
// thread then holds that thread while it changes anything here that is not atomic.
struct audio_driver_input_data_t {
    const audio_driver_t *driver = nullptr;
    void *driver_data = nullptr;
    bool use_float = false;
    bool nonblocking = false;
    std::atomic<bool> active = false;
    std::atomic<float> volume_gain = 1;

    std::unique_ptr<kesta_dsp_filter_t> dsp;

    const kesta_resampler_t *resampler = nullptr;
    void *resampler_state = nullptr;
    float input_rate = 0;    // the core's, bent to suit the display
    double source_ratio = 1; // output rate over input rate, before rate control
    audio_rate_control rate_control;
};

extern audio_driver_input_data_t audio_state;

// Allocate and free the buffers of the sample path.
void audio_sample_path_init();
void audio_sample_path_deinit();

// Before and after the core runs a rewound frame.
void audio_sample_path_begin_rewind();
void audio_sample_path_play_rewind();

void audio_sample_path_resample(resampler_data *data);
