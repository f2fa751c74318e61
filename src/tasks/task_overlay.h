// Loads a set of overlays in the background: reads the description, decodes the images that it
// names and links the overlays to each other. A description looks like this:
//
//     overlays = 1
//     overlay0_overlay = "pad.png"
//     overlay0_descs = 2
//     overlay0_desc0 = "a|b, 300, 200, radial, 30, 30"
//     overlay0_desc1 = "analog_left, 80, 200, radial, 60, 60"
#pragma once

#include "input/overlay.h"
#include "ruzidaze-common/queues/task_queue.h"

#include <vector>

// The task's result, which it has only when it succeeds.
struct overlay_task_data_t {
    std::vector<overlay> overlays; // at least one
};

// Loads the on-screen keyboard while that is enabled, else the configured overlay. False, with no
// call of `callback`, when there is no such file or it does not say how many overlays it has.
bool kesta_task_push_overlay_load_default(zelto_task_callback_t callback, void *user_data);
