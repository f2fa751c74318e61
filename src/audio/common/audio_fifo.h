// The queue between the thread that makes sound and a thread that feeds a device. The reader never
// waits: what is missing is played as silence.
#pragma once

#include "ruzidaze-common/queues/fifo_buffer.h"
#include "ruzidaze-common/vthreads/vthreads.h"

#include <cstdint>
#include <span>

struct audio_fifo {
    slock_t lock;
    scond_t changed;
    fifo_buffer_t buffer;
    bool draining = true; // a reader is at work, so waiting for room makes sense
};

// Returns the bytes taken: all of them when `blocking`, unless the reader stops.
size_t audio_fifo_write(audio_fifo &fifo, const void *samples, size_t size, bool blocking);
size_t audio_fifo_write_avail(audio_fifo &fifo);

void audio_fifo_read(audio_fifo &fifo, std::span<uint8_t> period);

void audio_fifo_set_draining(audio_fifo &fifo, bool draining);
bool audio_fifo_is_draining(audio_fifo &fifo);
