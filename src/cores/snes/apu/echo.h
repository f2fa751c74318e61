// The echo: a delay line with an 8-tap filter and feedback. It has a buffer of its own outside the
// sound RAM, holds 32-bit values, and is off altogether while FLG forbids echo writes.
#pragma once

#include "cores/snes/apu/stereo.h"

#include <array>
#include <cstddef>
#include <span>

namespace snes {

constexpr size_t ECHO_TAP_COUNT = 8;

/// Enough for the longest delay at output rates up to 50 kHz.
constexpr size_t ECHO_RING_FRAMES = 12000;

struct EchoState {
    uint8_t mask; ///< the voices that feed the echo; 0 while it is off
    int8_t feedback;
    Stereo<int8_t> volume;
    std::array<int32_t, ECHO_TAP_COUNT> FilterTaps; ///< the first applies to the newest value
    size_t length;                                  ///< the delay in frames
    size_t position;
    size_t newest; ///< index into `history`
    /// The latest values out of the ring, newest first. Each is stored twice, ECHO_TAP_COUNT
    /// apart, so that the filter reads eight in a row without wrapping.
    std::array<Stereo<int32_t>, 2 * ECHO_TAP_COUNT> history;
    std::array<Stereo<int32_t>, ECHO_RING_FRAMES> ring;
};

/// Takes the delay and the feeding voices from EDL, EON and FLG. An echo that comes on is empty.
void update_echo();

/// Writes the output of a working echo: `dry` and `wet` are the sums of the voices that bypass it
/// and of those that feed it, and both are heard at the master volume.
void mix_with_echo(int16_t *out, std::span<const Stereo<int32_t>> dry,
                   std::span<const Stereo<int32_t>> wet);

} // namespace snes
