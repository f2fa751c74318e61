// The registers behind BLOCK_CPU: the serial pad ports, interrupts, timers, multiplication and
// division, the DMA channels, and the windows of the S-DD1 and the SPC7110.
#pragma once

#include <cstdint>

namespace snes {

void MvxSetCPU(uint8_t byte, uint16_t address);
uint8_t MvxGetCPU(uint16_t address);

} // namespace snes
