// For a core that makes its sound on demand: runs a driver on a thread of its own, which calls the
// core in a loop and is paced by the driver's blocking writes. `write` is for that thread, every
// other operation for the main thread.
#pragma once

#include "audio/audio_driver.h"

extern const audio_driver_t audio_thread;

// Opens `driver` on the new thread, which then waits for `start`. Stores `audio_thread` and its
// data, or two nulls on failure.
bool kesta_threaded_audio_init(const audio_driver_t **out_driver, void **out_data,
                               const char *device, unsigned out_rate, unsigned latency,
                               const audio_driver_t *driver);

// Keeps the thread between two calls of the core, with the device still playing.
void audio_thread_hold(void *data);
void audio_thread_release(void *data);
