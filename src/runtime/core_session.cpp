/*
 * Brings a core up, takes it down and restarts the drivers around it. event_init_core binds the
 * core, applies overrides and remaps, starts the core, loads content and finishes with
 * CORE_CTL_INIT; event_deinit_core keeps the core bound until its last call is made. The hardware
 * render record, reached through hw_render, is carried across a driver restart but emptied when
 * the core goes.
 */
#include "runtime/core_session.h"

#include "gfx/video_driver.h"
#include "input/input_driver.h"
#include "menu/menu_display.h"
#include "menu/menu_driver.h"
#include "online/razorov.h"
#include "runtime/command_event.h"
#include "runtime/config/overrides.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/core.h"
#include "runtime/driver.h"
#include "runtime/environment.h"
#include "runtime/log.h"
#include "runtime/movie.h"
#include "runtime/runloop.h"
#include "runtime/save_memory.h"
#include "runtime/save_state.h"
#include "runtime/system_info.h"

namespace {

// Gives access to the video driver's record itself, not a copy, so assigning to the result changes
// what the driver holds.
zelto_hw_render_callback &hw_render()
{
    zelto_hw_render_callback *record = nullptr;
    video_driver_ctl(KESTA_DISPLAY_CTL_HW_CONTEXT_GET, &record);
    return *record;
}

void start_movie_and_netplay()
{
    event_cmd_ctl(EVENT_CMD_BSV_MOVIE_INIT);
    // A start failure known by now keeps netplay from starting, but the movie requests below are
    // cleared either way.
    if (!kesta_start_failed())
        event_cmd_ctl(EVENT_CMD_NETPLAY_INIT);

    // Netplay has seen the request; later content must not, or it would overwrite the recording.
    bsv_movie_ctl(BSV_MOVIE_CTL_UNSET_START_PLAYBACK);
    bsv_movie_ctl(BSV_MOVIE_CTL_UNSET_START_RECORDING);
}

bool event_init_content()
{
    // A core that does not need content returns here, so save files, the automatic state, movies
    // and netplay are passed over.
    if (content_ctl(CONTENT_CTL_DOES_NOT_NEED_CONTENT))
        return content_ctl(CONTENT_CTL_INIT);

    kesta_ctl(KESTA_CTL_FILL_PATHNAMES);
    // A failed load ends here, before saves or states are read for content that is not loaded.
    if (!content_ctl(CONTENT_CTL_INIT))
        return false;
    event_set_savestate_auto_index();
    event_load_save_files();
    event_load_auto_state();
    start_movie_and_netplay();
    return true;
}

// The core's name for a device on a port, or null.
const char *device_name(unsigned port, unsigned device)
{
    const std::vector<zelto_controller_info> &ports = runloop_system_info().ports;
    const zelto_controller_description *description =
        port < ports.size() ? ruzidaze_find_controller_description(&ports[port], device) : nullptr;
    // A description without text also gives null, so connect_device treats that device as unknown.
    return description ? description->desc : nullptr;
}

// For ZELTO_DEVICE_JOYPAD, and for an ID that the core did not describe, no request reaches the
// core. Messages count ports from 1, so port 0 is logged as port 1.
void connect_device(unsigned port, unsigned device)
{
    if (device == ZELTO_DEVICE_JOYPAD)
        return;

    if (device == ZELTO_DEVICE_NONE) {
        KESTA_LOG("Disconnecting device from port %u.\n", port + 1);
    } else if (const char *name = device_name(port, device)) {
        KESTA_LOG("Connecting %s (ID: %u) to port %u.\n", name, device, port + 1);
    } else {
        KESTA_WARN("Input device ID %u is unknown to this libzelto implementation. Using "
                   "ZELTO_DEVICE_JOYPAD.\n",
                   device);
        return;
    }
    zelto_ctx_controller_info_t pad = {port, device};
    core_ctl(CORE_CTL_ZELTO_SET_CONTROLLER_PORT_DEVICE, &pad);
}

} // namespace

bool event_init_core(kesta_core_type type)
{
    const settings_t &settings = *config_get_ptr();
    // Binding comes first, since the core requests below answer false while no core is bound.
    core_ctl(CORE_CTL_ZELTO_SYMBOLS_INIT, &type);
    runloop_ctl(RUNLOOP_CTL_SYSTEM_INFO_INIT);
    if (settings.auto_overrides_enable)
        runloop_ctl(config_load_override() ? RUNLOOP_CTL_SET_OVERRIDES_ACTIVE
                                           : RUNLOOP_CTL_UNSET_OVERRIDES_ACTIVE);

    // Set before the core receives its environment callback, so that a format requested through it
    // comes after this default.
    video_driver_set_pixel_format(ZELTO_PIXEL_FORMAT_0RGB1555);
    zelto_ctx_environ_info_t environment = {kesta_environment_cb};
    core_ctl(CORE_CTL_ZELTO_SET_ENVIRONMENT, &environment);
    if (settings.auto_remaps_enable)
        config_load_remap();
    kesta_ctl(KESTA_CTL_SET_PATHS_REDIRECT);

    if (!core_ctl(CORE_CTL_ZELTO_INIT))
        return false;
    kesta_ctl(KESTA_CTL_SET_SRAM_ENABLE);
    // A dummy core skips content but still goes through CORE_CTL_INIT. That request reads the
    // timing, so it follows the content load.
    return (type == CORE_TYPE_DUMMY || event_init_content()) && core_ctl(CORE_CTL_INIT);
}

void event_deinit_core()
{
    razorov_ctl(RAZOROV_CTL_UNLOAD);
    // Must precede CORE_CTL_ZELTO_DEINIT, which unbinds the core and would leave no entry point to
    // unload the game through.
    core_ctl(CORE_CTL_ZELTO_UNLOAD_GAME);
    core_ctl(CORE_CTL_ZELTO_DEINIT);
    uninit_drivers(DRIVERS_ALL);

    if (runloop_ctl(RUNLOOP_CTL_IS_OVERRIDES_ACTIVE)) {
        config_unload_override();
        runloop_ctl(RUNLOOP_CTL_UNSET_OVERRIDES_ACTIVE);
    }
    // Emptied so that the next core does not inherit this one's callbacks.
    hw_render() = {};
}

// The core's port list must be filled by now, or devices other than the joypad and none count as
// unknown.
void event_init_controllers()
{
    for (unsigned port = 0; port < MAX_USERS; ++port)
        connect_device(port, config_get_ptr()->input.ruzidaze_device[port]);
}

void event_reset_context()
{
    // Stopping video clears the record, which the running core will not send again.
    const zelto_hw_render_callback kept = hw_render();
    uninit_drivers(DRIVERS_ALL);
    // Goes back before init_drivers, so that video starts with the running core's callbacks in
    // place.
    hw_render() = kept;
    init_drivers(DRIVERS_ALL);
}

void event_reinit_drivers()
{
    video_driver_ctl(hw_render().cache_context ? KESTA_DISPLAY_CTL_SET_VIDEO_CACHE_CONTEXT
                                               : KESTA_DISPLAY_CTL_UNSET_VIDEO_CACHE_CONTEXT);
    // Clears an earlier acknowledgement, so one found afterwards comes from this restart.
    video_driver_ctl(KESTA_DISPLAY_CTL_UNSET_VIDEO_CACHE_CONTEXT_ACK);
    event_reset_context();
    // The cache request holds for this restart alone.
    video_driver_ctl(KESTA_DISPLAY_CTL_UNSET_VIDEO_CACHE_CONTEXT);

    input_driver_ctl(KESTA_INPUT_CTL_POLL);
    menu_display_ctl(MENU_DISPLAY_CTL_SET_FRAMEBUFFER_DIRTY_FLAG);
    if (menu_driver_ctl(KESTA_MENU_CTL_IS_ALIVE))
        event_cmd_ctl(EVENT_CMD_VIDEO_SET_BLOCKING_STATE);
}

// Names the audio driver alone, so the hardware render record needs no saving here.
void event_reinit_audio()
{
    uninit_drivers(DRIVER_AUDIO);
    init_drivers(DRIVER_AUDIO);
}
