// Conversions between the 16-bit samples of cores and devices and the floats in between.
#pragma once

#include "audio/stereo_frame.h"

#include <cstddef>
#include <cstdint>

constexpr size_t AUDIO_CHANNELS = 2;
constexpr size_t AUDIO_S16_FRAME_BYTES = AUDIO_CHANNELS * sizeof(int16_t);

void audio_convert_s16_to_float(stereo_frame *out, const int16_t *in, size_t frames, float gain);

// Truncates towards zero and clips. What is not a number becomes silence.
void audio_convert_float_to_s16(int16_t *out, const stereo_frame *in, size_t frames);
