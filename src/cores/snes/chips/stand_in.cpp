// Inert coprocessors: their windows read as open bus and drop writes. The SA-1 can only be started.
// clang-format off
#include <algorithm>

#include "cores/snes/chips/c4.h"
#include "cores/snes/chips/dsp.h"
#include "cores/snes/chips/obc1.h"
#include "cores/snes/chips/sdd1.h"
#include "cores/snes/chips/seta.h"
#include "cores/snes/chips/spc7110.h"
#include "cores/snes/chips/srtc.h"
#include "cores/snes/chips/superfx.h"
#include "cores/snes/cpu/sa1_cpu.h"

namespace snes {

// Keeps the SA-1's registers as plain shadow bytes, and gives the other chips' functions empty
// bodies or fixed answers. Starting the SA-1 relies on MvxSA1Init having set the reset bit in the
// control shadow, since MvxSetSA1 looks for a write that clears it.
uint8_t MvxGetSA1(uint16_t address) { return shadow(address); }

void MvxSetSA1(uint8_t byte, uint16_t address)
{
    // True only when the reset bit goes from 1 to 0, so writing 0 again starts nothing. It needs
    // the old byte, hence the store comes last.
    if (address == SA1_CONTROL && (shadow(address) & ~byte & SA1_CONTROL_RESET)) {
        SA1.halted_by_control = false;
        start_sa1_processor();
    }
    shadow(address) = byte;
}

void MvxSA1Init()
{
    SA1.running = false;
    SA1.halted_by_control = true;
    SA1.opcodes = nullptr;
    // Must precede the next line, or it would wipe the reset bit that the first start depends on.
    std::fill_n(&shadow(SA1_CONTROL), 0x200, 0);
    shadow(SA1_CONTROL) = SA1_CONTROL_RESET;
}


void MvxResetSDD1() {}
void MvxSetSDD1MemoryMap(unsigned, unsigned) {}
void MvxSDD1PostLoadState() {}
void SDD1_decompress(uint8_t *, const uint8_t *, uint16_t) {}

uint8_t MvxGetSRTC(uint16_t) { return OpenBus; }
void MvxSetSRTC(uint8_t, uint16_t) {}
void MvxResetSRTC() {}
void MvxHardResetSRTC() {}
void MvxSRTCPreSaveState() {}
void MvxSRTCPostLoadState() {}

void MvxSpc7110Init() {}
void MvxSpc7110Reset() {}
uint8_t MvxGetSPC7110(uint16_t) { return OpenBus; }
void MvxSetSPC7110(uint8_t, uint16_t) {}
uint8_t MvxGetSPC7110Byte(uint32_t) { return OpenBus; }
uint8_t *Get7110BasePtr(uint32_t) { return Memory.Rom; }
void MvxUpdateRTC() {}
// Reports that no clock was loaded and leaves the caller's as it was.
bool MvxLoadSPC7110RTC(Spc7110Clock &) { return false; }
bool MvxSaveSPC7110RTC(const Spc7110Clock &) { return true; }

} // namespace snes
