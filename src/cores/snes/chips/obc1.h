// The OBC1 sprite-table chip. Its RAM is $6000-$7FFF of the register shadow.
#pragma once

#include <cstdint>

#include "cores/snes/system/memory.h"

namespace snes {

// Called by every machine reset of an OBC1 cartridge.
void ResetOBC1();

uint8_t GetOBC1(uint16_t address);
void SetOBC1(uint8_t byte, uint16_t address);

// Offset 0 of a bank that shows the RAM, for DMA.
inline uint8_t *GetBasePointerOBC1()
{
    return Memory.RegisterShadow;
}

} // namespace snes
