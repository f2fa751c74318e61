// The state that the main loop keeps between its passes, and the dispatcher that reaches it.
#include "runtime/runloop.h"

#include "gfx/video_driver.h"
#include "input/input_driver.h"
#include "menu/menu_driver.h"
#include "record/record_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/core_options.h"
#include "runtime/dispatch.h"
#include "runtime/driver.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/performance.h"
#include "runtime/runloop_hotkeys.h"
#include "runtime/runloop_messages.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/queues/task_queue.h"

#include <atomic>
#include <utility>

namespace {

// The audio and video threads read these three.
std::atomic<bool> paused;
std::atomic<bool> idle;
std::atomic<bool> slow_motion;

bool shutdown_wanted;
bool core_shutdown_wanted;
// Neither free_state() nor free_global() touches this, so the wish outlives clear_state() until
// UNSET_EXEC lowers it.
bool exec_wanted;
bool frame_limit_stale;
bool nonblock_forced;
bool overrides_active;
bool game_options_active;

std::string content_path;
unsigned pending_windowed_scale;
// 0 means no limit. Any other value also makes has_focus() answer true.
unsigned max_frames;
bool was_focused; // the window has had the focus at least once

zelto_frame_time_callback frame_time;
int64_t frame_time_last; // 0 when the next report is to be the core's reference
// Raised by SET_FRAME_TIME_LAST; the time itself is dropped later, in forget_last_frame_time().
bool frame_time_last_stale;

// Both point into the core or frontend that installed them, and are null when there is no
// listener.
zelto_keyboard_event_t key_event;
zelto_keyboard_event_t frontend_key_event;

// Tells the core how many microseconds passed since its last report; false when it registered no
// callback. With a reference of 16667, a last report at 1000000 and a clock at 1020000, the core
// hears 20000.
bool report_frame_time()
{
    if (!frame_time.callback)
        return false;

    // While the game does not run at the clock's pace, the core is told that it does.
    const bool locked = paused || input_driver_ctl(KESTA_INPUT_CTL_IS_NONBLOCK_STATE) ||
                        recording_driver_get_data_ptr();
    const int64_t now = zelto_get_time_usec();
    const float ratio = config_get_ptr()->slowmotion_ratio;

    // The first report after a reset has no earlier time to subtract, so it gives the reference as
    // well.
    int64_t delta = locked || !frame_time_last ? frame_time.reference : now - frame_time_last;
    // The core hears less time than the clock measured: at a ratio of 2, 20000 becomes 10000. A
    // ratio of 0 would divide by zero, so it leaves the delta alone.
    if (!locked && slow_motion && ratio > 0)
        delta = static_cast<int64_t>(static_cast<float>(delta) / ratio);
    // A locked frame stores 0 so that the first free frame starts again from the reference.
    // Otherwise a pause of five seconds would reach the core as one step of 5000000.
    frame_time_last = locked ? 0 : now;
    frame_time.callback(delta);
    return true;
}

bool forget_last_frame_time()
{
    // The exchange reads and lowers the mark in one step, so a second call in a row returns false
    // and leaves the time as it is.
    if (!std::exchange(frame_time_last_stale, false))
        return false;
    frame_time_last = 0;
    return true;
}

// The limit is tested first, so a run without one never asks the driver, and the count is read
// only after the driver has answered. With a limit of 600 this is true from a count of 600 on,
// even if the exact value was missed between two checks.
bool frame_count_reached()
{
    uint64_t *count = nullptr;
    return max_frames && video_driver_ctl(KESTA_DISPLAY_CTL_GET_FRAME_COUNT, &count) &&
           *count >= max_frames;
}

// A window that never had the focus may never get it, as where there is no display; and a run
// that ends after a number of frames must reach them.
bool has_focus()
{
    if (!config_get_ptr()->pause_nonactive || max_frames)
        return true;
    const bool focused = video_driver_ctl(KESTA_DISPLAY_CTL_IS_FOCUSED);
    // Once set, this stays set until free_state(). A window that has not yet had the focus counts
    // as focused; after it has had it once, losing it gives false.
    was_focused |= focused;
    return focused || !was_focused;
}

// Serves both TASK_INIT and prepare_dummy(), so that a restarted queue follows the same threading
// setting as the first.
bool start_tasks()
{
    return task_queue_ctl(TASK_QUEUE_CTL_INIT, &config_get_ptr()->threaded_data_runloop_enable);
}

// Everything that points into the core that is going.
void forget_core()
{
    system_info_free();
    // These callbacks must not outlive the core, whose code may be unloaded next. With an empty
    // frame_time, report_frame_time() returns false until a new callback is set.
    key_event = frontend_key_event = nullptr;
    frame_time = {};
}

// Resets the flags and limits of a run. The core's callbacks stay in place here; forget_core() is
// what drops them.
void free_state()
{
    *perfcnt_enable_ptr() = false;
    paused = idle = slow_motion = false;
    shutdown_wanted = core_shutdown_wanted = false; // a later start plays on
    frame_time_last_stale = frame_limit_stale = overrides_active = false;
    max_frames = 0;
    was_focused = false;
    frame_time_last = 0;
}

void free_global()
{
    // The commands come before the global struct is emptied below, so that they still find what
    // the run left in it.
    event_cmd_ctl(EVENT_CMD_TEMPORARY_CONTENT_DEINIT);
    event_cmd_ctl(EVENT_CMD_RECORD_DEINIT);
    event_cmd_ctl(EVENT_CMD_LOG_FILE_DEINIT);
    kesta_ctl(KESTA_CTL_UNSET_BLOCK_CONFIG_READ);
    content_path.clear();
    overrides_active = false;
    *global_get_ptr() = {};
}

void clear_state()
{
    // The drivers go first, while the flags and the global struct still hold this run's values.
    // The two calls after it both lower overrides_active, because each can also be requested
    // alone, through STATE_FREE and GLOBAL_FREE.
    driver_ctl(KESTA_DRIVER_CTL_DEINIT, nullptr);
    free_state();
    free_global();
}

void prepare_dummy()
{
    menu_driver_ctl(KESTA_MENU_CTL_UNSET_LOAD_NO_CONTENT);
    task_queue_ctl(TASK_QUEUE_CTL_DEINIT);
    start_tasks();
    // The path must be empty before the load below, or runloop_content_path() would still name the
    // last game while the dummy core starts.
    content_path.clear();
    kesta_ctl(KESTA_CTL_LOAD_CONTENT);
}

} // namespace

// The reference follows every later change of the path, so a caller that needs the old one must
// copy it first.
const std::string &runloop_content_path()
{
    return content_path;
}

void runloop_set_content_path(std::string_view path)
{
    content_path = path;
}

// What `data` must point to depends on the request, and a void pointer lets the compiler check
// none of it: the type given to ctl_take or ctl_with is the one that the caller has to pass. The
// switch has no default, so a compiler that warns about unhandled enumerators can point out a
// request added without a case.
bool runloop_ctl(runloop_ctl_state state, void *data)
{
    switch (state) {
    case RUNLOOP_CTL_NONE:
        break;

    // Flags.
    case RUNLOOP_CTL_IS_PAUSED:
        return paused;
    case RUNLOOP_CTL_SET_PAUSED:
        return ctl_take<bool>(data, paused);
    case RUNLOOP_CTL_IS_IDLE:
        return idle;
    case RUNLOOP_CTL_SET_IDLE:
        return ctl_take<bool>(data, idle);
    case RUNLOOP_CTL_IS_SLOWMOTION:
        return slow_motion;
    case RUNLOOP_CTL_SET_SLOWMOTION:
        return ctl_take<bool>(data, slow_motion);
    case RUNLOOP_CTL_IS_SHUTDOWN:
        return shutdown_wanted;
    case RUNLOOP_CTL_SET_SHUTDOWN:
    case RUNLOOP_CTL_UNSET_SHUTDOWN:
        // Each such pair shares one line: for SET the comparison is true and raises the flag, for
        // UNSET it is false and lowers it.
        return ctl_set(shutdown_wanted, state == RUNLOOP_CTL_SET_SHUTDOWN);
    case RUNLOOP_CTL_IS_CORE_SHUTDOWN:
        return core_shutdown_wanted;
    case RUNLOOP_CTL_SET_CORE_SHUTDOWN:
    case RUNLOOP_CTL_UNSET_CORE_SHUTDOWN:
        return ctl_set(core_shutdown_wanted, state == RUNLOOP_CTL_SET_CORE_SHUTDOWN);
    case RUNLOOP_CTL_IS_EXEC:
        return exec_wanted;
    case RUNLOOP_CTL_SET_EXEC:
    case RUNLOOP_CTL_UNSET_EXEC:
        return ctl_set(exec_wanted, state == RUNLOOP_CTL_SET_EXEC);
    case RUNLOOP_CTL_IS_OVERRIDES_ACTIVE:
        return overrides_active;
    case RUNLOOP_CTL_SET_OVERRIDES_ACTIVE:
    case RUNLOOP_CTL_UNSET_OVERRIDES_ACTIVE:
        return ctl_set(overrides_active, state == RUNLOOP_CTL_SET_OVERRIDES_ACTIVE);
    case RUNLOOP_CTL_IS_GAME_OPTIONS_ACTIVE:
        return game_options_active;
    case RUNLOOP_CTL_SET_GAME_OPTIONS_ACTIVE:
    case RUNLOOP_CTL_UNSET_GAME_OPTIONS_ACTIVE:
        return ctl_set(game_options_active, state == RUNLOOP_CTL_SET_GAME_OPTIONS_ACTIVE);
    case RUNLOOP_CTL_IS_NONBLOCK_FORCED:
        return nonblock_forced;
    case RUNLOOP_CTL_SET_NONBLOCK_FORCED:
    case RUNLOOP_CTL_UNSET_NONBLOCK_FORCED:
        return ctl_set(nonblock_forced, state == RUNLOOP_CTL_SET_NONBLOCK_FORCED);
    case RUNLOOP_CTL_IS_PERFCNT_ENABLE:
        return *perfcnt_enable_ptr();
    case RUNLOOP_CTL_SET_PERFCNT_ENABLE:
    case RUNLOOP_CTL_UNSET_PERFCNT_ENABLE:
        return ctl_set(*perfcnt_enable_ptr(), state == RUNLOOP_CTL_SET_PERFCNT_ENABLE);
    case RUNLOOP_CTL_GET_PERFCNT:
        // Hands over the address of the flag, not its present value, so the holder also sees later
        // changes.
        return ctl_answer(data, perfcnt_enable_ptr());

    // Timing.
    case RUNLOOP_CTL_SHOULD_SET_FRAME_LIMIT:
        return frame_limit_stale;
    case RUNLOOP_CTL_SET_FRAME_LIMIT:
    case RUNLOOP_CTL_UNSET_FRAME_LIMIT:
        return ctl_set(frame_limit_stale, state == RUNLOOP_CTL_SET_FRAME_LIMIT);
    case RUNLOOP_CTL_IS_FRAME_TIME_LAST:
        return frame_time_last_stale;
    case RUNLOOP_CTL_SET_FRAME_TIME_LAST:
        return ctl_set(frame_time_last_stale, true);
    case RUNLOOP_CTL_UNSET_FRAME_TIME_LAST:
        // Unlike the other UNSET requests, this one answers whether the mark was there, and resets
        // the stored time with it.
        return forget_last_frame_time();
    case RUNLOOP_CTL_SET_FRAME_TIME:
        // During netplay the request is refused before `data` is looked at. A callback that was
        // accepted earlier stays in force.
        return !global_get_ptr()->netplay.enable &&
               ctl_take<zelto_frame_time_callback>(data, frame_time);
    case RUNLOOP_CTL_FRAME_TIME:
        return report_frame_time();
    case RUNLOOP_CTL_SET_MAX_FRAMES:
        return ctl_take<unsigned>(data, max_frames);
    case RUNLOOP_CTL_HAS_MAX_FRAMES:
        return max_frames != 0;
    case RUNLOOP_CTL_IS_FRAME_COUNT_END:
        return frame_count_reached();

    // Values.
    case RUNLOOP_CTL_GET_WINDOWED_SCALE:
        return ctl_answer(data, &pending_windowed_scale);
    case RUNLOOP_CTL_SET_WINDOWED_SCALE:
        return ctl_take<unsigned>(data, pending_windowed_scale);
    case RUNLOOP_CTL_GET_CONTENT_PATH:
        return ctl_answer(data, &runloop_content_path());
    case RUNLOOP_CTL_SET_CONTENT_PATH:
        return ctl_with_text(data, runloop_set_content_path);
    case RUNLOOP_CTL_CLEAR_CONTENT_PATH:
        return ctl_call(runloop_set_content_path, "");
    case RUNLOOP_CTL_SET_RUZIDAZE_PATH:
        // This path goes into the settings, not into the state kept here, so free_state() and
        // free_global() leave it alone.
        return ctl_with_text(data, [](const char *path) { config_get_ptr()->ruzidaze = path; });
    case RUNLOOP_CTL_KEY_EVENT_GET:
        // The caller gets the address of the callback and can install one through it.
        // forget_core() may have set it to null, so it has to be tested before a call.
        return ctl_answer(data, &key_event);
    case RUNLOOP_CTL_FRONTEND_KEY_EVENT_GET:
        return ctl_answer(data, &frontend_key_event);

    // Hotkeys.
    case RUNLOOP_CTL_CHECK_STATE:
        return ctl_with<event_cmd_state_t>(data, hotkeys_check_state);
    case RUNLOOP_CTL_CHECK_IDLE_STATE:
        return ctl_with<event_cmd_state_t>(data, hotkeys_check_idle_state);
    case RUNLOOP_CTL_CHECK_PAUSE_STATE:
        return ctl_with<event_cmd_state_t>(data, hotkeys_check_pause_state);
    case RUNLOOP_CTL_CHECK_FOCUS:
        return has_focus();
    case RUNLOOP_CTL_CHECK_SLOWMOTION:
        return ctl_with<bool>(data, hotkeys_check_slowmotion);
    case RUNLOOP_CTL_CHECK_MOVIE:
        return hotkeys_check_movie();
    case RUNLOOP_CTL_CHECK_MOVIE_PLAYBACK:
        return hotkeys_close_finished_playback();
    case RUNLOOP_CTL_CHECK_MOVIE_INIT:
        return hotkeys_start_recording();
    case RUNLOOP_CTL_CHECK_MOVIE_RECORD:
        return hotkeys_stop_recording();
    case RUNLOOP_CTL_SHADER_DIR_INIT:
        return hotkeys_list_shaders();
    case RUNLOOP_CTL_SHADER_DIR_DEINIT:
        return ctl_call(hotkeys_forget_shaders);

    // On-screen messages.
    case RUNLOOP_CTL_MSG_QUEUE_INIT:
        return ctl_call(runloop_messages_init);
    case RUNLOOP_CTL_MSG_QUEUE_DEINIT:
        return ctl_call(runloop_messages_deinit);
    // PUSH and CLEAR take no lock of their own and belong between LOCK and UNLOCK. PULL locks for
    // itself.
    case RUNLOOP_CTL_MSG_QUEUE_LOCK:
        return ctl_call(runloop_messages_lock);
    case RUNLOOP_CTL_MSG_QUEUE_UNLOCK:
        return ctl_call(runloop_messages_unlock);
    case RUNLOOP_CTL_MSG_QUEUE_PULL:
        // `data` is tested before the pull, because a pull takes the message out of the queue:
        // with nowhere to put the text, it would be lost.
        return data && ctl_answer(data, runloop_messages_pull());
    case RUNLOOP_CTL_MSG_QUEUE_PUSH:
        return ctl_with<runloop_ctx_msg_info>(data, runloop_messages_push);
    case RUNLOOP_CTL_MSG_QUEUE_CLEAR:
        return ctl_call(runloop_messages_clear);

    // The running core.
    case RUNLOOP_CTL_SYSTEM_INFO_GET:
        return ctl_answer(data, &runloop_system_info());
    case RUNLOOP_CTL_SYSTEM_INFO_INIT:
        return ctl_call(system_info_init);
    case RUNLOOP_CTL_SYSTEM_INFO_FREE:
        // Goes through forget_core() and not straight to system_info_free(), so that the core's
        // callbacks are dropped together with its information.
        return ctl_call(forget_core);
    case RUNLOOP_CTL_HAS_CORE_OPTIONS:
        return runloop_system_info().core_options;
    case RUNLOOP_CTL_GET_CORE_OPTION_SIZE:
        return ctl_answer(data, core_option_size(runloop_system_info().core_options));
    case RUNLOOP_CTL_IS_CORE_OPTION_UPDATED:
        return core_option_updated(runloop_system_info().core_options);
    case RUNLOOP_CTL_CORE_OPTION_PREV:
        return ctl_with<unsigned>(data, system_info_prev_option);
    case RUNLOOP_CTL_CORE_OPTION_NEXT:
        return ctl_with<unsigned>(data, system_info_next_option);
    case RUNLOOP_CTL_CORE_OPTIONS_GET:
        return ctl_with<zelto_variable>(data, system_info_get_option);
    case RUNLOOP_CTL_CORE_OPTIONS_INIT:
        return ctl_with<zelto_variable>(data, system_info_init_options);
    case RUNLOOP_CTL_CORE_OPTIONS_DEINIT:
        return system_info_free_options();

    // The run as a whole.
    case RUNLOOP_CTL_TASK_INIT:
        return start_tasks();
    case RUNLOOP_CTL_DATA_ITERATE:
        return task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    case RUNLOOP_CTL_DATA_DEINIT:
        return task_queue_ctl(TASK_QUEUE_CTL_DEINIT);
    case RUNLOOP_CTL_CLEAR_STATE:
        return ctl_call(clear_state);
    case RUNLOOP_CTL_STATE_FREE:
        return ctl_call(free_state);
    case RUNLOOP_CTL_GLOBAL_FREE:
        return ctl_call(free_global);
    case RUNLOOP_CTL_PREPARE_DUMMY:
        return ctl_call(prepare_dummy);
    }
    // Reached by NONE, which does nothing and counts as done.
    return true;
}
