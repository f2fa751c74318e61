// The registers behind BLOCK_PPU: the B bus at $2100-$21FF (picture unit, sound ports, work RAM
// port) and the windows that the SA-1, the S-RTC and the SuperFX have above it.
#pragma once

#include <cstdint>

namespace snes {

// A write that changes how the pending lines look draws them first.
void MvxSetPPU(uint8_t byte, uint16_t address);

// The two bytes at `bytes` to one register in turn, as HDMA's modes 2, 3, 6 and 7 send them. The
// second is read once the first is written, except by the palette's port, which takes them as one
// colour.
void MvxSetPPUTwice(const uint8_t *bytes, uint16_t address);

// The two bytes at `bytes` to the object table's address, low and high, as one: what the low
// byte alone would point at is never seen.
void MvxSetOamAddress(const uint8_t *bytes);

uint8_t MvxGetPPU(uint16_t address);

// Latches the beam's position for $213C and $213D, if forced or the I/O port allows it.
void MvxLatchCounters(bool force);

} // namespace snes
