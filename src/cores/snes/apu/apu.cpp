/*
 * Keeps the sound unit's registers, timers and ports, all held in the shared `APU` and `IAPU`. A
 * write from the SPC700 lands in `write_apu_register`, which sorts it by address, while the main
 * CPU comes in through the port calls. Each port has two separate bytes: the SPC700's output in
 * `ports_out` and the main CPU's in RAM. Timer steps and port accesses raise `wait_count` and wake
 * the SPC700, so that a skipped polling loop sees the change.
 */
#include "cores/snes/apu/apu.h"

#include "cores/snes/apu/apu_memory.h"
#include "cores/snes/apu/boot_rom.h"
#include "cores/snes/apu/dsp.h"
#include "cores/snes/apu/spc700.h"
#include "cores/snes/system/settings.h"

#include <algorithm>

namespace snes {

SoundUnitState APU;

namespace {

enum ControlBits : uint8_t {
    CONTROL_CLEAR_PORTS_0_1 = 0x10,
    CONTROL_CLEAR_PORTS_2_3 = 0x20,
    CONTROL_SHOW_ROM = 0x80,
};

constexpr uint8_t COUNTER_MASK = 0x0F;

// Timer 2 runs at 64 kHz and the other two at 8 kHz: four ticks a line, and one every other line.
constexpr size_t FAST_TIMER = 2;
constexpr uint16_t FAST_TICKS_PER_LINE = 4;

// A stored 0 becomes 256. A running timer's limit must not be 0, or the subtracting loop in
// `MvxAPUStepTimers` would never end.
void load_timer_limit(size_t timer)
{
    const uint8_t limit = APU.ram[APU_TIMER_LIMITS + timer];
    APU.timer_limit[timer] = limit != 0 ? limit : APU_MAX_TIMER_LIMIT;
}

void switch_timer(size_t timer, bool on)
{
    // Only a switch from off to on restarts the timer; writing $F1 again with the bit still set
    // keeps its progress.
    if (on && !APU.timer_on[timer]) {
        APU.timer_count[timer] = 0;
        APU.ram[APU_TIMER_COUNTERS + timer] = 0;
        load_timer_limit(timer);
    }
    APU.timer_on[timer] = on;
}

void step_counter(size_t timer)
{
    uint8_t &counter = APU.ram[APU_TIMER_COUNTERS + timer];
    counter = (counter + 1) & COUNTER_MASK;
    IAPU.wait_count++;
    IAPU.running = true;
}

void show_rom(bool shown)
{
    // `MvxAPUSetByte` also stores writes to this range in `ram_under_rom`, so hiding the ROM
    // brings out bytes written while it was shown.
    if (shown != APU.rom_shown)
        std::ranges::copy(shown ? APUROM : APU.ram_under_rom, &APU.ram[APU_ROM]);
    APU.rom_shown = shown;
}

/// The RAM comes up as alternating runs of 32 bytes of $00 and of $FF.
void fill_power_on_pattern()
{
    constexpr size_t RUN = 32;
    for (size_t address = 0; address < APU_RAM_SIZE; address += RUN)
        std::fill_n(&APU.ram[address], RUN, uint8_t(address & RUN ? 0xFF : 0x00));
}

void note_port_access()
{
    IAPU.wait_count++;
    MvxAPUWake();
}

} // namespace

void write_apu_register(uint8_t value, uint32_t address)
{
    if (address == APU_DSP_DATA) {
        MvxSetAPUDSP(value);
    } else if (within(address, APU_PORTS, APU_PORT_COUNT)) {
        APU.ports_out[address - APU_PORTS] = value;
    } else if (address == APU_CONTROL) {
        MvxSetAPUControl(value);
    } else if (address < APU_TIMER_COUNTERS) {
        APU.ram[address] = value;
        if (address >= APU_TIMER_LIMITS)
            load_timer_limit(address - APU_TIMER_LIMITS);
    }
}

void MvxSetAPUControl(uint8_t value)
{
    for (size_t timer = 0; timer < APU_TIMER_COUNT; timer++)
        switch_timer(timer, value >> timer & 1);
    if (value & CONTROL_CLEAR_PORTS_0_1)
        APU.ram[APU_PORTS] = APU.ram[APU_PORTS + 1] = 0;
    if (value & CONTROL_CLEAR_PORTS_2_3)
        APU.ram[APU_PORTS + 2] = APU.ram[APU_PORTS + 3] = 0;
    show_rom(value & CONTROL_SHOW_ROM);
    APU.ram[APU_CONTROL] = value;
}

void MvxInitAPU()
{
    IAPU = {};
    APU = {};
}

void MvxResetAPU()
{
    Settings.ApuEnabled = Settings.ApuMaster;
    APU = {};
    // Must come before the ROM is shown, since the pattern covers the whole RAM.
    fill_power_on_pattern();
    APU.ram_under_rom = APUROM;
    MvxSetAPUControl(CONTROL_SHOW_ROM);
    reset_spc700();
    MvxAPUWake();
    reset_dsp();
}

void MvxAPUStepTimers(int32_t line)
{
    if (APU.timer_on[FAST_TIMER]) {
        uint16_t &count = APU.timer_count[FAST_TIMER];
        const uint16_t limit = APU.timer_limit[FAST_TIMER];
        // The remainder carries over: with a limit of 10, a count of 8 becomes 12, steps the
        // counter once and leaves 2. A limit of 1 steps it four times.
        for (count += FAST_TICKS_PER_LINE; count >= limit; count -= limit)
            step_counter(FAST_TIMER);
    }
    if (line % 2 == 0)
        return;
    for (size_t timer = 0; timer < FAST_TIMER; timer++) {
        if (APU.timer_on[timer] && ++APU.timer_count[timer] >= APU.timer_limit[timer]) {
            APU.timer_count[timer] = 0;
            step_counter(timer);
        }
    }
}

void MvxAPUWake()
{
    IAPU.running = Settings.ApuEnabled;
}

uint8_t MvxAPUReadPort(uint16_t address)
{
    note_port_access();
    // The four ports repeat through the range: $2145 reads port 1.
    return APU.ports_out[address % APU_PORT_COUNT];
}

void MvxAPUWritePort(uint8_t value, uint16_t address)
{
    APU.ram[APU_PORTS + address % APU_PORT_COUNT] = value;
    note_port_access();
}

} // namespace snes
