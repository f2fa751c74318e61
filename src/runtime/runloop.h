// The main loop: one pass of it, and the state that it keeps between passes. Main thread only,
// except for runloop_msg_queue_push() and the flags that other threads read (paused, idle, slow
// motion, performance counters).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The binds of one pass; bit n stands for bind n.
struct event_cmd_state_t {
    uint64_t state = 0;         // held now
    uint64_t old_state = 0;     // held in the previous pass
    uint64_t trigger_state = 0; // newly pressed

    bool pressed(unsigned bind) const { return (state >> bind) & 1; }
    bool was_pressed(unsigned bind) const { return (old_state >> bind) & 1; }
    bool triggered(unsigned bind) const { return (trigger_state >> bind) & 1; }
};

struct runloop_ctx_msg_info {
    const char *msg = nullptr;
    unsigned prio = 0;
    unsigned duration = 0; // in video frames
    bool flush = false;
};

// A request takes no argument and answers true unless it is a question or its comment says
// otherwise. One that needs an argument answers false without it.
enum runloop_ctl_state {
    RUNLOOP_CTL_NONE,
    RUNLOOP_CTL_SET_FRAME_LIMIT, // the next pass derives the frame limiter's pace anew
    RUNLOOP_CTL_UNSET_FRAME_LIMIT,
    RUNLOOP_CTL_SHOULD_SET_FRAME_LIMIT,
    RUNLOOP_CTL_SET_FRAME_TIME_LAST,   // the next pass forgets the time of the last frame
    RUNLOOP_CTL_UNSET_FRAME_TIME_LAST, // forgets it now; false when that was not asked for
    RUNLOOP_CTL_TASK_INIT,
    RUNLOOP_CTL_IS_FRAME_TIME_LAST,
    RUNLOOP_CTL_IS_FRAME_COUNT_END,
    RUNLOOP_CTL_IS_IDLE,
    RUNLOOP_CTL_GET_WINDOWED_SCALE, // unsigned **
    RUNLOOP_CTL_SET_WINDOWED_SCALE, // unsigned *
    RUNLOOP_CTL_SET_IDLE,           // bool *
    RUNLOOP_CTL_FRAME_TIME,         // reports to the core; false when it has no such callback
    RUNLOOP_CTL_SET_FRAME_TIME,     // zelto_frame_time_callback *: false during netplay
    RUNLOOP_CTL_IS_OVERRIDES_ACTIVE,
    RUNLOOP_CTL_SET_OVERRIDES_ACTIVE,
    RUNLOOP_CTL_UNSET_OVERRIDES_ACTIVE,
    RUNLOOP_CTL_IS_GAME_OPTIONS_ACTIVE,
    RUNLOOP_CTL_SET_GAME_OPTIONS_ACTIVE,
    RUNLOOP_CTL_UNSET_GAME_OPTIONS_ACTIVE,
    RUNLOOP_CTL_IS_NONBLOCK_FORCED,
    RUNLOOP_CTL_SET_NONBLOCK_FORCED,
    RUNLOOP_CTL_UNSET_NONBLOCK_FORCED,
    RUNLOOP_CTL_CHECK_IDLE_STATE, // event_cmd_state_t *: pause and focus; true to run a frame
    RUNLOOP_CTL_GET_CONTENT_PATH, // const std::string **
    RUNLOOP_CTL_SET_CONTENT_PATH, // const char *
    RUNLOOP_CTL_CLEAR_CONTENT_PATH,
    RUNLOOP_CTL_SET_RUZIDAZE_PATH, // const char *
    RUNLOOP_CTL_IS_SLOWMOTION,
    RUNLOOP_CTL_SET_SLOWMOTION, // bool *
    RUNLOOP_CTL_IS_PAUSED,
    RUNLOOP_CTL_SET_PAUSED,     // bool *
    RUNLOOP_CTL_SET_MAX_FRAMES, // unsigned *: 0 for no limit
    RUNLOOP_CTL_HAS_MAX_FRAMES,
    RUNLOOP_CTL_CLEAR_STATE,
    RUNLOOP_CTL_STATE_FREE,
    RUNLOOP_CTL_GLOBAL_FREE,
    RUNLOOP_CTL_CHECK_FOCUS, // false while a lack of focus holds the game
    RUNLOOP_CTL_SET_CORE_SHUTDOWN,
    RUNLOOP_CTL_UNSET_CORE_SHUTDOWN,
    RUNLOOP_CTL_IS_CORE_SHUTDOWN,
    RUNLOOP_CTL_SET_SHUTDOWN,
    RUNLOOP_CTL_UNSET_SHUTDOWN,
    RUNLOOP_CTL_IS_SHUTDOWN,
    RUNLOOP_CTL_SET_EXEC,
    RUNLOOP_CTL_UNSET_EXEC,
    RUNLOOP_CTL_IS_EXEC,
    RUNLOOP_CTL_GET_PERFCNT, // bool **
    RUNLOOP_CTL_SET_PERFCNT_ENABLE,
    RUNLOOP_CTL_UNSET_PERFCNT_ENABLE,
    RUNLOOP_CTL_IS_PERFCNT_ENABLE,
    RUNLOOP_CTL_FRONTEND_KEY_EVENT_GET, // zelto_keyboard_event_t **: the slot the menu saves into
    RUNLOOP_CTL_KEY_EVENT_GET,          // zelto_keyboard_event_t **: the slot that gets the keys
    RUNLOOP_CTL_DATA_DEINIT,
    RUNLOOP_CTL_CHECK_STATE, // event_cmd_state_t *: the game's hotkeys; true to run a frame
    // The movie hotkey, and its three cases; false when nothing was started or stopped.
    RUNLOOP_CTL_CHECK_MOVIE,
    RUNLOOP_CTL_CHECK_MOVIE_PLAYBACK,
    RUNLOOP_CTL_CHECK_MOVIE_INIT,
    RUNLOOP_CTL_CHECK_MOVIE_RECORD,
    RUNLOOP_CTL_CHECK_SLOWMOTION,  // bool *: whether its hotkey is held; answers the same
    RUNLOOP_CTL_CHECK_PAUSE_STATE, // event_cmd_state_t *: true to run a frame
    RUNLOOP_CTL_MSG_QUEUE_INIT,
    RUNLOOP_CTL_MSG_QUEUE_DEINIT,
    RUNLOOP_CTL_MSG_QUEUE_LOCK,
    RUNLOOP_CTL_MSG_QUEUE_UNLOCK,
    RUNLOOP_CTL_MSG_QUEUE_PULL,  // const char **: this frame's text or null, valid until the next
    RUNLOOP_CTL_MSG_QUEUE_PUSH,  // runloop_ctx_msg_info *; the caller holds the lock
    RUNLOOP_CTL_MSG_QUEUE_CLEAR, // the caller holds the lock
    RUNLOOP_CTL_HAS_CORE_OPTIONS,
    RUNLOOP_CTL_GET_CORE_OPTION_SIZE, // size_t *
    RUNLOOP_CTL_IS_CORE_OPTION_UPDATED,
    RUNLOOP_CTL_CORE_OPTION_PREV,    // unsigned *: the option's index
    RUNLOOP_CTL_CORE_OPTION_NEXT,    // unsigned *
    RUNLOOP_CTL_CORE_OPTIONS_GET,    // zelto_variable *: false without options
    RUNLOOP_CTL_CORE_OPTIONS_INIT,   // const zelto_variable *: the core's announcement
    RUNLOOP_CTL_CORE_OPTIONS_DEINIT, // writes them first; false without options
    RUNLOOP_CTL_SHADER_DIR_DEINIT,
    RUNLOOP_CTL_SHADER_DIR_INIT, // false when the directory holds no shader
    RUNLOOP_CTL_SYSTEM_INFO_GET, // kesta_system_info_t **
    RUNLOOP_CTL_SYSTEM_INFO_INIT,
    RUNLOOP_CTL_SYSTEM_INFO_FREE,
    RUNLOOP_CTL_DATA_ITERATE,  // one pass of the task queue
    RUNLOOP_CTL_PREPARE_DUMMY, // closes the content and starts the dummy core
};

bool runloop_ctl(runloop_ctl_state state, void *data = nullptr);

// The content being run; empty without any.
const std::string &runloop_content_path();
void runloop_set_content_path(std::string_view path);

// Shows a message for `duration` video frames; `flush` drops the waiting ones first. Nothing
// happens while on-screen messages are switched off. Any thread may call it.
void runloop_msg_queue_push(std::string_view msg, unsigned prio, unsigned duration, bool flush);

// Runs one frame of the core or of the menu. Returns -1 to quit, 0 to go on at once, or 1 to go
// on after `*sleep_ms` milliseconds.
int runloop_iterate(unsigned *sleep_ms);

void runloop_sleep(unsigned milliseconds);
