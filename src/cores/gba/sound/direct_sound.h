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

// Whether a read of the time may find that a refill has taken the bus since the processor ran past
// a sample, which the slice's end would take after the read (take_refills_passed): a byte for each
// FIFO whose next sample may leave it asking DMA for more. Each sample, and a reset, works it out
// afresh, as do the arming of a FIFO's DMA and a state's load; a write, which may leave a short
// queue, sets it: where it is set in vain, it costs only a closer look. And one for a timer that
// drives the FIFOs so fast that code runs past several of its samples before it looks at the time.
// Translated code reads the whole record as a word, which is 0 where none may ask.
struct refill_watch_record {
    uint8_t fifo_may_ask[FIFO_COUNT];
    uint8_t fast_sound_timer;
    uint8_t unused;
};
extern "C" refill_watch_record refill_watch;
void note_fifo_queues();

inline bool any_fifo_may_ask()
{
    return load<uint32_t>(&refill_watch, 0) != 0;
}

// The FIFOs that may ask, a bit for each.
inline uint32_t fifos_that_may_ask()
{
    if (refill_watch.fast_sound_timer)
        return ALL_FIFOS;
    return refill_watch.fifo_may_ask[0] | refill_watch.fifo_may_ask[1] << 1;
}

constexpr uint32_t REFILL_LEVEL = FIFO_SIZE / 2; // or fewer bytes queued, and a FIFO asks

// The bytes queued. Equal positions count as full, also when the FIFO has run dry.
inline uint32_t queued_in(const direct_sound_channel_record &channel)
{
    return (channel.fifo_write_index - channel.fifo_read_index) % FIFO_SIZE;
}

// Whether a FIFO that holds `queued` bytes asks once it has taken its next sample.
constexpr bool asks_after_next_sample(uint32_t queued)
{
    return queued - 2 < REFILL_LEVEL;
}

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
    refill_watch.fifo_may_ask[fifo] = 1; // till the next sample looks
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
