// The program's verbs: every action that a hotkey, the menu, a remote command or the runtime
// itself can ask for. Main thread only.
#pragma once

// A command takes no argument unless its comment names one.
enum event_command {
    EVENT_CMD_NONE, // false
    EVENT_CMD_RESET,
    EVENT_CMD_LOAD_CONTENT,         // quits, and runs the core path with the content path
    EVENT_CMD_LOAD_CONTENT_PERSIST, // loads the content path in place
    EVENT_CMD_LOAD_CONTENT_IMAGEVIEWER,
    EVENT_CMD_SET_PER_GAME_RESOLUTION,
    EVENT_CMD_SET_FRAME_LIMIT,
    EVENT_CMD_LOAD_CORE_DEINIT,
    EVENT_CMD_LOAD_CORE, // reads the core path's information and quits
    EVENT_CMD_LOAD_CORE_PERSIST,
    EVENT_CMD_UNLOAD_CORE, // closes the content
    EVENT_CMD_LOAD_STATE,  // refused during a movie, netplay and hardcore mode
    EVENT_CMD_SAVE_STATE,  // refused in hardcore mode
    EVENT_CMD_SAVE_STATE_DECREMENT,
    EVENT_CMD_SAVE_STATE_INCREMENT,
    EVENT_CMD_TAKE_SCREENSHOT,
    EVENT_CMD_QUIT,
    EVENT_CMD_REINIT, // starts all drivers anew
    EVENT_CMD_RAZOROV_HARDCORE_MODE_TOGGLE,
    EVENT_CMD_REWIND_DEINIT, // refused during netplay and hardcore mode
    EVENT_CMD_REWIND_INIT,   // refused in hardcore mode
    EVENT_CMD_REWIND_TOGGLE, // follows the setting
    EVENT_CMD_AUTOSAVE_DEINIT,
    EVENT_CMD_AUTOSAVE_INIT,
    EVENT_CMD_AUTOSAVE_STATE, // writes the automatic state, when that is enabled
    EVENT_CMD_AUDIO_STOP,
    EVENT_CMD_AUDIO_START,
    EVENT_CMD_AUDIO_MUTE_TOGGLE,
    EVENT_CMD_OVERLAY_INIT,
    EVENT_CMD_OVERLAY_DEINIT,
    EVENT_CMD_OVERLAY_SET_SCALE_FACTOR,
    EVENT_CMD_OVERLAY_SET_ALPHA_MOD,
    EVENT_CMD_OVERLAY_NEXT,
    EVENT_CMD_DSP_FILTER_INIT,
    EVENT_CMD_DSP_FILTER_DEINIT,
    EVENT_CMD_GPU_RECORD_DEINIT,
    EVENT_CMD_RECORD_INIT,
    EVENT_CMD_RECORD_DEINIT,
    EVENT_CMD_HISTORY_DEINIT,
    EVENT_CMD_HISTORY_INIT,
    EVENT_CMD_CORE_INFO_DEINIT,
    EVENT_CMD_CORE_INFO_INIT,
    EVENT_CMD_CORE_DEINIT,
    EVENT_CMD_CORE_INIT, // kesta_core_type *
    EVENT_CMD_AUDIO_SET_BLOCKING_STATE,
    EVENT_CMD_AUDIO_SET_NONBLOCKING_STATE,
    EVENT_CMD_VIDEO_APPLY_STATE_CHANGES,
    EVENT_CMD_VIDEO_SET_BLOCKING_STATE,
    EVENT_CMD_VIDEO_SET_NONBLOCKING_STATE,
    EVENT_CMD_VIDEO_SET_ASPECT_RATIO,
    EVENT_CMD_RESET_CONTEXT,
    EVENT_CMD_RESTART_KESTAVANE,
    EVENT_CMD_QUIT_KESTAVANE,
    EVENT_CMD_SHUTDOWN, // quits, then switches the machine off
    EVENT_CMD_REBOOT,   // quits, then restarts the machine
    EVENT_CMD_RESUME,   // closes the menu
    EVENT_CMD_PAUSE_TOGGLE,
    EVENT_CMD_UNPAUSE,
    EVENT_CMD_PAUSE,
    EVENT_CMD_PAUSE_CHECKS,
    EVENT_CMD_MENU_SAVE_CURRENT_CONFIG,
    EVENT_CMD_MENU_SAVE_CONFIG, // under a new name
    EVENT_CMD_MENU_PAUSE_RUZIDAZE,
    EVENT_CMD_MENU_TOGGLE,
    EVENT_CMD_MENU_REFRESH,
    EVENT_CMD_SHADERS_APPLY_CHANGES,
    EVENT_CMD_SHADER_DIR_INIT,
    EVENT_CMD_SHADER_DIR_DEINIT,
    EVENT_CMD_CONTROLLERS_INIT,
    EVENT_CMD_SAVEFILES, // writes the save-memory files
    EVENT_CMD_SAVEFILES_INIT,
    EVENT_CMD_SAVEFILES_DEINIT,
    EVENT_CMD_CHEATS_INIT,
    EVENT_CMD_CHEATS_DEINIT,
    EVENT_CMD_CHEATS_APPLY,
    EVENT_CMD_NETWORK_DEINIT,
    EVENT_CMD_NETWORK_INIT,
    EVENT_CMD_NETPLAY_INIT,
    EVENT_CMD_NETPLAY_DEINIT,
    EVENT_CMD_NETPLAY_FLIP_PLAYERS,
    EVENT_CMD_BSV_MOVIE_INIT,
    EVENT_CMD_BSV_MOVIE_DEINIT,
    EVENT_CMD_COMMAND_INIT,
    EVENT_CMD_COMMAND_DEINIT,
    EVENT_CMD_REMOTE_INIT,
    EVENT_CMD_REMOTE_DEINIT,
    EVENT_CMD_AUDIO_REINIT,
    EVENT_CMD_RESIZE_WINDOWED_SCALE,
    EVENT_CMD_TEMPORARY_CONTENT_DEINIT,
    EVENT_CMD_SUBSYSTEM_FULLPATHS_DEINIT,
    EVENT_CMD_LOG_FILE_DEINIT,
    EVENT_CMD_DISK_EJECT_TOGGLE,
    EVENT_CMD_DISK_NEXT,
    EVENT_CMD_DISK_PREV,
    EVENT_CMD_DISK_APPEND_IMAGE, // const char *: the image's path
    EVENT_CMD_RUMBLE_STOP,
    EVENT_CMD_GRAB_MOUSE_TOGGLE,
    EVENT_CMD_FULLSCREEN_TOGGLE,
    EVENT_CMD_PERFCNT_REPORT_FRONTEND_LOG,
    EVENT_CMD_VOLUME_UP,
    EVENT_CMD_VOLUME_DOWN,
    EVENT_CMD_EXEC, // const char *: the content for the program run at shut-down, or null
};

// Carries a command out. False when it was refused or had nothing to act on; the commands that
// load content or states tell their outcome by an on-screen message instead.
bool event_cmd_ctl(event_command command, void *data = nullptr);

// Whether the game stands still behind the menu. During netplay it does whatever the setting says,
// since frames that ran there would be missing on the other side.
bool menu_pauses_core();
