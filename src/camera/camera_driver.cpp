/*
 * Keeps one camera driver and its state in `camera` and carries out the requests that reach
 * camera_driver_ctl, either from the flags or by calling the driver. SET_CB has to come before
 * INIT, because init passes the stored callback's capabilities and size to the driver. A non-null
 * `data` marks a driver that is set up: starting, stopping, polling and deinit do nothing without
 * it.
 */
#include "camera/camera_driver.h"

#include "runtime/config/settings.h"
#include "runtime/driver_table.h"
#include "runtime/runloop_messages.h"
#include "runtime/special_lists.h"

namespace {

const camera_driver_t *const camera_drivers[] = {&camera_null};

struct camera_front {
    const camera_driver_t *driver = nullptr;
    void *data = nullptr; // only ever set together with `driver`
    bool active = false;
    bool owns_driver = false;
} camera;

zelto_camera_callback core_callback;

// Replaces the driver but not `data`, which belongs to the driver that made it. For that reason
// init calls this only once it knows that there is no data yet.
void find_driver()
{
    camera.driver = driver_table_choose(camera_drivers, "camera", config_get_ptr()->camera.driver);
}

void init()
{
    if (camera.data)
        return;
    find_driver();
    // The user's settings win over the core's wishes, each dimension by itself: a width of 0 with
    // a height of 480 takes the core's width and keeps 480. An empty device name reaches the
    // driver as null.
    const auto &wanted = config_get_ptr()->camera;
    camera.data =
        camera.driver->init(wanted.device.empty() ? nullptr : wanted.device.c_str(),
                            core_callback.caps, wanted.width ? wanted.width : core_callback.width,
                            wanted.height ? wanted.height : core_callback.height);
    if (!camera.data) {
        KESTA_ERR("Failed to initialize camera driver. Will continue without camera.\n");
        camera.active = false;
    }
    if (core_callback.initialized)
        core_callback.initialized();
}

void deinit()
{
    if (!camera.data)
        return;
    // The core hears of it while the driver's data still exists; freeing comes after.
    if (core_callback.deinitialized)
        core_callback.deinitialized();
    camera.driver->free(camera.data);
    camera.data = nullptr;
}

void poll_frame()
{
    if (camera.data && core_callback.caps != 0)
        camera.driver->poll(camera.data, core_callback.frame_raw_framebuffer,
                            core_callback.frame_opengl_texture);
}

} // namespace

bool camera_driver_ctl(kesta_camera_ctl_state state, void *data)
{
    switch (state) {
    case KESTA_CAMERA_CTL_NONE:
        break;
    case KESTA_CAMERA_CTL_DESTROY:
        // This drops the pointer without freeing it, so DEINIT has to come first. The core's
        // callback is kept.
        camera = {};
        break;
    case KESTA_CAMERA_CTL_DEINIT:
        deinit();
        break;
    case KESTA_CAMERA_CTL_SET_OWN_DRIVER:
    case KESTA_CAMERA_CTL_UNSET_OWN_DRIVER:
        camera.owns_driver = state == KESTA_CAMERA_CTL_SET_OWN_DRIVER;
        break;
    case KESTA_CAMERA_CTL_OWNS_DRIVER:
        return camera.owns_driver;
    case KESTA_CAMERA_CTL_SET_ACTIVE:
    case KESTA_CAMERA_CTL_UNSET_ACTIVE:
        camera.active = state == KESTA_CAMERA_CTL_SET_ACTIVE;
        break;
    case KESTA_CAMERA_CTL_IS_ACTIVE:
        return camera.active;
    case KESTA_CAMERA_CTL_FIND_DRIVER:
        find_driver();
        break;
    case KESTA_CAMERA_CTL_POLL:
        poll_frame();
        break;
    case KESTA_CAMERA_CTL_SET_CB:
        // Without data the callback set earlier stays in force.
        if (data)
            core_callback = *static_cast<const zelto_camera_callback *>(data);
        break;
    case KESTA_CAMERA_CTL_STOP:
        driver_camera_stop();
        break;
    case KESTA_CAMERA_CTL_START:
        return driver_camera_start();
    case KESTA_CAMERA_CTL_INIT:
        init();
        break;
    }
    return false;
}

bool driver_camera_start()
{
    if (!camera.data)
        return false;
    if (config_get_ptr()->camera.allow)
        return camera.driver->start(camera.data);
    // Reached only when a driver is set up and the setting alone forbids the camera; without a
    // driver the start fails silently.
    runloop_msg_queue_push("Camera is explicitly disabled.\n", NOTICE_PRIORITY, NOTICE_FRAMES,
                           false);
    return false;
}

void driver_camera_stop()
{
    if (camera.data)
        camera.driver->stop(camera.data);
}

const camera_driver_t *camera_driver_find_handle(int index)
{
    return driver_table_handle(camera_drivers, index);
}

const char *camera_driver_find_ident(int index)
{
    return driver_table_ident(camera_drivers, index);
}

std::string config_get_camera_driver_options()
{
    return char_list_new_special(STRING_LIST_CAMERA_DRIVERS);
}
