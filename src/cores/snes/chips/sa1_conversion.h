// The SA-1's character conversion of type 1: while the console's DMA reads a packed bitmap out of
// BW-RAM, the chip hands it planar tiles instead.
#pragma once

#include <cstdint>
#include <span>

namespace snes {

// Fills `tiles`, beginning with the character that a DMA source address in banks $40-$4F stands
// for. Depth and bitmap width come from $2231.
void convert_sa1_characters(uint32_t address, std::span<uint8_t> tiles);

} // namespace snes
