// A location driver that never initialises.

#include "location/location_driver.h"

namespace {

bool null_get_position(void *, double *lat, double *lon, double *horiz_accuracy,
                       double *vert_accuracy)
{
    *lat = *lon = *horiz_accuracy = *vert_accuracy = 0;
    return true;
}

} // namespace

const location_driver_t location_null = {
    .init = []() -> void * { return nullptr; },
    .free = [](void *) {},
    .start = [](void *) { return true; },
    .stop = [](void *) {},
    .get_position = null_get_position,
    .set_interval = [](void *, unsigned, unsigned) {},
    .ident = "null",
};
