#include "cores/snes/apu/echo.h"

#include "cores/snes/apu/sound_engine.h"

#include <algorithm>

namespace snes {
namespace {

// A unit of EDL is 16 ms: 512 samples at the chip's own rate.
constexpr uint8_t EDL_MASK = 0x0F;
constexpr size_t FRAMES_PER_DELAY_UNIT = 512;
constexpr size_t CHIP_RATE_HZ = 32000;

using Side = int32_t Stereo<int32_t>::*;

/// Coefficients that are all 0, or 0 but for a first one of 127, let the echo pass unchanged.
bool is_filtered(const EchoState &echo)
{
    const auto later_taps = std::span(echo.FilterTaps).subspan(1);
    return (echo.FilterTaps[0] != 0 && echo.FilterTaps[0] != UNITY - 1) ||
           std::ranges::any_of(later_taps, [](int32_t tap) { return tap != 0; });
}

void remember(EchoState &echo, Stereo<int32_t> delayed)
{
    echo.newest = (echo.newest - 1) % ECHO_TAP_COUNT;
    echo.history[echo.newest] = echo.history[echo.newest + ECHO_TAP_COUNT] = delayed;
}

template <Side side> int64_t filter(const EchoState &echo)
{
    const Stereo<int32_t> *values = &echo.history[echo.newest];
    int64_t sum = 0;
#pragma GCC unroll 8
    for (size_t tap = 0; tap < ECHO_TAP_COUNT; tap++)
        sum += int64_t{values[tap].*side} * echo.FilterTaps[tap];
    return sum / UNITY;
}

/// One side of one frame: refills the ring's `slot` and returns the output value.
template <Side side, bool filtered>
inline int16_t mix_side(const EchoState &echo, Stereo<int32_t> &slot, const Stereo<int32_t> &dry,
                        const Stereo<int32_t> &wet, int32_t master_volume, int32_t echo_volume)
{
    const int64_t heard = filtered ? filter<side>(echo) : slot.*side;
    slot.*side = saturate<int32_t>(wet.*side + heard * echo.feedback / UNITY);
    return clamp_sample(((dry.*side + wet.*side) * master_volume + heard * echo_volume) / UNITY);
}

template <bool filtered>
void mix_frames(int16_t *out, std::span<const Stereo<int32_t>> dry,
                std::span<const Stereo<int32_t>> wet)
{
    EchoState &echo = SoundData.echo;
    const Stereo<int8_t> master = SoundData.master_vol;
    for (size_t frame = 0; frame < dry.size(); frame++) {
        Stereo<int32_t> &slot = echo.ring[echo.position];
        if (filtered)
            remember(echo, slot);
        *out++ = mix_side<&Stereo<int32_t>::left, filtered>(echo, slot, dry[frame], wet[frame],
                                                            master.left, echo.volume.left);
        *out++ = mix_side<&Stereo<int32_t>::right, filtered>(echo, slot, dry[frame], wet[frame],
                                                             master.right, echo.volume.right);
        if (++echo.position == echo.length)
            echo.position = 0;
    }
}

} // namespace

void update_echo()
{
    EchoState &echo = SoundData.echo;
    const size_t delay = dsp_register(DSP_EDL) & EDL_MASK;
    echo.length = std::min(delay * FRAMES_PER_DELAY_UNIT * SoundData.rate_hz / CHIP_RATE_HZ,
                           ECHO_RING_FRAMES);
    echo.position = echo.length != 0 ? echo.position % echo.length : 0;

    const uint8_t mask = dsp_register(DSP_FLG) & FLG_ECHO_DISABLED ? 0 : dsp_register(DSP_EON);
    if (mask != 0 && echo.mask == 0) {
        echo.ring = {};
        echo.history = {};
    }
    echo.mask = mask;
}

void mix_with_echo(int16_t *out, std::span<const Stereo<int32_t>> dry,
                   std::span<const Stereo<int32_t>> wet)
{
    if (is_filtered(SoundData.echo))
        mix_frames<true>(out, dry, wet);
    else
        mix_frames<false>(out, dry, wet);
}

} // namespace snes
