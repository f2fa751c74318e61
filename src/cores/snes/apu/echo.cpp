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

void remember(EchoState &echo, size_t &newest, Stereo<int32_t> delayed)
{
    newest = (newest - 1) % ECHO_TAP_COUNT;
    echo.history[newest] = echo.history[newest + ECHO_TAP_COUNT] = delayed;
}

using Taps = std::array<int32_t, ECHO_TAP_COUNT>;

/// The filter's sum, before it is scaled down.
template <Side side> int64_t filter_sum(const EchoState &echo, size_t newest, const Taps &taps)
{
    const Stereo<int32_t> *values = &echo.history[newest];
    int64_t sum = 0;
#pragma GCC unroll 8
    for (size_t tap = 0; tap < ECHO_TAP_COUNT; tap++)
        sum += int64_t{values[tap].*side} * taps[tap];
    return sum;
}

/// Where the echo has grown past 32 bits.
[[gnu::noinline]] int32_t fed_back_wide(int32_t wet, int64_t heard, int32_t feedback)
{
    return saturate<int32_t>(wet + heard * feedback / UNITY);
}

[[gnu::noinline]] int16_t output_wide(int32_t mixed, int64_t heard, int32_t echo_volume)
{
    return clamp_sample((mixed + heard * echo_volume) / UNITY);
}

// A value of the echo below this, times a volume, a feedback or a tap, fits with room to spare.
constexpr int32_t NARROW = 1 << 23;

// Each voice adds at most a full-scale sample times 127/128, and the eight voices' sums, the dry
// and the wet, together at most eight of those. So where the echo is narrow, neither the value fed
// back nor the output's sum before its scaling can leave 32 bits.
constexpr int64_t VOICES_MOST = VOICE_COUNT * int64_t{32768} * (UNITY - 1) / UNITY;
static_assert(VOICES_MOST + NARROW <= INT32_MAX);
static_assert(VOICES_MOST * UNITY + int64_t{NARROW} * UNITY <= INT32_MAX);

/// One side of one frame: refills the ring's `slot` and returns the output value. What the echo
/// holds stays far within 32 bits in practice, and then so does every product here: 64 bits are
/// needed only where an echo with a strong filter and feedback has grown beyond that.
template <Side side, bool filtered>
inline int16_t mix_side(const EchoState &echo, size_t newest, const Taps &taps,
                        Stereo<int32_t> &slot, const Stereo<int32_t> &dry,
                        const Stereo<int32_t> &wet, int32_t feedback, int32_t master_volume,
                        int32_t echo_volume)
{
    const int64_t sum = filtered ? filter_sum<side>(echo, newest, taps) : slot.*side;
    const int32_t mixed = (dry.*side + wet.*side) * master_volume;
    if (sum > -int64_t{NARROW} * UNITY && sum < int64_t{NARROW} * UNITY) [[likely]] {
        const int32_t heard = filtered ? static_cast<int32_t>(sum) / UNITY : sum;
        if (filtered || (heard > -NARROW && heard < NARROW)) [[likely]] {
            slot.*side = wet.*side + heard * feedback / UNITY;
            return clamp_sample((mixed + heard * echo_volume) / UNITY);
        }
    }
    const int64_t heard = filtered ? sum / UNITY : sum;
    slot.*side = fed_back_wide(wet.*side, heard, feedback);
    return output_wide(mixed, heard, echo_volume);
}

template <bool filtered>
void mix_frames(int16_t *out, std::span<const Stereo<int32_t>> dry,
                std::span<const Stereo<int32_t>> wet)
{
    EchoState &echo = SoundData.echo;
    const Stereo<int8_t> master = SoundData.master_vol;
    const Stereo<int8_t> volume = echo.volume;
    const int32_t feedback = echo.feedback;
    const Taps taps = echo.FilterTaps; // a copy, which the stores into the ring cannot change
    // So are these, which the stores would otherwise make the compiler read again each frame.
    const size_t length = echo.length;
    size_t position = echo.position;
    size_t newest = echo.newest;
    for (size_t frame = 0; frame < dry.size(); frame++) {
        Stereo<int32_t> &slot = echo.ring[position];
        if (filtered)
            remember(echo, newest, slot);
        *out++ = mix_side<&Stereo<int32_t>::left, filtered>(
            echo, newest, taps, slot, dry[frame], wet[frame], feedback, master.left, volume.left);
        *out++ = mix_side<&Stereo<int32_t>::right, filtered>(
            echo, newest, taps, slot, dry[frame], wet[frame], feedback, master.right, volume.right);
        if (++position == length)
            position = 0;
    }
    echo.position = position;
    echo.newest = newest;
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
