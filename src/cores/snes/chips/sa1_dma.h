// The SA-1's DMA unit: copies between ROM, BW-RAM and I-RAM, which take no time, and the start and
// end of a character conversion. Type 1 is in sa1_conversion.h; type 2 converts nothing.
#pragma once

#include <cstdint>

namespace snes {

// Acts on a byte that has been stored in one of the registers $2230-$224F.
void write_sa1_dma_register(uint8_t byte, uint16_t address);

} // namespace snes
