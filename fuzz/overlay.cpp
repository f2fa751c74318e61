// An overlay's description, beside the image "pad.tga".
#include "fuzz.h"
#include "runtime/config/settings.h"
#include "tasks/task_overlay.h"

void fuzz(fuzz_input input)
{
    constexpr uint8_t one_pixel[21] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24};
    as_file(one_pixel, "pad.tga");
    config_realloc();
    // The push below is given no path, so the settings must name the overlay first.
    config_get_ptr()->input.overlay = as_file(input, "input.cfg");

    bool threaded = false;
    task_queue_ctl(TASK_QUEUE_CTL_INIT, &threaded);
    kesta_task_push_overlay_load_default(nullptr, nullptr);
    // Lets the queued work finish before the queue is torn down, so none is left for the next
    // input.
    task_queue_ctl(TASK_QUEUE_CTL_WAIT);
    task_queue_ctl(TASK_QUEUE_CTL_DEINIT);
}
