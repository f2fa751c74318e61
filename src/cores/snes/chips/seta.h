// The three Seta chips. The ST010 and ST011 sit behind BLOCK_SETA_DSP and keep their RAM in
// SaveRam; the ST018 has a register window of its own. All take the whole 24-bit address.
#pragma once

#include <cstdint>

namespace snes {

uint8_t MvxGetST010(uint32_t address);
void MvxSetST010(uint32_t address, uint8_t byte);
void MvxResetST010();
uint8_t MvxGetST011(uint32_t address);
void MvxSetST011(uint32_t address, uint8_t byte);
uint8_t MvxGetST018(uint32_t address);
void MvxSetST018(uint8_t byte, uint32_t address);

// The loaded cartridge's pair.
inline uint8_t (*GetSETA)(uint32_t address) = MvxGetST010;
inline void (*SetSETA)(uint32_t address, uint8_t byte) = MvxSetST010;

inline uint8_t MvxGetSetaDSP(uint32_t address)
{
    return GetSETA(address);
}

inline void MvxSetSetaDSP(uint8_t byte, uint32_t address)
{
    SetSETA(address, byte);
}

// Returns them to waiting for a command. Called by every machine reset.
void MvxResetSeta();

} // namespace snes
