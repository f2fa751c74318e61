// Threaded video: a driver that runs another driver on a thread of its own. The main thread copies
// each frame over and goes on; a frame that finds the last one still undrawn after a refresh period
// is dropped. Every other operation is a command that the main thread waits for.
#pragma once

#include "gfx/video_driver_interface.h"

#include <functional>

// Starts `driver` on a new thread and stores the wrapper's table and data. On failure nothing is
// left running and the two are untouched.
bool kesta_threaded_video_init(const video_driver_t **out_driver, void **out_data,
                               const input_driver_t **input, void **input_data,
                               const video_driver_t *driver, const video_info_t *info);

// The wrapped driver's data and, when asked for, its table; null without a wrapper.
void *kesta_threaded_video_get_ptr(const video_driver_t **driver);

// The wrapped driver's identifier; null without a wrapper.
const char *kesta_threaded_video_get_ident();

// Runs `work` on the thread that owns the graphics context, and waits for it: on the video thread
// when there is a wrapper, else right here.
void kesta_threaded_video_run(const std::function<void()> &work);
