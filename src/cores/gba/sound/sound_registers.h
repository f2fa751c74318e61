// Writes to the sound registers, decoded into the channels' records.
#pragma once

#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/io_writes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace gba {

constexpr bool is_sound_register(uint32_t offset)
{
    return offset >= REG_SOUND1CNT_L && offset < REG_FIFO_B + 4;
}

// The halfwords among the sound registers that only store: SOUNDBIAS, and those where no register
// lies. The others go to write_sound_register(), which alone knows what each write does.
constexpr bool is_plain_sound_halfword(uint32_t offset)
{
    constexpr uint32_t plain[] = {0x066, 0x06A, 0x06E, 0x076, 0x07A,        0x07E,
                                  0x086, 0x08A, 0x08C, 0x08E, REG_SOUNDBIAS};
    return std::ranges::find(plain, offset) != std::end(plain);
}

// Stores the halfword and carries out its effect. No sound register alerts the processor.
cpu_alert write_sound_register(uint32_t offset, uint16_t value);

// What a write of wave RAM sets in motion, besides storing it.
void note_wave_ram_written();

// The function that write_sound_register() calls for the register, for the table of them all.
io_register_writer sound_register_writer(uint32_t offset);

// The high bytes of the registers whose low byte sets a channel's length.
constexpr bool is_beside_length(uint32_t offset)
{
    return offset == REG_SOUND1CNT_H + 1 || offset == REG_SOUND2CNT_L + 1 ||
           offset == REG_SOUND3CNT_H + 1 || offset == REG_SOUND4CNT_L + 1;
}

// A write of such a byte, which leaves the length counting: the length's own byte is write-only,
// so it cannot be taken from what is stored.
void write_sound_byte_beside_length(uint32_t offset, uint8_t value);

} // namespace gba
