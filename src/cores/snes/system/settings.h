// The core's configuration and the facts about the loaded cartridge. None of it is saved in a
// state, so a state always belongs to the cartridge that is loaded.
#pragma once

#include <cstdint>

namespace snes {

// All time is counted in master cycles since the start of the current line. A line has 340 dots
// of 4 cycles, but for dots 323 and 327, which take 6; H-blank begins at dot 274.
constexpr int32_t STANDARD_LINE_CYCLES = 1364;
constexpr int32_t STANDARD_HBLANK_START = 274 * 4;
constexpr int32_t DOTS_PER_LINE = 340;
constexpr int32_t CYCLES_PER_DOT = 4;
constexpr int32_t NTSC_LINES = 262;
constexpr int32_t PAL_LINES = 312;

enum SetaChipKind : int8_t {
    SETA_NONE,
    SETA_ST010,
    SETA_ST011,
    SETA_ST018
};

struct CoreSettings {
    // Timing
    int32_t LineCycles = STANDARD_LINE_CYCLES;
    int32_t HBlankStart = STANDARD_HBLANK_START;
    uint32_t CyclesPercent = 100;
    bool IdleLoopSkip = false; // for all three processors; some titles switch it off
    bool IdleLoopSkipMaster = true;
    bool Pal = false;
    bool ForcePal = false;
    bool ForceNtsc = false;
    bool NoPatch = false; // the IPS patch beside the image is left out

    // Sound
    bool ApuEnabled = true; // every reset of the sound unit copies ApuMaster here
    bool ApuMaster = true;
    bool InterpolateSound = true;

    // Picture
    bool DrawLayers = true;
    bool HiResOutput = true;
    bool Mode7Smoothing = false;
    uint16_t DisplayColour = 0; // RGB565, for the built-in font

    // Controllers: the cartridge set-up starts each permission from its master value.
    uint32_t ControllerOption = 1;
    bool SwapJoypads = false;
    bool Multitap = false;
    bool Mouse = false;
    bool Scope = false;
    bool MultitapMaster = true;
    bool MouseMaster = true;
    bool ScopeMaster = true;

    // What the cartridge carries
    bool SuperFx = false;
    bool Dsp1 = false; // also DSP-2 and DSP-4
    bool Sa1 = false;
    bool C4 = false;
    bool Sdd1 = false;
    bool Srtc = false;
    bool Spc7110 = false;
    bool Spc7110Rtc = false;
    bool Obc1 = false;
    bool BsCartridge = false;
    SetaChipKind SetaChip = SETA_NONE;

    // Set by title
    bool FxCapped = false;     // the SuperFX gets an instruction budget for each line,
    bool FxTitleFix = false;   // unless this is set, which also holds one background offset
    bool KeepTimerIrq = false; // a write to $4200 leaves a raised timer IRQ alone

    bool ApplyCheats = true;
    bool InterleaveOff = false; // the loader's second attempt takes the image as it is
};

// Departures from the general rules that single titles need; reset by every load.
struct GameFixes {
    bool RandomSoundPorts = false;  // the sound ports read as noise on line 0
    bool EnvelopeReadable = false;  // a voice's ENVX register shows its level
    uint8_t SaveRamFill = 0x60;     // battery RAM before its file is read
    bool HdmaResetsOam = false;     // HDMA to $2104 always starts at one OAM address
    bool ForceMasterVolume = false; // the master volume is full whatever MVOL holds
};

inline CoreSettings Settings;
inline GameFixes SNESGameFixes;

inline int32_t lines_per_frame()
{
    return Settings.Pal ? PAL_LINES : NTSC_LINES;
}

} // namespace snes
