// The sound unit as the rest of the console sees it: the SPC700 with its 64 KB of RAM, boot ROM,
// four ports and three timers, and the calls that keep it in step with the main CPU. Its clock is
// counted in master cycles since the start of the current line, like the main CPU's.
//
// The S-DSP behind $F2/$F3 is in dsp.h and the samples come from mixer.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace snes {

constexpr size_t APU_RAM_SIZE = 0x10000;
constexpr size_t APU_ROM_SIZE = 64;
constexpr size_t APU_PORT_COUNT = 4;
constexpr size_t APU_TIMER_COUNT = 3;
constexpr size_t DSP_REGISTER_COUNT = 128;

/// Master cycles of one SPC700 cycle, unless a title needs a faster sound processor.
constexpr int32_t APU_DEFAULT_CYCLE_UNIT = 21;

/// A wait address that no instruction has.
constexpr uint32_t APU_NO_WAIT_ADDRESS = UINT32_MAX;

/// The SPC700's registers.
struct SoundCpuRegisters {
    uint16_t pc;
    uint8_t A, X, Y, S;
    uint8_t P;              ///< only I, H, B and P live here; the other flags follow
    uint8_t carry_flag;     ///< 0 or 1
    uint8_t overflow_flag;  ///< 0 or 1
    uint16_t zero_negative; ///< Z: the low byte is 0. N: bit 7 of either byte is set
    uint16_t direct_page;   ///< $0000 or $0100, following the P flag
    bool running;           ///< false after SLEEP or STOP and while an idle loop is skipped
    uint16_t opcode_pc;     ///< address of the instruction being executed
    uint32_t wait_pc1;      ///< the latest instruction that read a port or a counter
    uint32_t wait_pc2;      ///< the one before it
    uint32_t wait_count;    ///< events since then that may end an idle loop
    int32_t cycle_unit = APU_DEFAULT_CYCLE_UNIT; ///< set for the cartridge before the reset
    int32_t branch_cycles;                       ///< extra master cycles of a taken branch
};

/// What surrounds the SPC700.
struct SoundUnitState {
    int32_t cycle_count;
    bool rom_shown;
    uint8_t keyed_voices;
    std::array<uint8_t, APU_PORT_COUNT> ports_out; ///< the input ports are RAM $F4-$F7
    std::array<uint8_t, DSP_REGISTER_COUNT> dsp_shadow;
    std::array<uint8_t, APU_ROM_SIZE> ram_under_rom;
    std::array<uint16_t, APU_TIMER_COUNT> timer_count;
    std::array<uint16_t, APU_TIMER_COUNT> timer_limit;
    std::array<bool, APU_TIMER_COUNT> timer_on;
    std::array<uint8_t, APU_RAM_SIZE> ram;
};

extern SoundCpuRegisters IAPU;
extern SoundUnitState APU;

/// Clears the sound unit at core start-up. Nothing is allocated, so there is nothing to release.
void MvxInitAPU();

/// Power-on state of the SPC700, its RAM, the timers and the S-DSP. Takes the instruction costs
/// from `IAPU.cycle_unit` and copies `Settings.ApuMaster` to `Settings.ApuEnabled`.
void MvxResetAPU();

/// Executes at least one instruction, and goes on until the clock has passed `cycles`.
void MvxAPURunPast(int32_t cycles);

/// Whether the SPC700 runs and has not yet passed the main CPU's `cycles`.
inline bool apu_is_behind(int32_t cycles)
{
    return APU.cycle_count <= cycles && IAPU.running;
}

/// Brings a running SPC700 just past the main CPU's `cycles`: before every main-CPU instruction,
/// and after a DMA transfer.
inline void MvxAPUCatchUp(int32_t cycles)
{
    if (apu_is_behind(cycles))
        MvxAPURunPast(cycles);
}

/// The catch-up while the main CPU skips idle time up to `next_event`. An SPC700 that turns out to
/// be idle too jumps there instead of going to sleep. Does nothing while the SPC700 sleeps.
void MvxAPURunToEvent(int32_t next_event);

/// Moves the clock to the time base of the next line; a sleeping SPC700 starts that line at 0.
inline void MvxAPUEndLine(int32_t line_cycles)
{
    APU.cycle_count = IAPU.running ? APU.cycle_count - line_cycles : 0;
}

/// Ticks the timers at the start of `line`.
void MvxAPUStepTimers(int32_t line);

/// Wakes the SPC700 (unless the sound unit is disabled), as the end of a DMA transfer does.
void MvxAPUWake();

/// The main CPU's accesses to $2140-$217F. Both wake the SPC700.
uint8_t MvxAPUReadPort(uint16_t address);
void MvxAPUWritePort(uint8_t value, uint16_t address);

/// The sound unit's share of a save state: `APU` (224 bytes), `IAPU` (60) and the RAM.
constexpr size_t APU_STATE_SIZE = 224 + 60 + APU_RAM_SIZE;

/// Packs the status word itself, so the main loop has nothing to prepare.
void MvxSaveAPUState(std::span<uint8_t, APU_STATE_SIZE> state);

/// Loads onto a freshly reset machine, makes any damaged field harmless and rebuilds the sound
/// engine (MvxFixSoundAfterSnapshotLoad).
void MvxLoadAPUState(std::span<const uint8_t, APU_STATE_SIZE> state);

} // namespace snes
