// The SPC700's address space: flat RAM with the I/O registers at $00F0-$00FF and the boot ROM at
// $FFC0-$FFFF. The ROM is shown by copying it into the RAM, and most registers keep their value in
// the RAM byte at their address, so an ordinary read is one comparison and one load.
#pragma once

#include "cores/snes/apu/apu.h"
#include "cores/snes/apu/dsp.h"

namespace snes {

enum ApuAddress : uint16_t {
    APU_IO = 0x00F0,
    APU_CONTROL = 0x00F1,
    APU_DSP_REGISTER = 0x00F2,
    APU_DSP_DATA = 0x00F3,
    APU_PORTS = 0x00F4,
    APU_TIMER_LIMITS = 0x00FA,
    APU_TIMER_COUNTERS = 0x00FD,
    APU_PAGE_ONE = 0x0100, ///< the stack, and the direct page while the P flag is set
    APU_ROM = 0xFFC0,
    APU_RESET_VECTOR = 0xFFFE,
};

/// The longest period of a timer in ticks, which its limit register gives as 0.
constexpr uint16_t APU_MAX_TIMER_LIMIT = 256;

/// A loop that branches back to an instruction noted here is waiting for the outside world.
inline void note_wait_address()
{
    IAPU.wait_pc2 = IAPU.wait_pc1;
    IAPU.wait_pc1 = IAPU.opcode_pc;
}

/// In line, since the SPC700's instructions that reach the registers make no other call: most
/// of those poll a port or a counter.
inline uint8_t read_apu_register(uint32_t address)
{
    if (address == APU_DSP_DATA)
        return MvxGetAPUDSP();
    const uint8_t value = APU.ram[address];
    if (address - APU_PORTS < APU_PORT_COUNT) {
        note_wait_address();
    } else if (address >= APU_TIMER_COUNTERS) {
        note_wait_address();
        APU.ram[address] = 0;
    }
    return value;
}

void write_apu_register(uint8_t value, uint32_t address);

/// The write to $F1: starts and stops timers, clears input ports, shows or hides the boot ROM.
void MvxSetAPUControl(uint8_t value);

constexpr bool is_apu_register(uint32_t address)
{
    return address - APU_IO < APU_PAGE_ONE - APU_IO;
}

inline uint8_t MvxAPUGetByte(uint16_t address)
{
    if (is_apu_register(address)) [[unlikely]]
        return read_apu_register(address);
    return APU.ram[address];
}

inline void MvxAPUSetByte(uint8_t value, uint16_t address)
{
    if (is_apu_register(address)) [[unlikely]]
        return write_apu_register(value, address);
    if (address >= APU_ROM) [[unlikely]] {
        APU.ram_under_rom[address - APU_ROM] = value;
        if (APU.rom_shown)
            return;
    }
    APU.ram[address] = value;
}

} // namespace snes
