// One of the S-DSP's eight voices: a BRR sample or noise, played at a pitch and shaped by an
// envelope. Between source samples the output is interpolated linearly.
#pragma once

#include "cores/snes/apu/brr.h"
#include "cores/snes/apu/envelope.h"
#include "cores/snes/apu/stereo.h"

#include <span>

namespace snes {

struct SoundVoice {
    int number;
    Envelope envelope;
    BrrDecoder decoder;
    bool is_noise;
    bool decode_pending;   ///< keyed on, and the first block is still to be decoded
    uint8_t source_number; ///< SRCN at key-on
    Stereo<int8_t> volume;
    uint32_t pitch_hz;
    uint32_t step;        ///< source samples per output sample, with 16 bits of fraction
    uint32_t phase;       ///< fraction of the source position
    uint32_t block_index; ///< of `upcoming_sample` in the decoded block
    int32_t cur_sample;   ///< the output before envelope and volume
    int32_t upcoming_sample;
    int32_t interp_delta; ///< added to `cur_sample` until the next source sample is due
};

inline uint8_t voice_bit(const SoundVoice &voice)
{
    return 1 << voice.number;
}

inline bool is_sounding(const SoundVoice &voice)
{
    return voice.envelope.state != ENV_SILENT;
}

/// Key-on: starts the sample and the envelope that the voice's registers name.
void MvxPlaySample(SoundVoice &voice);

/// Passes the voice's ADSR and GAIN registers on to its envelope.
void update_envelope(SoundVoice &voice);

/// Recomputes the step from the pitch, or for a noise voice from the noise clock.
void MvxSetSoundFrequency(SoundVoice &voice);

void MvxSetSoundHertz(SoundVoice &voice, uint32_t pitch_hz);

/// A voice's place in a chain of pitch modulation.
struct Modulation {
    bool modulated;  ///< its pitch follows `wave`
    bool feeds_next; ///< it replaces `wave` by its own output, 0 while it is silent
    int32_t *wave;   ///< one value for each frame
};

/// Adds the voice's next frames to `sum`.
void mix_voice(SoundVoice &voice, std::span<Stereo<int32_t>> sum, Modulation modulation);

} // namespace snes
