// Dynamic rate control. The game is paced by the display and the sound by the device, whose clocks
// never quite agree; bending the resampling ratio by an inaudible amount keeps the device's buffer
// about half full.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct audio_rate_control {
    size_t buffer_size = 0; // of the device, in bytes; 0 while rate control is off
    // The latest readings of the free space, for the report.
    std::array<unsigned, 8192> free_samples = {};
    uint64_t count = 0;
};

// Starts afresh. False, and off, for a buffer too small to have a middle.
bool audio_rate_control_start(audio_rate_control &control, size_t buffer_size);

// What to multiply the ratio by: 1 + delta for an empty buffer down to 1 - delta for a full one.
double audio_rate_control_step(audio_rate_control &control, size_t free_bytes, double delta);

// Logs how full the buffer has been, and switches rate control off.
void audio_rate_control_finish(audio_rate_control &control);
