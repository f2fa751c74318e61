/*
 * Runs both resets through one shared sequence, which takes the picture unit's reset as a
 * parameter. Power-on also fills work RAM beforehand. The order matters: mappings precede the
 * processor, and several cartridge chips follow the picture unit.
 */
#include "cores/snes/system/reset.h"

#include <algorithm>

#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/c4.h"
#include "cores/snes/chips/dsp.h"
#include "cores/snes/chips/obc1.h"
#include "cores/snes/chips/sa1.h"
#include "cores/snes/chips/sdd1.h"
#include "cores/snes/chips/seta.h"
#include "cores/snes/chips/spc7110.h"
#include "cores/snes/chips/srtc.h"
#include "cores/snes/chips/superfx.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/system/dma.h"
#include "cores/snes/system/memory_map.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr uint8_t WORK_RAM_AT_POWER_ON = 0x55;

void reset_devices(void reset_ppu())
{
    if (Settings.SuperFx) {
        SuperFX.SetupFlags = 0;
        FxReset(SuperFX);
    }
    std::fill_n(Memory.RegisterShadow, REGISTER_SHADOW_SIZE, uint8_t{0});
    // Cleared on both paths, so video RAM, unlike work RAM, does not outlive the reset button.
    std::fill_n(Memory.VideoRam, VIDEO_RAM_SIZE, uint8_t{0});
    if (Settings.Spc7110)
        MvxSpc7110Reset();
    if (Settings.Sa1) {
        SA1ROMMap(); // the reset vector must come from the first megabyte again
        SA1.char_conv_active = false;
    }

    // Must follow the SA-1 remapping above, because the processor's start address is read through
    // that mapping.
    MvxResetCPU();
    FixROMSpeed();
    reset_ppu();
    MvxResetDMA();
    MvxResetAPU();

    // These come after the picture unit, whose reset fills the register shadow.
    MvxResetSRTC();
    MvxResetDSP1();
    MvxResetSeta();
    MvxSA1Init();
    if (Settings.Sdd1)
        MvxResetSDD1();
    if (Settings.C4)
        MvxInitC4();
    if (Settings.Obc1)
        ResetOBC1();
}

} // namespace

void MvxReset()
{
    // Loading a state passes through here too, then overwrites this fill with the stored work RAM.
    std::fill_n(Memory.WorkRam, WORK_RAM_SIZE, WORK_RAM_AT_POWER_ON);
    reset_devices(MvxResetPPU);
}

void MvxSoftReset()
{
    reset_devices(MvxSoftResetPPU);
}

} // namespace snes
