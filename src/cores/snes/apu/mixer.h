// The S-DSP's output: sums the eight voices and the echo into 16-bit stereo samples. It runs once
// after each video frame, so every register write of a frame acts on all of that frame's sound.
#pragma once

#include <cstdint>

namespace snes {

/// The most values that one MvxMixSamples call produces.
constexpr int MAX_MIX_VALUES = 16384;

/// Clears the sound engine at core start-up; the output rate is 0 until MvxSetPlaybackRate.
void MvxInitSound();

/// Sets the rate in Hz for which pitches, envelopes and the echo delay are computed.
void MvxSetPlaybackRate(int rate);

/// Writes `count` values (even, at most MAX_MIX_VALUES), left and right in turn.
void MvxMixSamples(int16_t *out, int count);

} // namespace snes
