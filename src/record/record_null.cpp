// A recorder that never starts.

#include "record/record_driver.h"

// Fills the driver table with stubs: init hands out a null handle, and pushing or finalizing
// answers false without any work.
const record_driver_t record_null = {
    .init = [](const record_params *) -> void * { return nullptr; },
    .free = [](void *) {},
    .push_video = [](void *, const record_video_data *) { return false; },
    .push_audio = [](void *, const record_audio_data *) { return false; },
    .finalize = [](void *) { return false; },
    .ident = "null",
};
