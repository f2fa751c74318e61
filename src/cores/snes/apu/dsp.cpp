/*
 * Turns the SPC700's accesses to the data port into changes of the sound engine. A write to KON or
 * KOFF goes straight to the voices; other writes are stored in the shadow and then passed to
 * register_written, which picks the function for that register. Those functions take their values
 * from the shadow, so the store has to come first, and the same functions can set up the engine
 * again after a state load. Both resets put FLG in place before they call MvxResetSound, because
 * the echo is set up from that register.
 */
#include "cores/snes/apu/dsp.h"

#include "cores/snes/apu/apu_memory.h"
#include "cores/snes/apu/sound_engine.h"
#include "cores/snes/system/settings.h"

#include <utility>

namespace snes {
namespace {

constexpr uint16_t PITCH_MASK = 0x3FFF;
constexpr uint32_t HZ_PER_PITCH_UNIT = 8;
constexpr uint8_t FLG_AFTER_RESET = FLG_MUTE | FLG_ECHO_DISABLED;

// A key-on is held back while the voice's KOFF bit is set. It waits in KeyOn until some other
// register is written, and from then on in KeyOnPrev for a KOFF write that clears the bit.
uint8_t KeyOn;
uint8_t KeyOnPrev;

Stereo<int8_t> signed_pair(uint8_t left, uint8_t right)
{
    return {static_cast<int8_t>(left), static_cast<int8_t>(right)};
}

// Each of these passes registers on to the engine.

void apply_volume(int voice)
{
    SoundData.voice[voice].volume =
        signed_pair(dsp_register(voice, DSP_VOL_LEFT), dsp_register(voice, DSP_VOL_RIGHT));
}

// Only 14 bits count: a pitch of 0x1000 is 4096 * 8 = 32768 Hz, and the highest, 0x3FFF, is 131064
// Hz.
void apply_pitch(int voice)
{
    const uint32_t pitch =
        dsp_register(voice, DSP_PITCH_HIGH) << 8 | dsp_register(voice, DSP_PITCH_LOW);
    MvxSetSoundHertz(SoundData.voice[voice], (pitch & PITCH_MASK) * HZ_PER_PITCH_UNIT);
}

void apply_coefficient(int tap)
{
    SoundData.echo.FilterTaps[tap] = static_cast<int8_t>(dsp_register(tap, DSP_COEFFICIENT));
}

void apply_master_volume()
{
    SoundData.master_vol =
        SNESGameFixes.ForceMasterVolume
            ? FULL_VOLUME
            : signed_pair(dsp_register(DSP_MVOL_LEFT), dsp_register(DSP_MVOL_RIGHT));
}

void apply_echo_volume()
{
    SoundData.echo.volume = signed_pair(dsp_register(DSP_EVOL_LEFT), dsp_register(DSP_EVOL_RIGHT));
}

void apply_echo_feedback()
{
    SoundData.echo.feedback = static_cast<int8_t>(dsp_register(DSP_EFB));
}

void apply_noise_voices()
{
    for (SoundVoice &voice : SoundData.voice)
        voice.is_noise = dsp_register(DSP_NON) & voice_bit(voice);
}

void apply_flags()
{
    // FLG holds the echo switch as well as the noise clock, so a write concerns the echo and the
    // voices that play noise.
    update_echo();
    for (SoundVoice &voice : SoundData.voice) {
        if (voice.is_noise)
            MvxSetSoundFrequency(voice);
    }
}

void soft_reset()
{
    // Keeps the noise clock and drops the reset bit itself: 0x9F becomes 0x1F | 0x60 = 0x7F.
    dsp_register(DSP_FLG) = (dsp_register(DSP_FLG) & FLG_NOISE_CLOCK) | FLG_AFTER_RESET;
    dsp_register(DSP_ENDX) = dsp_register(DSP_KOFF) = dsp_register(DSP_KON) = 0;
    MvxResetSound(SoundReset::Partial);
}

void start_voice(SoundVoice &voice)
{
    const uint8_t bit = voice_bit(voice);
    // The start uses up a key-on waiting in KeyOnPrev. If the bit stayed, each later KOFF write
    // with this voice's bit clear would start the sample again.
    KeyOnPrev &= ~bit;
    APU.keyed_voices |= bit;
    dsp_register(DSP_ENDX) &= ~bit;
    MvxPlaySample(voice);
}

void release_voice(SoundVoice &voice)
{
    const uint8_t bit = voice_bit(voice);
    KeyOnPrev &= ~bit;
    APU.keyed_voices &= ~bit;
    dsp_register(DSP_KON) &= ~bit;
    MvxSetSoundKeyOff(voice.envelope);
}

/// KON itself is never stored.
void write_key_on(uint8_t voices)
{
    // With KOFF at 0x02, a KON write of 0x03 starts voice 0 and leaves voice 1 waiting in KeyOn.
    const uint8_t held_back = voices & dsp_register(DSP_KOFF);
    KeyOn |= held_back;
    for (SoundVoice &voice : SoundData.voice) {
        if (voices & ~held_back & voice_bit(voice))
            start_voice(voice);
    }
}

void write_key_off(uint8_t voices)
{
    // A set bit releases a keyed voice, and a clear one starts a voice waiting in KeyOnPrev. KeyOn
    // is not looked at, so a KOFF write that directly follows the held-back KON starts nothing.
    for (SoundVoice &voice : SoundData.voice) {
        const uint8_t bit = voice_bit(voice);
        if (voices & APU.keyed_voices & bit)
            release_voice(voice);
        else if (~voices & KeyOnPrev & bit)
            start_voice(voice);
    }
    dsp_register(DSP_KOFF) = voices;
}

void row_register_written(int row, uint8_t column, bool changed)
{
    switch (column) {
    case DSP_VOL_LEFT:
    case DSP_VOL_RIGHT:
        return apply_volume(row);
    case DSP_PITCH_LOW:
    case DSP_PITCH_HIGH:
        return apply_pitch(row);
    case DSP_ADSR1:
    case DSP_ADSR2:
    case DSP_GAIN:
        // Writing the same value again leaves a running envelope alone, whereas volume and pitch
        // are applied on every write.
        if (changed)
            update_envelope(SoundData.voice[row]);
        return;
    case DSP_COEFFICIENT:
        return apply_coefficient(row);
    }
}

/// SRCN, DIR and PMON are read when they are needed. ESA has no effect, because the echo has a
/// buffer of its own.
void register_written(uint8_t number, bool changed)
{
    switch (number) {
    case DSP_MVOL_LEFT:
    case DSP_MVOL_RIGHT:
        return apply_master_volume();
    case DSP_EVOL_LEFT:
    case DSP_EVOL_RIGHT:
        return apply_echo_volume();
    case DSP_FLG:
        return dsp_register(DSP_FLG) & FLG_SOFT_RESET ? soft_reset() : apply_flags();
    case DSP_ENDX:
        // The value just stored is dropped: a write of any value clears the end bits of all
        // voices.
        dsp_register(DSP_ENDX) = 0;
        return;
    case DSP_EFB:
        return apply_echo_feedback();
    case DSP_NON:
        if (changed)
            apply_noise_voices();
        return;
    case DSP_EON:
    case DSP_EDL:
        return update_echo();
    default:
        return row_register_written(number / DSP_ROW_SIZE, number % DSP_ROW_SIZE, changed);
    }
}

} // namespace

void reset_dsp()
{
    APU.dsp_shadow = {};
    dsp_register(DSP_FLG) = FLG_AFTER_RESET;
    APU.keyed_voices = KeyOn = KeyOnPrev = 0;
    MvxResetSound(SoundReset::Full);
}

void MvxSetAPUDSP(uint8_t value)
{
    const uint8_t number = APU.ram[APU_DSP_REGISTER];
    if (number == DSP_KON)
        return write_key_on(value);
    if (number == DSP_KOFF)
        return write_key_off(value);

    // Also happens for numbers from 0x80 up, whose writes are otherwise ignored.
    KeyOnPrev |= std::exchange(KeyOn, 0);
    if (number < DSP_REGISTER_COUNT)
        register_written(number, std::exchange(APU.dsp_shadow[number], value) != value);
}

uint8_t MvxGetAPUDSP()
{
    // Reads wrap where writes do not: number 0x8C reads register 0x0C.
    const size_t number = APU.ram[APU_DSP_REGISTER] % DSP_REGISTER_COUNT;
    const SoundVoice &voice = SoundData.voice[number / DSP_ROW_SIZE];
    switch (number % DSP_ROW_SIZE) {
    case DSP_ENVX:
        return SNESGameFixes.EnvelopeReadable && is_sounding(voice) ? voice.envelope.level : 0;
    case DSP_OUTX:
        // Merges both bytes of the sample, so 0x1234 reads as 0x12 | 0x34 = 0x36.
        return is_sounding(voice) ? voice.cur_sample >> 8 | voice.cur_sample : 0;
    default:
        return APU.dsp_shadow[number];
    }
}

void MvxFixSoundAfterSnapshotLoad()
{
    apply_master_volume();
    apply_echo_volume();
    apply_echo_feedback();
    apply_noise_voices();
    // Row n belongs to voice n and to tap n, so the eight rows restore the whole filter too.
    for (int row = 0; row < VOICE_COUNT; row++) {
        apply_volume(row);
        apply_pitch(row);
        apply_coefficient(row);
    }
    update_echo();
}

} // namespace snes
