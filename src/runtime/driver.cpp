/*
 * Starts, stops and retunes the audio, video, input, camera, location and menu drivers by sending
 * requests to their fronts in a fixed order. Requests come in through one dispatcher, and the
 * flags word says which families a start or stop touches. Choosing the drivers comes before
 * starting them. A failed start is noted outside this code and read back with
 * `kesta_start_failed`, which cuts the rest of the sequence short. Stepping through idents is
 * separate and works on names alone.
 */
#include "runtime/driver.h"

#include "audio/audio_driver.h"
#include "camera/camera_driver.h"
#include "gfx/video_driver.h"
#include "input/input_driver.h"
#include "intl/msg_hash.h"
#include "location/location_driver.h"
#include "menu/menu_driver.h"
#include "record/record_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/dispatch.h"
#include "runtime/driver_families.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/string/stdstring.h"

namespace {

// At 60 frames a second, 180 frames keep the message up for three seconds.
constexpr unsigned RESTART_MESSAGE_PRIORITY = 2;
constexpr unsigned RESTART_MESSAGE_FRAMES = 180;

// ---- Stepping through a family

int driver_find_index(const char *label, std::string_view wanted)
{
    // The null that ends a family also ends the search, so an unknown label gives -1 at once, just
    // as an unknown ident does at the end.
    for (int index = 0; const char *ident = find_driver_nonempty(label, index); index++) {
        if (string_is_equal_noncase(ident, wanted))
            return index;
    }
    return -1;
}

// Leaves `ident` as it was when there is nothing at `index`. Negative indexes are refused here,
// before the family's own function sees them.
bool move_to(const char *label, int index, std::string &ident)
{
    const char *found = index >= 0 ? find_driver_nonempty(label, index) : nullptr;
    if (found)
        ident = found;
    return found != nullptr;
}

// The first ident leads to index -1 and an unknown one to -2, and `move_to` refuses both.
bool driver_find_prev(const char *label, std::string &ident)
{
    if (move_to(label, driver_find_index(label, ident) - 1, ident))
        return true;
    KESTA_WARN("Couldn't find any previous driver (current one: \"%s\").\n", ident.c_str());
    return false;
}

// FIND_FIRST and FIND_INDEX answer true even if nothing was found. The caller has to look at `s`
// or `index` instead.
bool find_driver(driver_ctl_state request, driver_ctx_info_t &info)
{
    if (request == KESTA_DRIVER_CTL_FIND_PREV)
        return driver_find_prev(info.label, info.s);
    if (request == KESTA_DRIVER_CTL_FIND_NEXT)
        return driver_find_next(info.label, info.s);
    if (request == KESTA_DRIVER_CTL_FIND_FIRST)
        move_to(info.label, 0, info.s);
    else
        info.index = driver_find_index(info.label, info.s);
    return true;
}

// ---- Timing

bool driver_set_nonblock_state()
{
    // Video also stops waiting when vsync is off or non-blocking is forced, but audio follows
    // fast-forward alone. With vsync off at normal speed, video runs free and audio still blocks.
    const bool fast_forward = input_driver_ctl(KESTA_INPUT_CTL_IS_NONBLOCK_STATE);
    if (video_driver_ctl(KESTA_DISPLAY_CTL_IS_ACTIVE) && video_driver_get_ptr(false)) {
        bool nonblocking = fast_forward || !config_get_ptr()->video.vsync ||
                           runloop_ctl(RUNLOOP_CTL_IS_NONBLOCK_FORCED);
        video_driver_ctl(KESTA_DISPLAY_CTL_SET_NONBLOCK_STATE, &nonblocking);
    }
    audio_driver_set_nonblocking_state(fast_forward);
    return true;
}

// Lets both fronts adjust their rates, then passes on the blocking state. Without video data there
// is no running driver to tell, so it stops there; this is the case at a first start.
void driver_adjust_system_rates()
{
    audio_driver_ctl(KESTA_AUDIO_CTL_MONITOR_ADJUST_SYSTEM_RATES);
    video_driver_ctl(KESTA_DISPLAY_CTL_MONITOR_ADJUST_SYSTEM_RATES);
    if (!video_driver_get_ptr(false))
        return;
    if (runloop_ctl(RUNLOOP_CTL_IS_NONBLOCK_FORCED))
        event_cmd_ctl(EVENT_CMD_VIDEO_SET_NONBLOCKING_STATE);
    else
        driver_set_nonblock_state();
}

// The audio ratio comes last, since it follows from the new input rate.
bool set_refresh_rate(float hz)
{
    video_monitor_set_refresh_rate(hz);
    driver_adjust_system_rates();
    audio_driver_ctl(KESTA_AUDIO_CTL_MONITOR_SET_REFRESH_RATE);
    return true;
}

// The new figures are stored before the restart, so that the drivers come up with them in place.
// `info` must not be null, as the dispatcher checks just the pointer to it.
bool driver_update_system_av_info(const zelto_system_av_info &info)
{
    *video_viewport_get_system_av_info() = info;
    event_cmd_ctl(EVENT_CMD_REINIT);

    // A recorder cannot change its picture size or rates in mid-stream.
    if (recording_driver_get_data_ptr()) {
        runloop_msg_queue_push(msg_hash_to_str(MSG_RESTARTING_RECORDING_DUE_TO_DRIVER_REINIT),
                               RESTART_MESSAGE_PRIORITY, RESTART_MESSAGE_FRAMES, false);
        event_cmd_ctl(EVENT_CMD_RECORD_DEINIT);
        event_cmd_ctl(EVENT_CMD_RECORD_INIT);
    }
    return true;
}

// ---- Starting

bool choose_drivers()
{
    // Each front looks up its driver here and starts nothing. The answer is true whatever they
    // find, so a failure has to be read elsewhere.
    audio_driver_ctl(KESTA_AUDIO_CTL_FIND_DRIVER);
    video_driver_ctl(KESTA_DISPLAY_CTL_FIND_DRIVER);
    input_driver_ctl(KESTA_INPUT_CTL_FIND_DRIVER);
    camera_driver_ctl(KESTA_CAMERA_CTL_FIND_DRIVER);
    find_location_driver();
    menu_driver_ctl(KESTA_MENU_CTL_FIND_DRIVER);
    return true;
}

// A front that owns its driver keeps it through a stop. Only the menu is to outlive one.
void assign_ownership(int flags)
{
    // Clears the mark for the families being started, so that a later `uninit_drivers` drops their
    // data. The menu's mark is set whatever the flags are.
    if (flags & DRIVER_VIDEO)
        video_driver_ctl(KESTA_DISPLAY_CTL_UNSET_OWN_DRIVER);
    if (flags & DRIVER_AUDIO)
        audio_driver_ctl(KESTA_AUDIO_CTL_UNSET_OWN_DRIVER);
    if (flags & DRIVER_INPUT)
        input_driver_ctl(KESTA_INPUT_CTL_UNSET_OWN_DRIVER);
    if (flags & DRIVER_CAMERA)
        camera_driver_ctl(KESTA_CAMERA_CTL_UNSET_OWN_DRIVER);
    if (flags & DRIVER_LOCATION)
        location_driver_ctl(KESTA_LOCATION_CTL_UNSET_OWN_DRIVER);
    menu_driver_ctl(KESTA_MENU_CTL_SET_OWN_DRIVER);
}

void start_video()
{
    // Points to the record that the core's SET_HW_RENDER request was copied into, so the
    // `context_reset` below is the core's own function.
    zelto_hw_render_callback *hw_render = nullptr;
    video_driver_ctl(KESTA_DISPLAY_CTL_HW_CONTEXT_GET, &hw_render);
    video_driver_ctl(KESTA_DISPLAY_CTL_MONITOR_RESET);
    video_driver_ctl(KESTA_DISPLAY_CTL_INIT);
    if (kesta_start_failed())
        return;

    // A kept GPU context still holds the core's objects, so the core is told to build them just
    // when the context is new. The mark is then cleared, or the next start would take its context
    // for a kept one too.
    const bool context_kept = video_driver_ctl(KESTA_DISPLAY_CTL_IS_VIDEO_CACHE_CONTEXT_ACK);
    if (!context_kept && hw_render && hw_render->context_reset)
        hw_render->context_reset();
    video_driver_ctl(KESTA_DISPLAY_CTL_UNSET_VIDEO_CACHE_CONTEXT_ACK);
    runloop_ctl(RUNLOOP_CTL_SET_FRAME_TIME_LAST);
}

// Whatever silenced the previous driver, this one gets its own try.
void start_audio()
{
    audio_driver_ctl(KESTA_AUDIO_CTL_SET_ACTIVE);
    audio_driver_ctl(KESTA_AUDIO_CTL_INIT);
}

// The menu describes the program's emulator core, whichever core is bound.
void menu_update_ruzidaze_info()
{
    // Stays null if the menu front has no record to offer, and then neither command is sent.
    zelto_system_info *info = nullptr;
    menu_driver_ctl(KESTA_MENU_CTL_SYSTEM_INFO_GET, &info);
    if (!info)
        return;
    zelto_get_system_info(info);
    event_cmd_ctl(EVENT_CMD_CORE_INFO_INIT);
    event_cmd_ctl(EVENT_CMD_LOAD_CORE_PERSIST);
}

// The menu's context is set up only after its start went through, since a failed start leaves
// nothing to draw with.
void start_menu()
{
    menu_driver_ctl(KESTA_MENU_CTL_INIT);
    if (!kesta_start_failed())
        menu_driver_ctl(KESTA_MENU_CTL_CONTEXT_RESET);
}

// Goes further than `uninit_drivers`: it takes no flags, asks no front whether it owns its driver,
// and lets go of the core as well.
bool forget_drivers()
{
    video_driver_ctl(KESTA_DISPLAY_CTL_DESTROY);
    audio_driver_ctl(KESTA_AUDIO_CTL_DESTROY);
    input_driver_ctl(KESTA_INPUT_CTL_DESTROY);
    menu_driver_ctl(KESTA_MENU_CTL_DESTROY);
    location_driver_ctl(KESTA_LOCATION_CTL_DESTROY);
    camera_driver_ctl(KESTA_CAMERA_CTL_DESTROY);
    core_ctl(CORE_CTL_DEINIT);
    return true;
}

} // namespace

bool init_drivers(int flags)
{
    // Ownership and rates are settled before any driver starts. Video comes before audio, and a
    // failure in either ends the start before the camera, location and menu are reached.
    const bool affects_timing = flags & (DRIVER_VIDEO | DRIVER_AUDIO);
    assign_ownership(flags);
    if (affects_timing)
        driver_adjust_system_rates();

    if (flags & DRIVER_VIDEO)
        start_video();
    if (flags & DRIVER_AUDIO && !kesta_start_failed())
        start_audio();
    if (kesta_start_failed())
        return false;

    // Camera and location start only while their fronts are marked active. A core's camera request
    // sets that mark if it names any capabilities.
    if (flags & DRIVER_CAMERA && camera_driver_ctl(KESTA_CAMERA_CTL_IS_ACTIVE))
        camera_driver_ctl(KESTA_CAMERA_CTL_INIT);
    if (flags & DRIVER_LOCATION && location_driver_ctl(KESTA_LOCATION_CTL_IS_ACTIVE))
        init_location();
    // Refreshed on each start that gets this far, even if the flags leave the menu out, and before
    // the menu itself starts.
    menu_update_ruzidaze_info();
    if (flags & DRIVER_MENU)
        start_menu();

    // The rates were adjusted before these drivers existed, so drivers started during fast-forward
    // have to be told of it now.
    if (affects_timing && input_driver_ctl(KESTA_INPUT_CTL_IS_NONBLOCK_STATE))
        driver_set_nonblock_state();
    // Asked once more, because the menu's start can fail too.
    return !kesta_start_failed();
}

// The menu stops first and video after it, the reverse of starting. Camera and location are left
// running if their fronts own them.
void uninit_drivers(int flags)
{
    if (flags & DRIVER_MENU)
        menu_driver_ctl(KESTA_MENU_CTL_DEINIT);
    if (flags & DRIVER_LOCATION && !location_driver_ctl(KESTA_LOCATION_CTL_OWNS_DRIVER))
        location_driver_ctl(KESTA_LOCATION_CTL_DEINIT);
    if (flags & DRIVER_CAMERA && !camera_driver_ctl(KESTA_CAMERA_CTL_OWNS_DRIVER))
        camera_driver_ctl(KESTA_CAMERA_CTL_DEINIT);
    if (flags & DRIVER_AUDIO)
        audio_driver_ctl(KESTA_AUDIO_CTL_DEINIT);
    // This bit is apart from DRIVER_VIDEO. A word of 2 skips this step and reaches just the data
    // below, while 66 stops video and then drops its data.
    if (flags & DRIVERS_VIDEO_INPUT)
        video_driver_ctl(KESTA_DISPLAY_CTL_DEINIT);

    // Data goes last, after the drivers that use it have stopped. A front that owns its driver
    // keeps its data for the next start.
    if (flags & DRIVER_VIDEO && !video_driver_ctl(KESTA_DISPLAY_CTL_OWNS_DRIVER))
        video_driver_ctl(KESTA_DISPLAY_CTL_DESTROY_DATA);
    if (flags & DRIVER_INPUT && !input_driver_ctl(KESTA_INPUT_CTL_OWNS_DRIVER))
        input_driver_ctl(KESTA_INPUT_CTL_DESTROY_DATA);
    if (flags & DRIVER_AUDIO && !audio_driver_ctl(KESTA_AUDIO_CTL_OWNS_DRIVER))
        audio_driver_ctl(KESTA_AUDIO_CTL_DESTROY_DATA);
}

// `data` is cast to the type that the request implies without any check, so the caller must match
// the two. Requests not listed, KESTA_DRIVER_CTL_NONE among them, do nothing and give true.
bool driver_ctl(driver_ctl_state state, void *data)
{
    switch (state) {
    case KESTA_DRIVER_CTL_DEINIT:
        return forget_drivers();
    case KESTA_DRIVER_CTL_UNINIT:
        return ctl_with<const int>(data, uninit_drivers);
    case KESTA_DRIVER_CTL_INIT:
        return ctl_with<const int>(data, init_drivers);
    case KESTA_DRIVER_CTL_INIT_PRE:
        return choose_drivers();
    case KESTA_DRIVER_CTL_SET_REFRESH_RATE:
        return ctl_with<const float>(data, set_refresh_rate);
    case KESTA_DRIVER_CTL_SET_NONBLOCK_STATE:
        return driver_set_nonblock_state();
    case KESTA_DRIVER_CTL_UPDATE_SYSTEM_AV_INFO:
        return data &&
               driver_update_system_av_info(**static_cast<const zelto_system_av_info **>(data));
    case KESTA_DRIVER_CTL_FIND_FIRST:
    case KESTA_DRIVER_CTL_FIND_PREV:
    case KESTA_DRIVER_CTL_FIND_NEXT:
    case KESTA_DRIVER_CTL_FIND_INDEX:
        return data && find_driver(state, *static_cast<driver_ctx_info_t *>(data));
    default:
        return true;
    }
}

// Families with an empty label are passed over, so an empty `label` finds nothing. `label` itself
// must not be null.
const char *find_driver_nonempty(const char *label, int index)
{
    for (const driver_family &family : driver_families()) {
        if (!family.label.empty() && family.label == label)
            return family.find_ident(index);
    }
    return nullptr;
}

bool driver_find_next(const char *label, std::string &ident)
{
    // The test for -1 matters: without it an unknown ident would step to index 0 and pass for a
    // move to the first driver.
    const int index = driver_find_index(label, ident);
    if (index >= 0 && move_to(label, index + 1, ident))
        return true;
    KESTA_WARN("Couldn't find any next driver (current one: \"%s\").\n", ident.c_str());
    return false;
}
