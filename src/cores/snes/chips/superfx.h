// The SuperFX graphics processor, as the console drives it. It never runs beside the console's
// processor: it runs inside the register write that starts it and at the end of each line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cores/snes/system/memory.h"

namespace snes {

// The register window; it keeps its bytes in the register shadow.
enum FxRegister : uint16_t {
    FX_WINDOW = 0x3000,
    FX_R15_HIGH = 0x301F,
    FX_SFR_LOW = 0x3030,
    FX_SFR_HIGH = 0x3031,
    FX_PBR = 0x3034,
    FX_ROMBR = 0x3036,
    FX_CFGR = 0x3037,
    FX_SCBR = 0x3038,
    FX_CLSR = 0x3039,
    FX_SCMR = 0x303A,
    FX_RAMBR = 0x303C,
    FX_CBR = 0x303E,
    FX_CACHE = 0x3100,
    FX_WINDOW_END = 0x3300,
};

constexpr uint8_t FX_SFR_LOW_GO = 0x20;
constexpr uint8_t FX_SFR_HIGH_IRQ = 0x80;
constexpr uint8_t FX_BANK_MASK = 0x7F; // of PBR and ROMBR
constexpr uint8_t FX_CFGR_NO_IRQ = 0x80;
constexpr uint8_t FX_CLSR_FAST = 0x01;
constexpr uint8_t FX_SCMR_COLOUR_MODE = 0x03;
constexpr uint8_t FX_SCMR_HEIGHT_LOW = 0x04;
constexpr uint8_t FX_SCMR_OWNS_MEMORY = 0x18; // RAN and RON: the RAM and the ROM are the chip's
constexpr uint8_t FX_SCMR_HEIGHT_HIGH = 0x20;

// Called once for each SuperFX cartridge, when its image is in place.
void FxLoadCartridge(const GsuSetup &setup);

// Called by every machine reset of such a cartridge, so also before a state is loaded.
void FxReset(const GsuSetup &setup);

// Runs the chip if GO is set and it owns ROM and RAM: to its STOP, or for the title's budget.
// A program that outlasts millions of instructions goes on under that budget too, until it stops.
// Raises IRQ_SOURCE_SUPERFX when it has stopped with its IRQ flag set.
void MvxSuperFXExec();

// What a save state keeps of the chip beyond its window and its RAM, so that a program that a
// line's budget paused goes on as it would have: the opcode that it has fetched, the registers that
// a TO, FROM or WITH has chosen, COLOR, the plot options, where SBK stores, whether the cache is
// active and whether the program has outlasted an unlimited run. All zeros, as in states that lack
// some or all of it, is the chip as a reset leaves it.
constexpr size_t FX_STATE_SIZE = 8;
void FxSaveState(std::span<uint8_t, FX_STATE_SIZE> state);
void FxLoadState(std::span<const uint8_t, FX_STATE_SIZE> state); // after the machine's reset

void FxFlushCache();
void fx_dirtySCBR();
void fx_updateRamBank(uint8_t byte);

// The console has written to this address of the cache window.
void FxCacheWriteAccess(uint16_t address);

} // namespace snes
