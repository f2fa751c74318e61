/*
 * Guards a byte queue with one lock and one condition. A write copies what fits and, if it may
 * block, sleeps until a read or a change of the draining flag signals it. A read takes what is
 * there and pads with zeros: with 300 bytes queued, a period of 1024 gets 724 of them.
 */
#include "audio/common/audio_fifo.h"

#include <algorithm>

size_t audio_fifo_write(audio_fifo &fifo, const void *samples, size_t size, bool blocking)
{
    const slock_guard locked(fifo.lock);
    size_t taken = 0;
    while (true) {
        const size_t piece = std::min(size - taken, fifo_write_avail(fifo.buffer));
        fifo_write(fifo.buffer, static_cast<const uint8_t *>(samples) + taken, piece);
        taken += piece;
        // Tested after every copy, so a wake-up without room merely loops, and a reader that stops
        // ends the wait with a partial count.
        if (taken == size || !blocking || !fifo.draining)
            return taken;
        scond_wait(fifo.changed, fifo.lock);
    }
}

size_t audio_fifo_write_avail(audio_fifo &fifo)
{
    const slock_guard locked(fifo.lock);
    return fifo_write_avail(fifo.buffer);
}

void audio_fifo_read(audio_fifo &fifo, std::span<uint8_t> period)
{
    const slock_guard locked(fifo.lock);
    const size_t size = std::min(period.size(), fifo_read_avail(fifo.buffer));
    fifo_read(fifo.buffer, period.data(), size);
    std::ranges::fill(period.subspan(size), 0);
    scond_signal(fifo.changed);
}

void audio_fifo_set_draining(audio_fifo &fifo, bool draining)
{
    const slock_guard locked(fifo.lock);
    fifo.draining = draining;
    scond_signal(fifo.changed);
}

bool audio_fifo_is_draining(audio_fifo &fifo)
{
    const slock_guard locked(fifo.lock);
    return fifo.draining;
}
