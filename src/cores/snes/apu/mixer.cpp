/*
 * Mixes the voices into a dry and a wet sum, then scales, clamps and interleaves them, with or
 * without the echo. It also owns the engine state and resets it, and MvxSetPlaybackRate must
 * supply a rate before pitches and delays mean anything.
 */
#include "cores/snes/apu/mixer.h"

#include "cores/snes/apu/sound_engine.h"

#include <algorithm>

namespace snes {

SoundEngineState SoundData;

namespace {

constexpr size_t MAX_FRAMES = MAX_MIX_VALUES / 2;

// A voice is summed into one of the two, according to whether it feeds the echo.
std::array<Stereo<int32_t>, MAX_FRAMES> MixBuffer;
std::array<Stereo<int32_t>, MAX_FRAMES> EchoBuffer;
std::array<int32_t, MAX_FRAMES> wave;

std::span<Stereo<int32_t>> silence(std::span<Stereo<int32_t>> buffer, size_t frames)
{
    std::fill_n(buffer.begin(), frames, Stereo<int32_t>{});
    return buffer.first(frames);
}

// With PMON at 0x04 voice 2 is modulated and voice 1 feeds it. All voices share one wave buffer,
// so they have to be mixed in ascending order.
Modulation modulation_of(const SoundVoice &voice)
{
    // Voice 0 has no voice before it, and noise has no pitch.
    const unsigned modulated = dsp_register(DSP_PMON) & ~dsp_register(DSP_NON) & ~1u;
    return {.modulated = (modulated & voice_bit(voice)) != 0,
            .feeds_next = (modulated >> 1 & voice_bit(voice)) != 0,
            .wave = wave.data()};
}

void mix_without_echo(int16_t *out, std::span<const Stereo<int32_t>> sum)
{
    const Stereo<int8_t> master = SoundData.master_vol;
    // The sum is clamped only after scaling, so loud voices can still fit at a low master volume.
    for (const Stereo<int32_t> &frame : sum) {
        *out++ = clamp_sample(frame.left * master.left / UNITY);
        *out++ = clamp_sample(frame.right * master.right / UNITY);
    }
}

} // namespace

void MvxInitSound()
{
    SoundData.rate_hz = 0;
    reset_dsp();
}

void MvxResetSound(SoundReset kind)
{
    for (int number = 0; number < VOICE_COUNT; number++) {
        SoundData.voice[number] = {};
        // Clearing the voice wiped its number as well.
        SoundData.voice[number].number = number;
    }
    SoundData.noise_gen = 1;
    SoundData.master_vol = FULL_VOLUME;

    EchoState &echo = SoundData.echo;
    echo.FilterTaps = {UNITY - 1};
    echo.feedback = 0;
    echo.position = 0;
    if (kind == SoundReset::Full)
        echo.volume = {};
    // With FLG forbidding the echo this sets the mask to 0, so the ring is emptied when the echo
    // next comes on.
    update_echo();
}

void MvxSetPlaybackRate(int rate)
{
    // Has to be stored first, as the echo's length is computed from it.
    SoundData.rate_hz = rate;
    update_echo();
    for (SoundVoice &voice : SoundData.voice)
        MvxSetSoundFrequency(voice);
}

void MvxMixSamples(int16_t *out, int count)
{
    const size_t frames = count / 2;
    // A delay of 0 leaves the ring without length, so all voices then go to the dry sum.
    const uint8_t echo_voices = SoundData.echo.length != 0 ? SoundData.echo.mask : 0;
    const auto dry = silence(MixBuffer, frames);
    const auto wet = silence(EchoBuffer, echo_voices != 0 ? frames : 0);
    for (SoundVoice &voice : SoundData.voice)
        mix_voice(voice, echo_voices & voice_bit(voice) ? wet : dry, modulation_of(voice));

    if (echo_voices != 0)
        mix_with_echo(out, dry, wet);
    else
        mix_without_echo(out, dry);
}

} // namespace snes
