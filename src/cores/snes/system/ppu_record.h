// The picture unit's registers in a save state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cores/snes/system/ppu_state.h"

namespace snes {

constexpr size_t PPU_STATE_SIZE = 2780;

void MvxSavePPUState(std::span<uint8_t, PPU_STATE_SIZE> state);

// Loads onto a freshly reset machine, forces every field into the range that the registers can
// give it, and rebuilds the objects and the colours.
void MvxLoadPPUState(std::span<const uint8_t, PPU_STATE_SIZE> state);

} // namespace snes
