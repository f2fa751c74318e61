// What follows the change of a setting: its effect on the running program, and its command.
#include "menu/settings/handlers.h"

#include "gfx/video_driver.h"
#include "menu/menu_entries.h"
#include "runtime/config/configuration.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/driver.h"
#include "runtime/log.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/queues/task_queue.h"

#include <algorithm>
#include <cmath>

namespace {

// Each apply function below has the same signature, so that they fit in one table, and leaves
// unnamed the argument it does not use.
void apply_task_thread(settings_t &settings, global_t &)
{
    task_queue_ctl(settings.threaded_data_runloop_enable ? TASK_QUEUE_CTL_SET_THREADED
                                                         : TASK_QUEUE_CTL_UNSET_THREADED);
}

void apply_poll_type(settings_t &settings, global_t &)
{
    core_ctl(CORE_CTL_SET_POLL_TYPE, &settings.input.poll_type_behavior);
}

void apply_integer_scale(settings_t &settings, global_t &)
{
    // Only switching on has an effect at once: switching off leaves the viewport at the size it
    // was last snapped to.
    if (settings.video.scale_integer)
        custom_viewport_snap_to_integer_scale();
}

void apply_refresh_rate(settings_t &settings, global_t &)
{
    float hz = settings.video.refresh_rate;
    driver_ctl(KESTA_DRIVER_CTL_SET_REFRESH_RATE, &hz);
    event_cmd_ctl(EVENT_CMD_VIDEO_SET_BLOCKING_STATE);
}

void apply_window_scale(settings_t &settings, global_t &)
{
    // Whole factors only: 2.4 becomes 2 and 2.5 becomes 3, as std::round takes halves away from
    // zero. This happens in fullscreen too, so the stored value is whole by the time a window uses
    // it; only a window needs the restart of the drivers.
    settings.video.scale = std::round(settings.video.scale);
    if (!settings.video.fullscreen)
        event_cmd_ctl(EVENT_CMD_REINIT);
}

void apply_smoothing(settings_t &settings, global_t &)
{
    video_driver_set_filtering(1, settings.video.smooth);
}

void apply_rotation(settings_t &settings, global_t &)
{
    // The user's choice is added to the rotation held in the system info, and the remainder keeps
    // the sum inside the table. With four entries, 3 and 2 would make 5, which wraps to 1.
    const unsigned turns = settings.video.rotation + runloop_system_info().rotation;
    video_driver_set_rotation(turns % rotation_lut.size());
}

// A delta that shows as 0.000 switches rate control off.
void apply_rate_control(settings_t &settings, global_t &)
{
    // Three decimals round 0.0004 down to 0.000, so such a delta is stored as exactly 0 and the
    // switch goes off; 0.005 stays as it is and leaves the switch on.
    constexpr float SMALLEST_DELTA = 0.0005f;
    settings.audio.rate_control = settings.audio.rate_control_delta >= SMALLEST_DELTA;
    if (!settings.audio.rate_control)
        settings.audio.rate_control_delta = 0;
}

// The mute hotkey also stops the driver, which a game that runs behind the menu needs back.
void apply_mute(settings_t &, global_t &)
{
    event_cmd_ctl(EVENT_CMD_MENU_PAUSE_RUZIDAZE);
}

void apply_volume(settings_t &, global_t &)
{
    config_apply_volume();
}

void apply_latency(settings_t &, global_t &)
{
    event_cmd_ctl(EVENT_CMD_AUDIO_REINIT);
}

void apply_verbosity(settings_t &, global_t &global)
{
    // Takes the value of the verbosity itself, so the mark is set only while logging is on.
    global.has_set.verbosity = *zelto_main_verbosity();
    global.verbose_for_this_run = false; // a choice to keep
}

void apply_netplay_address(settings_t &, global_t &global)
{
    // An address that has been emptied no longer counts as set.
    global.has_set.netplay_ip_address = !global.netplay.server.empty();
}

void apply_netplay_mode(settings_t &, global_t &global)
{
    // init_netplay turns is_client on whenever an address is present, so one left over from an
    // earlier session would make this host a client.
    if (!global.netplay.is_client)
        global.netplay.server.clear();
    global.has_set.netplay_mode = true;
}

void apply_spectator_mode(settings_t &, global_t &global)
{
    if (global.netplay.is_spectate)
        global.netplay.server.clear();
}

void apply_netplay_delay(settings_t &, global_t &global)
{
    // A delay of zero frames counts as not set.
    global.has_set.netplay_delay_frames = global.netplay.sync_frames != 0;
}

void apply_language(settings_t &, global_t &)
{
    menu_setting_translate();
    menu_entries_request_refresh();
}

// One row of the table: the name of a setting and the function that runs after that setting has
// changed.
struct follow_up {
    std::string_view name;
    void (*apply)(settings_t &settings, global_t &global);
};

// Named once because general_read_handler compares with it too, and both places must mean the same
// setting.
constexpr std::string_view RATE_CONTROL_DELTA = "audio_rate_control_delta";

// Searched from the top, and the first match wins, so a second row with the same name would never
// run. A setting needs a row only if its change has an effect beyond the stored value and its
// command.
constexpr follow_up FOLLOW_UPS[] = {
    {"threaded_data_runloop_enable", apply_task_thread},
    {"input_poll_type_behavior", apply_poll_type},
    {"video_scale_integer", apply_integer_scale},
    {"video_refresh_rate_auto", apply_refresh_rate},
    {"video_scale", apply_window_scale},
    {"video_smooth", apply_smoothing},
    {"video_rotation", apply_rotation},
    {RATE_CONTROL_DELTA, apply_rate_control},
    {"audio_mute_enable", apply_mute},
    {"audio_volume", apply_volume},
    {"audio_latency", apply_latency},
    {"log_verbosity", apply_verbosity},
    {"netplay_ip_address", apply_netplay_address},
    {"netplay_mode", apply_netplay_mode},
    {"netplay_spectator_mode_enable", apply_spectator_mode},
    {"netplay_delay_frames", apply_netplay_delay},
    {"user_language", apply_language},
};

} // namespace

// Runs after the new value has been stored. The order matters: the follow-up may still correct the
// value, as apply_window_scale does by rounding, and the command comes last so that it works with
// the corrected one.
void general_write_handler(kesta_setting_t &setting)
{
    const event_command command = setting.cmd_trigger.idx;
    const bool has_command = command != EVENT_CMD_NONE;
    // An on/off setting with both a command and the exit flag works as a button: it falls back to
    // off at once, and only its command has a lasting effect.
    if (bool *on = setting_get_ptr<bool>(setting);
        on && has_command && setting.flags & SD_FLAG_EXIT)
        *on = false;

    const auto found = std::ranges::find(FOLLOW_UPS, setting.name, &follow_up::name);
    if (found != std::end(FOLLOW_UPS))
        found->apply(*config_get_ptr(), *global_get_ptr());

    // A command waits for an explicit trigger unless the setting asks to have it applied with each
    // change. EVENT_CMD_NONE is never sent.
    if (has_command && (setting.cmd_trigger.triggered || setting.flags & SD_FLAG_CMD_APPLY_AUTO))
        event_cmd_ctl(command);
}

void general_read_handler(kesta_setting_t &setting)
{
    // The switch is derived from the delta, so reading the delta brings the two into line again. A
    // stored 0.0003 becomes 0 here, with rate control off.
    if (setting.name == RATE_CONTROL_DELTA)
        apply_rate_control(*config_get_ptr(), *global_get_ptr());
}

// Whichever of the overlay's switches has changed, the same two say whether it shows in the menu.
void overlay_enable_toggle_change_handler(kesta_setting_t &)
{
    const input_settings &input = config_get_ptr()->input;
    // Enabled but hidden in the menu gives a deinit, just as disabled does; only enabled and not
    // hidden loads the overlay.
    const bool shown = input.overlay_enable && !input.overlay_hide_in_menu;
    event_cmd_ctl(shown ? EVENT_CMD_OVERLAY_INIT : EVENT_CMD_OVERLAY_DEINIT);
}
