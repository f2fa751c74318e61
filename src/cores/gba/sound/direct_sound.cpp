/*
 * Plays the FIFOs' samples into the sound ring that align_direct_sound() keeps in line with the GB
 * channels. At a timer overflow, sound_timer() takes one byte, draws a slope to the following one
 * and turns to DMA when the queue is short, while sound_timer_repeat() works out the positions
 * arithmetically for samples that are not heard. The ring position and the fraction carry over
 * from one sample to the next.
 */
#include "cores/gba/sound/direct_sound.h"

#include "cores/gba/sound/sound.h"
#include "cores/gba/system/dma.h"

#include <algorithm>

namespace gba {

direct_sound_channel_record direct_sound_channel[FIFO_COUNT];
alignas(4) refill_watch_record refill_watch;

namespace {

constexpr int32_t FULL_VOLUME = 16;
constexpr int32_t HALF_VOLUME = 8;

template <uint32_t sides>
void render_slope(direct_sound_channel_record &channel, int32_t from, int32_t to, uint32_t step)
{
    uint32_t position = channel.ring_position;
    uint32_t fraction = channel.fifo_fraction;
    for (; fraction < FIXED_ONE; fraction += step) {
        // Both ends are a signed byte times 16 at most, so they differ by no more than 4080 and
        // the product stays below 2^28.
        const int32_t value = from + (static_cast<int32_t>(fraction) * (to - from) >> 16);
        mix_frame<sides>(position, value, value);
    }
    channel.ring_position = position;
    channel.fifo_fraction = fraction % FIXED_ONE;
}

// Indexed by output_sides, so the order must follow the SIDE_ values. Entry 0 is heard on neither
// side but still moves the position and the fraction on.
constexpr decltype(&render_slope<0>) slope_renderers[] = {
    render_slope<0>,
    render_slope<SIDE_RIGHT>,
    render_slope<SIDE_LEFT>,
    render_slope<SIDE_BOTH>,
};

} // namespace

void reset_direct_sound()
{
    for (direct_sound_channel_record &channel : direct_sound_channel)
        channel = {};
    refill_watch = {};
}

void note_fifo_queues()
{
    for (uint32_t fifo = 0; fifo < FIFO_COUNT; ++fifo)
        refill_watch.fifo_may_ask[fifo] =
            asks_after_next_sample(queued_in(direct_sound_channel[fifo]));
}

void sound_timer(uint32_t step, uint32_t fifo)
{
    direct_sound_channel_record &channel = direct_sound_channel[fifo];
    const int32_t volume = channel.full_volume ? FULL_VOLUME : HALF_VOLUME;
    const int32_t current = channel.fifo[channel.fifo_read_index] * volume;
    channel.fifo_read_index = (channel.fifo_read_index + 1) % FIFO_SIZE;
    const int32_t next = channel.fifo[channel.fifo_read_index] * volume;
    slope_renderers[sound_output.sound_on ? channel.output_sides : 0](channel, current, next, step);

    // A FIFO asks from REFILL_LEVEL bytes down; one more, and it asks at the next sample.
    const uint32_t queued = queued_in(channel);
    // With 17 bytes left nothing is asked yet, but the flag is set, as 17 - 2 is below 16. With 0
    // the subtraction wraps and the branch is skipped, since 0 counts as full.
    if (queued - 1 <= REFILL_LEVEL) [[unlikely]] {
        if (queued <= REFILL_LEVEL)
            dma_refill_fifo(fifo);
        // Counted again, as a refill may have queued words, and each word sets the flag.
        refill_watch.fifo_may_ask[fifo] = asks_after_next_sample(queued_in(channel));
    }
}

void sound_timer_repeat(uint32_t step, uint32_t fifo, uint32_t times)
{
    direct_sound_channel_record &channel = direct_sound_channel[fifo];
    const bool is_heard = sound_output.sound_on && channel.output_sides != 0;
    if (is_heard || dma_feeds_fifo(fifo) || step == 0) {
        for (uint32_t time = 0; time < times; ++time)
            sound_timer(step, fifo);
        return;
    }
    // Each sample moves on the output frames that it spans, and the fraction keeps what is left.
    // A sample shorter than a frame still spans one.
    const uint64_t start = channel.fifo_fraction;
    uint64_t frames = times;
    uint64_t fraction = (start + uint64_t{times} * step) % FIXED_ONE;
    if (step < FIXED_ONE) {
        // Two samples from fraction 0 at step 0x6000 span 0x20000: 6 frames, rounded up, which
        // leave a fraction of 0x4000.
        const uint64_t span = uint64_t{times} * FIXED_ONE - start;
        frames = (span + step - 1) / step;
        fraction = start + frames * step - uint64_t{times} * FIXED_ONE;
    }
    // FIFO_SIZE divides 2^32, so a sum that wraps still gives the right index.
    channel.fifo_read_index = (channel.fifo_read_index + times) % FIFO_SIZE;
    channel.fifo_fraction = static_cast<uint32_t>(fraction);
    channel.ring_position =
        static_cast<uint32_t>((channel.ring_position + 2 * frames) % SOUND_RING_SIZE);
}

void sound_reset_fifo(uint32_t fifo)
{
    direct_sound_channel_record &channel = direct_sound_channel[fifo];
    std::ranges::fill(channel.fifo, 0);
    channel.fifo_read_index = channel.fifo_write_index = 0;
    // Equal indices count as full, so the next sample cannot leave the FIFO asking.
    refill_watch.fifo_may_ask[fifo] = 0;
}

void align_direct_sound()
{
    const uint32_t master = sound_output.gbc_sound_buffer_index;
    for (direct_sound_channel_record &channel : direct_sound_channel) {
        const uint32_t lead = channel.ring_position - master;
        if (lead >= SOUND_RING_SIZE / 2)
            continue;
        std::fill_n(sound_buffer + master, lead, 0);
        channel.ring_position = master;
    }
}

// The indices must stay inside their arrays, output_sides inside slope_renderers too. A write
// index off a word boundary, such as 30, would let a queued word run past the FIFO's end.
bool direct_sound_state_is_possible()
{
    return std::ranges::all_of(direct_sound_channel, [](const auto &channel) {
        return channel.fifo_read_index < FIFO_SIZE && channel.fifo_write_index < FIFO_SIZE &&
               channel.fifo_write_index % 4 == 0 && channel.fifo_fraction < FIXED_ONE &&
               is_ring_position(channel.ring_position) && channel.output_sides <= SIDE_BOTH;
    });
}

} // namespace gba
