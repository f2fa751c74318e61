// The S-DSP's 128 registers, which the SPC700 reaches through $F2 (number) and $F3 (data). Their
// values are kept in `APU.dsp_shadow`; a write also updates the voices and the mixer at once.
#pragma once

#include "cores/snes/apu/apu.h"

namespace snes {

constexpr int VOICE_COUNT = 8;

/// Registers come in rows of sixteen: row n holds voice n's registers and filter coefficient n.
constexpr int DSP_ROW_SIZE = 16;

enum DspRowRegister : uint8_t {
    DSP_VOL_LEFT = 0x0,
    DSP_VOL_RIGHT = 0x1,
    DSP_PITCH_LOW = 0x2,
    DSP_PITCH_HIGH = 0x3,
    DSP_SRCN = 0x4,
    DSP_ADSR1 = 0x5,
    DSP_ADSR2 = 0x6,
    DSP_GAIN = 0x7,
    DSP_ENVX = 0x8,
    DSP_OUTX = 0x9,
    DSP_COEFFICIENT = 0xF,
};

enum DspRegister : uint8_t {
    DSP_MVOL_LEFT = 0x0C,
    DSP_MVOL_RIGHT = 0x1C,
    DSP_EVOL_LEFT = 0x2C,
    DSP_EVOL_RIGHT = 0x3C,
    DSP_KON = 0x4C,
    DSP_KOFF = 0x5C,
    DSP_FLG = 0x6C,
    DSP_ENDX = 0x7C,
    DSP_EFB = 0x0D,
    DSP_PMON = 0x2D,
    DSP_NON = 0x3D,
    DSP_EON = 0x4D,
    DSP_DIR = 0x5D,
    DSP_EDL = 0x7D,
};

enum DspFlagBits : uint8_t {
    FLG_NOISE_CLOCK = 0x1F,
    FLG_ECHO_DISABLED = 0x20,
    FLG_MUTE = 0x40, ///< kept, but without effect
    FLG_SOFT_RESET = 0x80,
};

inline uint8_t &dsp_register(DspRegister number)
{
    return APU.dsp_shadow[number];
}

inline uint8_t &dsp_register(int row, DspRowRegister column)
{
    return APU.dsp_shadow[row * DSP_ROW_SIZE + column];
}

/// The power-on state of the registers and of the sound engine.
void reset_dsp();

/// Write and read of the register whose number is at $F2.
void MvxSetAPUDSP(uint8_t value);
uint8_t MvxGetAPUDSP();

/// Gives the freshly reset engine the settings of the restored registers. Voices are not part of
/// a state, so they stay silent until their next key-on.
void MvxFixSoundAfterSnapshotLoad();

} // namespace snes
