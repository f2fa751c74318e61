#include "runtime/runloop.h"

#include "audio/audio_driver.h"
#include "camera/camera_driver.h"
#include "gfx/video_driver.h"
#include "gfx/video_thread_wrapper.h"
#include "input/input_driver.h"
#include "menu/menu_driver.h"
#include "menu/menu_input.h"
#include "netplay/netplay.h"
#include "online/razorov.h"
#include "runtime/autosave.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/kesta.h"
#include "runtime/movie.h"
#include "runtime/performance.h"
#include "ruzidaze-common/utils/quit_signal.h"
#include "ui/ui_companion_driver.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

namespace {

// How a pass leaves the time until the next.
enum class pace {
    free,    // the blocking drivers have set it
    limited, // by the frame limiter
    idle,    // nothing runs, so the processor may rest
    quit,
};

constexpr unsigned IDLE_SLEEP_MS = 10;

// By the setting `input.menu_toggle_gamepad_combo`.
constexpr zelto_input_t MENU_COMBINATIONS[] = {
    0,
    input_bit(ZELTO_DEVICE_ID_JOYPAD_DOWN) | input_bit(ZELTO_DEVICE_ID_JOYPAD_Y) |
        input_bit(ZELTO_DEVICE_ID_JOYPAD_L) | input_bit(ZELTO_DEVICE_ID_JOYPAD_R),
    input_bit(ZELTO_DEVICE_ID_JOYPAD_L3) | input_bit(ZELTO_DEVICE_ID_JOYPAD_R3),
};

zelto_input_t last_input; // as it was read, before any flush
int64_t minimum_frame_usec;
int64_t last_frame_usec;
bool overlay_awaits_restore; // it has made way for the on-screen keyboard

void arm_frame_limiter(const settings_t &settings)
{
    constexpr double LONGEST_FRAME_USEC = 60e6;
    const double ratio = settings.fastforward_ratio == 0 ? 1.0 : settings.fastforward_ratio;
    const double rate = ratio * video_viewport_get_system_av_info()->timing.fps;
    const double usec = rate > 0 ? std::min(1e6 / rate, LONGEST_FRAME_USEC) : 0;

    minimum_frame_usec = std::lround(static_cast<float>(usec));
    last_frame_usec = zelto_get_time_usec();
    runloop_ctl(RUNLOOP_CTL_UNSET_FRAME_LIMIT);
}

// The milliseconds left of this frame's time. The reference moves on by exactly one frame, so what
// the rounding leaves over is slept in a later pass.
unsigned limit_frame()
{
    const int64_t now = zelto_get_time_usec();
    const int64_t target = last_frame_usec + minimum_frame_usec;
    const int64_t milliseconds = (target - now) / 1000;
    last_frame_usec = milliseconds > 0 ? target : now;
    return static_cast<unsigned>(std::max<int64_t>(milliseconds, 0));
}

// A flush hides every bind until none is held. It also wakes a paused game.
zelto_input_t apply_input_flush(zelto_input_t held)
{
    if (!input_driver_ctl(KESTA_INPUT_CTL_IS_FLUSHING_INPUT))
        return held;
    if (!held) {
        input_driver_ctl(KESTA_INPUT_CTL_UNSET_FLUSHING_INPUT);
        return 0;
    }
    return runloop_ctl(RUNLOOP_CTL_IS_PAUSED) ? input_bit(KESTA_PAUSE_TOGGLE) : 0;
}

event_cmd_state_t read_binds()
{
    const zelto_input_t old = std::exchange(last_input, input_keys_pressed());
    const zelto_input_t held = apply_input_flush(last_input);
    return {held, old, held & ~old};
}

bool menu_is_open()
{
    return menu_driver_ctl(KESTA_MENU_CTL_IS_ALIVE);
}

void check_window_hotkeys(const event_cmd_state_t &binds)
{
    if (binds.triggered(KESTA_OVERLAY_NEXT))
        event_cmd_ctl(EVENT_CMD_OVERLAY_NEXT);
    // A paused game must also be redrawn, which the pause check does.
    if (binds.triggered(KESTA_FULLSCREEN_TOGGLE_KEY) &&
        (!runloop_ctl(RUNLOOP_CTL_IS_PAUSED) || menu_is_open()))
        event_cmd_ctl(EVENT_CMD_FULLSCREEN_TOGGLE);
    if (binds.triggered(KESTA_GRAB_MOUSE_TOGGLE))
        event_cmd_ctl(EVENT_CMD_GRAB_MOUSE_TOGGLE);
}

bool menu_combination_held(unsigned choice, zelto_input_t held)
{
    const zelto_input_t buttons =
        choice < std::size(MENU_COMBINATIONS) ? MENU_COMBINATIONS[choice] : 0;
    return buttons && (held & buttons) == buttons;
}

void check_menu_toggle(const settings_t &settings, const event_cmd_state_t &binds)
{
    bool toggle = binds.triggered(KESTA_MENU_TOGGLE);
    if (menu_combination_held(settings.input.menu_toggle_gamepad_combo, binds.state)) {
        input_driver_ctl(KESTA_INPUT_CTL_SET_FLUSHING_INPUT);
        toggle = true;
    }

    // There is nothing to see of the dummy core, so the menu stays over it.
    const bool dummy = kesta_ctl(KESTA_CTL_IS_DUMMY_CORE);
    if (!menu_is_open()) {
        if (toggle || dummy)
            kesta_ctl(KESTA_CTL_MENU_RUNNING);
    } else if (toggle && !dummy) {
        kesta_ctl(KESTA_CTL_MENU_RUNNING_FINISHED);
    }
}

// The on-screen keyboard takes the overlay's place while a line is being typed.
void check_keyboard_overlay(const settings_t &settings)
{
    const bool shown = input_driver_ctl(KESTA_INPUT_CTL_IS_OSK_ENABLED);
    const bool wanted = input_driver_ctl(KESTA_INPUT_CTL_IS_KEYBOARD_LINEFEED_ENABLED);
    const bool restore = std::exchange(overlay_awaits_restore, shown && !wanted);

    if (shown && !wanted) {
        input_driver_ctl(KESTA_INPUT_CTL_UNSET_OSK_ENABLED);
        event_cmd_ctl(EVENT_CMD_OVERLAY_DEINIT);
    } else if (wanted && !shown) {
        input_driver_ctl(KESTA_INPUT_CTL_SET_OSK_ENABLED);
        event_cmd_ctl(EVENT_CMD_OVERLAY_INIT);
    } else if (restore && !settings.input.overlay_hide_in_menu) {
        event_cmd_ctl(EVENT_CMD_OVERLAY_INIT);
    }
}

bool time_to_quit(const settings_t &settings, const event_cmd_state_t &binds)
{
    if (!runloop_ctl(RUNLOOP_CTL_IS_SHUTDOWN) && !binds.pressed(KESTA_QUIT_KEY) &&
        video_driver_ctl(KESTA_DISPLAY_CTL_IS_ALIVE) && !bsv_movie_ctl(BSV_MOVIE_CTL_END_EOF) &&
        !runloop_ctl(RUNLOOP_CTL_IS_FRAME_COUNT_END) && !runloop_ctl(RUNLOOP_CTL_IS_EXEC))
        return false;

    runloop_ctl(RUNLOOP_CTL_UNSET_EXEC);
    if (!runloop_ctl(RUNLOOP_CTL_IS_CORE_SHUTDOWN) || !settings.load_dummy_on_core_shutdown)
        return true;

    // Only the core wanted to end.
    runloop_ctl(RUNLOOP_CTL_UNSET_SHUTDOWN);
    runloop_ctl(RUNLOOP_CTL_UNSET_CORE_SHUTDOWN);
    runloop_ctl(RUNLOOP_CTL_PREPARE_DUMMY);
    return !kesta_ctl(KESTA_CTL_IS_INITED);
}

pace run_menu(const settings_t &settings, const event_cmd_state_t &binds)
{
    const bool focused = runloop_ctl(RUNLOOP_CTL_CHECK_FOCUS) && !ui_companion_is_on_foreground();
    const bool idle = runloop_ctl(RUNLOOP_CTL_IS_IDLE);

    menu_ctx_iterate_t iteration = {};
    iteration.action = menu_input_frame_zeltopad(binds.state, binds.trigger_state);
    const bool stays_open = menu_driver_ctl(KESTA_MENU_CTL_ITERATE, &iteration);
    if (!kesta_ctl(KESTA_CTL_IS_INITED))
        return pace::quit; // a load has failed and left no drivers
    if (!stays_open)
        kesta_ctl(KESTA_CTL_MENU_RUNNING_FINISHED);

    if (focused || !idle)
        menu_driver_ctl(KESTA_MENU_CTL_RENDER);
    if (!focused || idle)
        return pace::idle;
    return settings.menu.throttle_framerate || settings.fastforward_ratio != 0 ? pace::limited
                                                                               : pace::free;
}

void run_core_frame(const settings_t &settings)
{
    lock_autosave();
    netplay_driver_ctl(KESTA_NETPLAY_CTL_PRE_FRAME);
    bsv_movie_ctl(BSV_MOVIE_CTL_SET_FRAME_START);
    camera_driver_ctl(KESTA_CAMERA_CTL_POLL, nullptr);
    input_push_analog_dpad_all();

    // Starting late lets the frame see fresher input.
    if (settings.video.frame_delay && !input_driver_ctl(KESTA_INPUT_CTL_IS_NONBLOCK_STATE))
        runloop_sleep(settings.video.frame_delay);
    core_ctl(CORE_CTL_ZELTO_RUN);
    razorov_ctl(RAZOROV_CTL_TEST);

    input_pop_analog_dpad_all();
    bsv_movie_ctl(BSV_MOVIE_CTL_SET_FRAME_END);
    netplay_driver_ctl(KESTA_NETPLAY_CTL_POST_FRAME);
    unlock_autosave();
}

bool video_sets_pace(const settings_t &settings)
{
    const char *driver =
        video_driver_is_threaded() ? kesta_threaded_video_get_ident() : video_driver_get_ident();
    return settings.video.vsync && !runloop_ctl(RUNLOOP_CTL_IS_NONBLOCK_FORCED) && driver &&
           std::string_view(driver) != "null";
}

// Without a fast-forward ratio the drivers that wait for the device set the pace. Where none
// waits, a game would race, so the limiter holds it to the core's rate. A display may ignore its
// vsync, so sound that could not start counts for that too. A run that ends after a number of
// frames is a measurement, and goes as fast as it can.
bool needs_limiter(const settings_t &settings)
{
    if (settings.fastforward_ratio != 0)
        return true;
    if (input_driver_ctl(KESTA_INPUT_CTL_IS_NONBLOCK_STATE) ||
        runloop_ctl(RUNLOOP_CTL_HAS_MAX_FRAMES) || audio_driver_sets_pace())
        return false;
    return audio_driver_start_failed() || !video_sets_pace(settings);
}

pace run_core(const settings_t &settings, event_cmd_state_t &binds)
{
    if (!runloop_ctl(RUNLOOP_CTL_CHECK_STATE, &binds)) {
        core_ctl(CORE_CTL_ZELTO_CTX_POLL_CB);
        return pace::idle;
    }
    // A host waits for its player, and the game with it; commands still reach it, and the remote
    // pad's presses wait for the game's frames.
    if (netplay_driver_ctl(KESTA_NETPLAY_CTL_WAITS_FOR_PLAYER)) {
        input_poll_standing();
        return pace::idle;
    }
    run_core_frame(settings);
    return needs_limiter(settings) ? pace::limited : pace::free;
}

pace run_pass(const settings_t &settings)
{
    if (!kesta_ctl(KESTA_CTL_IS_INITED) || quit_signal_received())
        return pace::quit;

    event_cmd_state_t binds = read_binds();
    runloop_ctl(RUNLOOP_CTL_UNSET_FRAME_TIME_LAST);
    if (runloop_ctl(RUNLOOP_CTL_SHOULD_SET_FRAME_LIMIT))
        arm_frame_limiter(settings);
    runloop_ctl(RUNLOOP_CTL_FRAME_TIME);

    check_window_hotkeys(binds);
    check_menu_toggle(settings, binds);
    check_keyboard_overlay(settings);
    if (time_to_quit(settings, binds))
        return pace::quit;
    return menu_is_open() ? run_menu(settings, binds) : run_core(settings, binds);
}

} // namespace

int runloop_iterate(unsigned *sleep_ms)
{
    switch (run_pass(*config_get_ptr())) {
    case pace::free:
        return 0;
    case pace::limited:
        *sleep_ms = limit_frame();
        return *sleep_ms > 0 ? 1 : 0;
    case pace::idle:
        *sleep_ms = IDLE_SLEEP_MS;
        return 1;
    case pace::quit:
        break;
    }
    last_frame_usec = 0;
    return -1;
}

void runloop_sleep(unsigned milliseconds)
{
    timespec time = {};
    time.tv_sec = milliseconds / 1000;
    time.tv_nsec = milliseconds % 1000 * 1000000L;
    nanosleep(&time, nullptr);
}
