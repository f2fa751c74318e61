// A camera that starts, and never has a frame.

#include "camera/camera_driver.h"

namespace {

char no_data;

} // namespace

const camera_driver_t camera_null = {
    .init = [](const char *, uint64_t, unsigned, unsigned) -> void * { return &no_data; },
    .free = [](void *) {},
    .start = [](void *) { return true; },
    .stop = [](void *) {},
    .poll = [](void *, auto, auto) { return true; },
    .ident = "null",
};
