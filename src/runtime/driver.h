// Starts, stops and re-synchronises the driver families as a group, and steps through the idents
// of any family by its label.
//
// It keeps no state: each family's front owns its chosen driver and that driver's data. A front
// searches its own table with runtime/driver_table.h.
#pragma once

#include <string>

/// Bits of the flags word (an `int`) that says which families a request is about.
enum : int {
    DRIVER_AUDIO = 1 << 0,
    DRIVER_VIDEO = 1 << 1, ///< Starts video and input; when stopping, only forgets video's data.
    DRIVER_INPUT = 1 << 2,
    DRIVER_CAMERA = 1 << 3,
    DRIVER_LOCATION = 1 << 4,
    DRIVER_MENU = 1 << 5,
    DRIVERS_VIDEO_INPUT = 1 << 6, ///< Stops video, and input with it.
    DRIVERS_ALL = (1 << 7) - 1,
};

/// The argument of the FIND requests.
struct driver_ctx_info_t {
    const char *label = ""; ///< The family: "video_driver", "audio_resampler_driver" and so on.
    std::string s;          ///< An ident, matched ignoring case.
    int index = -1;         ///< The answer of FIND_INDEX.
};

/// A request that takes an argument returns false for a null one.
enum driver_ctl_state {
    KESTA_DRIVER_CTL_NONE,
    KESTA_DRIVER_CTL_DEINIT,             ///< Every front forgets its driver.
    KESTA_DRIVER_CTL_UNINIT,             ///< `int *` flags: stops those families.
    KESTA_DRIVER_CTL_INIT,               ///< `int *` flags: starts them; false if the start failed.
    KESTA_DRIVER_CTL_INIT_PRE,           ///< Every front chooses its driver from the settings.
    KESTA_DRIVER_CTL_SET_REFRESH_RATE,   ///< `float *` Hz: stores it, re-derives the timing.
    KESTA_DRIVER_CTL_SET_NONBLOCK_STATE, ///< Hands the fast-forward state to video and audio.
    KESTA_DRIVER_CTL_UPDATE_SYSTEM_AV_INFO, ///< `const zelto_system_av_info **`: restarts drivers.
    KESTA_DRIVER_CTL_FIND_FIRST,            ///< `driver_ctx_info_t *`: `s` becomes the first ident.
    KESTA_DRIVER_CTL_FIND_PREV,  ///< `driver_ctx_info_t *`: `s` steps back; true when it moved.
    KESTA_DRIVER_CTL_FIND_NEXT,  ///< `driver_ctx_info_t *`: `s` steps on; true when it moved.
    KESTA_DRIVER_CTL_FIND_INDEX, ///< `driver_ctx_info_t *`: `index` is that of `s`, or -1.
};

bool driver_ctl(driver_ctl_state state, void *data = nullptr);

/// The INIT and UNINIT requests, for a flags word that is at hand.
bool init_drivers(int flags);
void uninit_drivers(int flags);

/// The ident at `index` in the labelled family; null past the end and for an unknown label.
const char *find_driver_nonempty(const char *label, int index);

/// Replaces `ident` by the one after it in the labelled family. Warns and returns false when it is
/// the last or is not in the table.
bool driver_find_next(const char *label, std::string &ident);
