// The DSP-1, DSP-2 and DSP-4 maths chips: a data register and a status register behind the
// blocks marked BLOCK_DSP. The header tells only that there is one; the title tells which.
#pragma once

#include <cstdint>

namespace snes {

uint8_t DSP1GetByte(uint16_t address);
void DSP1SetByte(uint8_t byte, uint16_t address);
uint8_t DSP2GetByte(uint16_t address);
void DSP2SetByte(uint8_t byte, uint16_t address);
uint8_t DSP4GetByte(uint16_t address);
void DSP4SetByte(uint8_t byte, uint16_t address);

// The loaded cartridge's pair.
inline uint8_t (*GetDSP)(uint16_t address) = DSP1GetByte;
inline void (*SetDSP)(uint8_t byte, uint16_t address) = DSP1SetByte;

inline uint8_t MvxGetDSP(uint16_t address)
{
    return GetDSP(address);
}

inline void MvxSetDSP(uint8_t byte, uint16_t address)
{
    SetDSP(byte, address);
}

// Returns all three to waiting for a command. Called by every machine reset.
void MvxResetDSP1();

} // namespace snes
