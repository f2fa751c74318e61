// The two FIFOs of 8-bit samples. A timer takes one sample at each overflow, and DMA refills them.
// Nothing guards a FIFO: an overrun overwrites old bytes, and an underrun plays them again.
#pragma once

#include "cores/gba/system/bits.h"
#include "cores/gba/system/io_registers.h"

#include <cstdint>

namespace gba {

constexpr uint32_t FIFO_COUNT = 2;
constexpr uint32_t ALL_FIFOS = (1 << FIFO_COUNT) - 1;
constexpr uint32_t FIFO_SIZE = 32;

struct direct_sound_channel_record {
    alignas(4) int8_t fifo[FIFO_SIZE];
    uint32_t fifo_read_index;
    uint32_t fifo_write_index;
    uint32_t fifo_fraction; // how far the output is between the current sample and the next
    uint32_t ring_position;
    uint32_t output_sides;
    uint32_t full_volume; // otherwise half
    uint32_t reserved;
};

extern direct_sound_channel_record direct_sound_channel[FIFO_COUNT];

constexpr uint32_t fifo_of_register(uint32_t offset)
{
    return (offset - REG_FIFO_A) / 4;
}

void reset_direct_sound();

// Appends the four bytes that are stored in the FIFO's register. The write position stays a
// multiple of a word.
inline void sound_timer_queue32(uint32_t fifo)
{
    direct_sound_channel_record &channel = direct_sound_channel[fifo];
    store(channel.fifo, channel.fifo_write_index,
          load<uint32_t>(io_registers, REG_FIFO_A + 4 * fifo));
    channel.fifo_write_index = (channel.fifo_write_index + 4) % FIFO_SIZE;
}

// A word written to FIFO_A or FIFO_B, by the processor or by DMA: stored, and queued at once.
inline void write_fifo_word(uint32_t offset, uint32_t value)
{
    store(io_registers, offset, value);
    sound_timer_queue32(fifo_of_register(offset));
}

// Renders one sample, sloping towards the next, at `step` samples for each output frame.
void sound_timer(uint32_t step, uint32_t fifo);

// `times` samples at once, as as many calls of sound_timer() leave the FIFO, for one that is heard
// nowhere and that no DMA refills: a timer that overflows every few cycles costs little then.
void sound_timer_repeat(uint32_t step, uint32_t fifo, uint32_t times);

// Empties the FIFO.
void sound_reset_fifo(uint32_t fifo);

// Discards what the FIFOs have written beyond the GB channels' position.
void align_direct_sound();

bool direct_sound_state_is_possible();

} // namespace gba
