// The data ports through which a program reaches video RAM, the object table, the palette and
// work RAM. Video RAM is writable at any time. The pending lines see what it holds when they are
// drawn, but for those before a change of their looks, which are drawn first.
#pragma once

#include <cstdint>
#include <span>

#include "cores/snes/ppu/tile_cache.h"
#include "cores/snes/system/memory.h"
#include "cores/snes/system/ppu_state.h"

namespace snes {

// ---- Video RAM

enum VramHalf : uint16_t {
    VRAM_LOW,
    VRAM_HIGH
};

// Switches remapping on, for rows of 2^shift words; the shift is 5, 6 or 7.
inline void set_vram_remapping(unsigned shift)
{
    PPU.VramRemapShift = shift;
    PPU.VramRemapCount = 1 << shift;
    PPU.VramRemapMask = (8 << shift) - 1;
}

// With remapping on, the low 8, 9 or 10 bits of a word address are rotated left by three.
inline uint16_t remapped_vram_address(uint16_t word)
{
    const unsigned rotated = word & PPU.VramRemapMask;
    return (word - rotated) + (rotated >> PPU.VramRemapShift) +
           (rotated & (PPU.VramRemapCount - 1)) * 8;
}

inline void write_vram(VramHalf half, uint8_t byte)
{
    MvxDrawBeforeLookChanges();
    const uint16_t word = PPU.VramAddress;
    const uint16_t address = 2 * (PPU.VramRemapCount ? remapped_vram_address(word) : word) + half;
    if (PPU.VramIncrementOnHigh == (half == VRAM_HIGH))
        PPU.VramAddress = word + PPU.VramIncrement;
    IPPU.FirstVramRead = true;
    MvxInvalidateTile(address);
    Memory.VideoRam[address] = byte;
}

inline void REGISTER_2118(uint8_t byte)
{
    write_vram(VRAM_LOW, byte);
}

inline void REGISTER_2119(uint8_t byte)
{
    write_vram(VRAM_HIGH, byte);
}

// Does the work of writing the bytes to $2118 and $2119 in turn with one copy, if they would land
// one after the other. Otherwise does nothing and answers false.
bool copy_to_vram(std::span<const uint8_t> bytes);

uint8_t read_vram(VramHalf half);

// ---- The object table

void REGISTER_2104(uint8_t byte);
uint8_t read_oam();

// The bytes written to $2104 one after the other. They must not include the register shadow's
// byte of $2104, which each of them replaces in turn.
void write_oam(std::span<const uint8_t> bytes);
void write_oam_twice(const uint8_t *bytes); // two bytes in turn

// The port's address from the bytes of OAMADDL and OAMADDH. It and its rotation of priority take
// effect on all pending lines' objects.
void set_oam_address(uint8_t low, uint8_t high);

// A write of OAMADDH, `high`, beside OAMADDL's `low`: the port begins a word again, and the high
// byte's top bit turns the rotation of priority on or off.
void write_oam_address_high(uint8_t low, uint8_t high);

// Returns to the address last written, as V-blank does while the screen is on, and showing the
// screen does.
void reload_oam_address();

// Rebuilds PPU.Objects from PPU.Oam.
void decode_all_objects();

// ---- The palette and work RAM

void REGISTER_2122(uint8_t byte);
uint8_t read_cgram();

// The same, keeping the byte in the register shadow too, as the register's write does.
void write_cgdata(uint8_t byte);

// The two bytes at `bytes` given to write_cgdata() one after the other. Where they make a whole
// colour, it changes once.
void write_colour(const uint8_t *bytes);

// The bytes given to REGISTER_2122 one after the other.
void write_cgram(std::span<const uint8_t> bytes);

void REGISTER_2180(uint8_t byte);
uint8_t read_wram_port();

} // namespace snes
