// The working state behind the S-DSP's registers. None of it is saved: a state load rebuilds it
// from the registers.
#pragma once

#include "cores/snes/apu/dsp.h"
#include "cores/snes/apu/echo.h"
#include "cores/snes/apu/voice.h"

namespace snes {

struct SoundEngineState {
    uint32_t rate_hz; ///< the output rate that steps, envelopes and the echo delay assume
    int32_t noise_gen;
    Stereo<int8_t> master_vol;
    std::array<SoundVoice, VOICE_COUNT> voice;
    EchoState echo;
};

extern SoundEngineState SoundData;

enum class SoundReset {
    Partial, ///< through FLG; the echo volume stays
    Full
};

/// Silences the voices and sets the master volume to its maximum. FLG must already forbid the echo.
void MvxResetSound(SoundReset kind);

} // namespace snes
