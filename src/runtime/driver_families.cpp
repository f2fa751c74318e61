/*
 * Ties each driver family's label to its string list and to the function that gives its idents by
 * index, so that other code can walk the families in one loop. The table is constant and static,
 * so the span handed out stays valid for the whole run.
 */
#include "runtime/driver_families.h"

#include "audio/audio_driver.h"
#include "audio/audio_resampler.h"
#include "camera/camera_driver.h"
#include "gfx/video_driver.h"
#include "input/input_driver.h"
#include "input/input_hid.h"
#include "input/input_joypad.h"
#include "location/location_driver.h"
#include "menu/menu_driver.h"
#include "record/record_driver.h"

std::span<const driver_family> driver_families()
{
    // The family with the empty label can be reached by walking the table, but not by a label
    // look-up, which skips it.
    static constexpr driver_family families[] = {
        {"video_driver", STRING_LIST_VIDEO_DRIVERS, video_driver_find_ident},
        {"audio_driver", STRING_LIST_AUDIO_DRIVERS, audio_driver_find_ident},
        {"audio_resampler_driver", STRING_LIST_AUDIO_RESAMPLER_DRIVERS,
         audio_resampler_driver_find_ident},
        {"input_driver", STRING_LIST_INPUT_DRIVERS, input_driver_find_ident},
        {"input_joypad_driver", STRING_LIST_INPUT_JOYPAD_DRIVERS, joypad_driver_find_ident},
        {"", STRING_LIST_INPUT_HID_DRIVERS, hid_driver_find_ident},
        {"menu_driver", STRING_LIST_MENU_DRIVERS, menu_driver_find_ident},
        {"camera_driver", STRING_LIST_CAMERA_DRIVERS, camera_driver_find_ident},
        {"location_driver", STRING_LIST_LOCATION_DRIVERS, location_driver_find_ident},
        {"record_driver", STRING_LIST_RECORD_DRIVERS, record_driver_find_ident},
    };
    return families;
}
