// A voice's envelope: ADSR or one of the GAIN modes, and the release after key-off. Each phase has
// a duration in milliseconds and a number of steps, from which its rate per output sample follows.
#pragma once

#include <cstdint>

namespace snes {

enum EnvelopeState : uint8_t {
    ENV_SILENT,
    ENV_ATTACK,
    ENV_DECAY,
    ENV_SUSTAIN,
    ENV_RELEASE,
    ENV_DIRECT, ///< a level set through GAIN, or the hold at the top of an increase
    ENV_INC_LINEAR,
    ENV_INC_BENT,
    ENV_DEC_LINEAR,
    ENV_DEC_EXP,
};

constexpr int ENV_MAX_LEVEL = 127;

/// One whole step in `Envelope::accum`.
constexpr uint32_t ENV_STEP = 0x10000;

struct Envelope {
    EnvelopeState state;
    int level;      ///< 0 to ENV_MAX_LEVEL while the voice sounds
    int32_t fixed;  ///< the level with 24 bits of fraction, for the steps smaller than 1
    uint32_t accum; ///< steps due, with 16 bits of fraction
    uint32_t rate;  ///< added to `accum` for every output sample
    int attack_ms, decay_ms, sustain_ms;
    int sustain_level; ///< where the decay ends
};

/// Starts from level 0; MvxFixEnvelope must follow to choose the mode.
void restart_envelope(Envelope &envelope);

/// Takes over a voice's envelope registers. A release cannot be interrupted, and the way back from
/// a GAIN mode to ADSR is the next key-on.
void MvxFixEnvelope(Envelope &envelope, uint8_t gain, uint8_t adsr1, uint8_t adsr2);

/// Begins the release of a sounding voice.
void MvxSetSoundKeyOff(Envelope &envelope);

/// Takes the whole steps that have gathered in `accum`. False when the envelope has died away.
bool step_envelope(Envelope &envelope);

} // namespace snes
