// Writes to the sound registers, decoded into the channels' records.
#pragma once

#include "cores/gba/system/io_registers.h"

#include <cstdint>

namespace gba {

constexpr bool is_sound_register(uint32_t offset)
{
    return offset >= REG_SOUND1CNT_L && offset < REG_FIFO_B + 4;
}

// Stores the halfword and carries out its effect.
void write_sound_register(uint32_t offset, uint16_t value);

} // namespace gba
