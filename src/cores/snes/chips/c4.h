// The C4 maths and sprite chip: Memory.C4WorkRam at $6000-$7FFF, with registers at its end.
#pragma once

#include <cstdint>

namespace snes {

// Called by every machine reset of a C4 cartridge.
void MvxInitC4();

uint8_t MvxGetC4(uint16_t address);
void MvxSetC4(uint8_t byte, uint16_t address);

} // namespace snes
