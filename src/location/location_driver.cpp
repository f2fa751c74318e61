#include "location/location_driver.h"

#include "runtime/config/settings.h"
#include "runtime/driver_table.h"
#include "runtime/runloop_messages.h"
#include "runtime/special_lists.h"
#include "runtime/system_info.h"

namespace {

const location_driver_t *const location_drivers[] = {&location_null};

struct location_front {
    const location_driver_t *driver = nullptr;
    void *data = nullptr; // only ever set together with `driver`
    bool active = false;
    bool owns_driver = false;
} location;

void deinit_location()
{
    if (!location.data)
        return;
    if (const auto notify = runloop_system_info().location_cb.deinitialized)
        notify();
    location.driver->free(location.data);
    location.data = nullptr;
}

} // namespace

bool location_driver_ctl(kesta_location_ctl_state state, void *)
{
    switch (state) {
    case KESTA_LOCATION_CTL_NONE:
        break;
    case KESTA_LOCATION_CTL_DESTROY:
        location = {};
        break;
    case KESTA_LOCATION_CTL_DEINIT:
        deinit_location();
        break;
    case KESTA_LOCATION_CTL_SET_OWN_DRIVER:
    case KESTA_LOCATION_CTL_UNSET_OWN_DRIVER:
        location.owns_driver = state == KESTA_LOCATION_CTL_SET_OWN_DRIVER;
        break;
    case KESTA_LOCATION_CTL_OWNS_DRIVER:
        return location.owns_driver;
    case KESTA_LOCATION_CTL_SET_ACTIVE:
    case KESTA_LOCATION_CTL_UNSET_ACTIVE:
        location.active = state == KESTA_LOCATION_CTL_SET_ACTIVE;
        break;
    case KESTA_LOCATION_CTL_IS_ACTIVE:
        return location.active;
    }
    return false;
}

void find_location_driver()
{
    location.driver =
        driver_table_choose(location_drivers, "location", config_get_ptr()->location.driver);
}

void init_location()
{
    if (location.data)
        return;
    find_location_driver();
    location.data = location.driver->init();
    if (!location.data) {
        KESTA_ERR("Failed to initialize location driver. Will continue without location.\n");
        location.active = false;
    }
    if (const auto notify = runloop_system_info().location_cb.initialized)
        notify();
}

bool driver_location_start()
{
    if (!location.data)
        return false;
    if (config_get_ptr()->location.allow)
        return location.driver->start(location.data);
    runloop_msg_queue_push("Location is explicitly disabled.\n", NOTICE_PRIORITY, NOTICE_FRAMES,
                           true);
    return false;
}

void driver_location_stop()
{
    if (location.data)
        location.driver->stop(location.data);
}

void driver_location_set_interval(unsigned interval_ms, unsigned interval_distance)
{
    if (location.data)
        location.driver->set_interval(location.data, interval_ms, interval_distance);
}

bool driver_location_get_position(double *lat, double *lon, double *horiz_accuracy,
                                  double *vert_accuracy)
{
    *lat = *lon = *horiz_accuracy = *vert_accuracy = 0;
    return location.data &&
           location.driver->get_position(location.data, lat, lon, horiz_accuracy, vert_accuracy);
}

const location_driver_t *location_driver_find_handle(int index)
{
    return driver_table_handle(location_drivers, index);
}

const char *location_driver_find_ident(int index)
{
    return driver_table_ident(location_drivers, index);
}

std::string config_get_location_driver_options()
{
    return char_list_new_special(STRING_LIST_LOCATION_DRIVERS);
}
