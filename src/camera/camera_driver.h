// The camera front, which serves a core's camera interface. Its only driver is the null one.
#pragma once

#include "api/ruzidaze.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct camera_driver_t {
    /// `device` may be null. Returns the driver's data, or null on failure.
    void *(*init)(const char *device, uint64_t caps, unsigned width, unsigned height);
    void (*free)(void *data);
    bool (*start)(void *data);
    void (*stop)(void *data);
    /// Hands a new frame, if there is one, to one of the two callbacks.
    bool (*poll)(void *data, decltype(zelto_camera_callback::frame_raw_framebuffer) raw_frame,
                 decltype(zelto_camera_callback::frame_opengl_texture) texture_frame);
    const char *ident;
};

extern const camera_driver_t camera_null;

/// The result is false unless a request says otherwise.
enum kesta_camera_ctl_state {
    KESTA_CAMERA_CTL_NONE,
    KESTA_CAMERA_CTL_DESTROY, ///< Clears the flags and forgets the driver and its data.
    KESTA_CAMERA_CTL_DEINIT,  ///< Tells the core, and frees the driver's data.
    KESTA_CAMERA_CTL_SET_OWN_DRIVER,
    KESTA_CAMERA_CTL_UNSET_OWN_DRIVER,
    KESTA_CAMERA_CTL_OWNS_DRIVER, ///< Returns the flag.
    KESTA_CAMERA_CTL_SET_ACTIVE,  ///< A core has asked for the camera.
    KESTA_CAMERA_CTL_UNSET_ACTIVE,
    KESTA_CAMERA_CTL_IS_ACTIVE,   ///< Returns the flag.
    KESTA_CAMERA_CTL_FIND_DRIVER, ///< Chooses the driver that the settings name.
    KESTA_CAMERA_CTL_POLL,
    KESTA_CAMERA_CTL_SET_CB, ///< `const zelto_camera_callback *`, which is copied.
    KESTA_CAMERA_CTL_STOP,
    KESTA_CAMERA_CTL_START, ///< True when the user allows the camera and it started.
    KESTA_CAMERA_CTL_INIT,  ///< Creates the driver's data and tells the core.
};

bool camera_driver_ctl(kesta_camera_ctl_state state, void *data = nullptr);

/// The `start` and `stop` of a core's camera interface.
bool driver_camera_start();
void driver_camera_stop();

/// The table's entry and its ident at `index`; null past the end.
const camera_driver_t *camera_driver_find_handle(int index);
const char *camera_driver_find_ident(int index);

/// All idents, joined by "|".
std::string config_get_camera_driver_options();
