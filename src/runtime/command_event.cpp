/*
 * Carries out the frontend's commands, whether they come from hotkeys, the menu or other code.
 * event_cmd_ctl is one large switch that either calls a subsystem directly or uses a small helper
 * from the unnamed namespace, where the conditions for a command are checked. Most state lives
 * elsewhere, in the settings, the run loop and the drivers; only the mouse grab is remembered
 * here. Several commands drop what exists before starting it anew, and that order must be kept.
 */
#include "runtime/command_event.h"

#include "audio/audio_driver.h"
#include "frontend/frontend.h"
#include "frontend/frontend_driver.h"
#include "frontend/program_traits.h"
#include "gfx/video_driver.h"
#include "input/input_driver.h"
#include "input/input_overlay.h"
#include "intl/msg_hash.h"
#include "library/playlist.h"
#include "menu/menu_driver.h"
#include "menu/menu_shader.h"
#include "netplay/netplay.h"
#include "online/razorov.h"
#include "record/record_driver.h"
#include "runtime/autosave.h"
#include "runtime/cheats.h"
#include "runtime/config/configuration.h"
#include "runtime/config/settings.h"
#include "runtime/config_commands.h"
#include "runtime/content.h"
#include "runtime/core.h"
#include "runtime/core_info.h"
#include "runtime/core_session.h"
#include "runtime/disk_control.h"
#include "runtime/dispatch.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/movie.h"
#include "runtime/performance.h"
#include "runtime/rewind.h"
#include "runtime/runloop_messages.h"
#include "runtime/save_memory.h"
#include "runtime/save_state.h"
#include "runtime/screenshot.h"
#include "ruzidaze-common/net/net_socket.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"
#include "ui/ui_companion_driver.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace {

// Counted in frames, so the time depends on the frame rate: 2 seconds at 60 frames a second.
constexpr unsigned RESET_NOTICE_FRAMES = 120;
constexpr float VOLUME_STEP_DB = 0.5f;
// The limits apply to the stored setting itself, so holding a volume key at either end does not
// build up steps that must be undone later.
constexpr float MIN_VOLUME_DB = -80.0f;
constexpr float MAX_VOLUME_DB = 12.0f;

// Follows the last grab or release that the input driver accepted. It starts as false, so the
// first toggle asks for a grab.
bool grab_mouse_state;

bool netplay_runs()
{
    return netplay_driver_ctl(KESTA_NETPLAY_CTL_IS_DATA_INITED);
}

bool menu_is_open()
{
    return menu_driver_ctl(KESTA_MENU_CTL_IS_ALIVE);
}

// ---- The core and the program

void reset_core()
{
    KESTA_LOG("%s.\n", msg_hash_to_str(MSG_RESET));
    runloop_msg_queue_push(msg_hash_to_str(MSG_RESET), 1, RESET_NOTICE_FRAMES, true);
    razorov_ctl(RAZOROV_CTL_SET_CHEATS);
    core_ctl(CORE_CTL_ZELTO_RESET);
}

bool load_core_information()
{
    // The menu's old system information is dropped in every case. When the menu driver does not
    // answer the query that follows, there is nothing to load, and that counts as success.
    menu_driver_ctl(KESTA_MENU_CTL_SYSTEM_INFO_DEINIT);
    bool *load_no_content = nullptr;
    if (!menu_driver_ctl(KESTA_MENU_CTL_LOAD_NO_CONTENT_GET, &load_no_content))
        return true;
    const std::string path = kesta_core_path();
    core_info_ctx_find_t core = {.path = path};
    return core_info_ctl(CORE_INFO_CTL_LOAD, &core);
}

void list_cores()
{
    // The old list goes first, so with no core directory set the result is no list rather than a
    // stale one.
    core_info_ctl(CORE_INFO_CTL_LIST_DEINIT, nullptr);
    if (!config_get_ptr()->ruzidaze_directory.empty())
        core_info_ctl(CORE_INFO_CTL_LIST_INIT, nullptr);
}

// Records the content and the kind of start, but does not itself ask the program to quit, unlike
// EVENT_CMD_LOAD_CONTENT.
void exec_at_exit(std::string_view content)
{
    runloop_set_content_path(content);
    frontend_driver_set_fork(FRONTEND_FORK_CORE_WITH_ARGS);
}

bool quit_and_run(const char *notice, const char *system_command)
{
    // The system command is handed over before the quit is requested, so that it is already in
    // place when the program ends. The answer is that of the quit request.
    runloop_msg_queue_push(notice, 1, NOTICE_FRAMES, true);
    frontend_set_exit_command(system_command);
    return kesta_ctl(KESTA_CTL_FORCE_QUIT);
}

void close_history()
{
    // Takes the list out of the global before writing it, and frees it on return. A second call
    // finds null and does nothing, so the file is not written twice.
    const std::unique_ptr<content_playlist_t> history(std::exchange(g_defaults.history, nullptr));
    if (history)
        content_playlist_write_file(*history);
}

bool open_history()
{
    const settings_t &settings = *config_get_ptr();
    // Comes before the check of the setting, so turning the history off still writes and drops the
    // list that was open.
    close_history();
    if (!settings.history_list_enable)
        return false;
    KESTA_LOG("Loading history file: [%s].\n", settings.content_history_path.c_str());
    // The global is a bare pointer, so ownership is released into it here and taken back by
    // close_history. Assigning without closing first would leak the old list.
    g_defaults.history =
        content_playlist_init(settings.content_history_path, settings.content_history_size)
            .release();
    return true;
}

// ---- States

bool load_state()
{
    // A loaded state would put the game at a point that matches neither the inputs of a movie nor
    // the other player's game, and hardcore mode bars loading. True means that the request was
    // passed on, not that a state was loaded.
    if (bsv_movie_ctl(BSV_MOVIE_CTL_IS_INITED) || netplay_runs() || kesta_hardcore_mode())
        return false;
    event_main_state(EVENT_CMD_LOAD_STATE);
    return true;
}

void next_state_slot()
{
    int &slot = config_get_ptr()->state_slot;
    // Stops at the largest int, because going past it would be signed overflow. From slot -1 the
    // next one is 0.
    if (slot < INT_MAX)
        ++slot;
}

// Slot -1 is the automatic state.
void previous_state_slot()
{
    int &slot = config_get_ptr()->state_slot;
    // Slot 0 still steps down to -1, and there the slot stays.
    if (slot >= 0)
        --slot;
}

bool save_state()
{
    if (kesta_hardcore_mode())
        return false;
    // The slot moves before the save and stays moved: with slot 4 selected, the state goes to slot
    // 5, and a following load reads that same one. Unlike loading, saving is allowed during
    // netplay and movies.
    if (config_get_ptr()->savestate_auto_index)
        next_state_slot();
    event_main_state(EVENT_CMD_SAVE_STATE);
    return true;
}

bool start_rewind()
{
    if (kesta_hardcore_mode())
        return false;
    // During netplay the rewind buffer is not set up, yet the answer is still true; only hardcore
    // mode makes it false.
    if (!netplay_runs())
        init_rewind();
    return true;
}

bool stop_rewind()
{
    // Leaves the rewind state alone in the same two situations, but here netplay answers false as
    // well.
    if (netplay_runs() || kesta_hardcore_mode())
        return false;
    state_manager_event_deinit();
    return true;
}

// ---- Audio

bool stop_audio()
{
    // The driver is told to stop only if it is running; otherwise the answer is false.
    return audio_driver_ctl(KESTA_AUDIO_CTL_ALIVE) && audio_driver_ctl(KESTA_AUDIO_CTL_STOP);
}

bool start_audio()
{
    if (audio_driver_ctl(KESTA_AUDIO_CTL_ALIVE))
        return false;
    // A muted driver is left stopped and this still answers true. A failed start also answers
    // true, as the game goes on without sound, but the driver is marked inactive.
    if (!config_get_ptr()->audio.mute_enable && !audio_driver_ctl(KESTA_AUDIO_CTL_START)) {
        KESTA_ERR("Failed to start audio driver. Will continue without audio.\n");
        audio_driver_ctl(KESTA_AUDIO_CTL_UNSET_ACTIVE);
    }
    return true;
}

bool toggle_mute()
{
    // Read before the toggle, so the message can name the new state: if sound was muted, it now
    // says unmuted.
    const bool was_muted = config_get_ptr()->audio.mute_enable;
    if (!audio_driver_ctl(KESTA_AUDIO_CTL_MUTE_TOGGLE)) {
        KESTA_ERR("%s.\n", msg_hash_to_str(MSG_FAILED_TO_UNMUTE_AUDIO));
        return false;
    }
    runloop_announce(msg_hash_to_str(was_muted ? MSG_AUDIO_UNMUTED : MSG_AUDIO_MUTED));
    return true;
}

void event_set_volume(float change_db)
{
    float &volume = config_get_ptr()->audio.volume;
    // At 11.8 dB a step up would give 12.3, which is cut to 12.0. The lower end works likewise at
    // -80.
    volume = std::clamp(volume + change_db, MIN_VOLUME_DB, MAX_VOLUME_DB);
    char text[32]; // the hotkey repeats in every frame
    runloop_announce(string_format_to(text, "Volume: %.1f dB", volume));
    // Only now does the stored setting take effect, so it must be changed first.
    config_apply_volume();
}

void load_dsp_filter()
{
    // The old filter goes even when no new one is set, so clearing the path in the settings and
    // running this turns filtering off.
    audio_driver_dsp_filter_free();
    if (const std::string &path = config_get_ptr()->audio.dsp_plugin; !path.empty())
        audio_driver_dsp_filter_init(path);
}

// ---- Pausing and the menu

// A paused game shows that it is paused for as long as it is, on the frame that it stopped at.
constexpr unsigned PAUSED_NOTICE_FRAMES = ~0u;

// Acts on a pause state that is already set and does not change it. set_paused sets it first,
// while EVENT_CMD_PAUSE_CHECKS comes straight here.
void apply_pause()
{
    if (!runloop_ctl(RUNLOOP_CTL_IS_PAUSED)) {
        KESTA_LOG("%s\n", msg_hash_to_str(MSG_UNPAUSED));
        // The queue is locked just around the clearing and released before the audio driver
        // starts.
        runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_LOCK);
        runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_CLEAR); // "Paused." goes with the pause
        runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_UNLOCK);
        start_audio();
        return;
    }
    KESTA_LOG("%s\n", msg_hash_to_str(MSG_PAUSED));
    stop_audio();
    runloop_msg_queue_push(msg_hash_to_str(MSG_PAUSED), 1, PAUSED_NOTICE_FRAMES, true);
    // The core gives no new frames while paused, so the last one is drawn again. That must follow
    // the push of the notice for the notice to be on it.
    video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
}

void set_paused(bool paused)
{
    runloop_ctl(RUNLOOP_CTL_SET_PAUSED, &paused);
    apply_pause();
}

void apply_menu_pause_setting()
{
    // With the menu open and pausing, sound stops. With only one of the two true, it starts: the
    // menu lets the game run, or a pausing menu has closed. With neither, the menu had not stopped
    // the sound, so nothing is done.
    const bool pauses = menu_pauses_core();
    if (menu_is_open() && pauses)
        stop_audio();
    else if (menu_is_open() || pauses)
        start_audio();
}

void resume()
{
    // Closes the menu first, then toggles the companion window away if it is in front of the game.
    kesta_ctl(KESTA_CTL_MENU_RUNNING_FINISHED);
    if (ui_companion_is_on_foreground())
        ui_companion_driver_toggle();
}

// ---- The window and input

void set_video_nonblocking(bool nonblocking)
{
    video_driver_ctl(KESTA_DISPLAY_CTL_SET_NONBLOCK_STATE, &nonblocking);
}

bool toggle_fullscreen()
{
    // A display without a windowed mode has nothing to switch to, so the setting is left alone.
    if (!video_driver_ctl(KESTA_DISPLAY_CTL_HAS_WINDOWED))
        return false;
    config_get_ptr()->video.fullscreen ^= true;
    // The drivers read the setting when they start, so they are restarted after the change.
    event_reinit_drivers();
    return true;
}

bool apply_windowed_scale()
{
    unsigned *pending = nullptr;
    runloop_ctl(RUNLOOP_CTL_GET_WINDOWED_SCALE, &pending);
    // Zero means that no new scale was requested.
    if (*pending == 0)
        return false;
    // Reading the request also clears it, so it is applied once: a pending 3 stores a scale of 3.0
    // and leaves 0. In fullscreen only the setting changes, and the drivers are not restarted for
    // it.
    config_get_ptr()->video.scale = static_cast<float>(std::exchange(*pending, 0));
    if (!config_get_ptr()->video.fullscreen)
        event_reinit_drivers();
    return true;
}

bool toggle_mouse_grab()
{
    const bool grab = !grab_mouse_state;
    // If the driver refuses, the remembered state and the pointer stay as they were, and the next
    // toggle tries the same thing again.
    if (!input_driver_ctl(grab ? KESTA_INPUT_CTL_GRAB_MOUSE : KESTA_INPUT_CTL_UNGRAB_MOUSE))
        return false;
    grab_mouse_state = grab;
    KESTA_LOG("%s: %s.\n", msg_hash_to_str(MSG_GRAB_MOUSE_STATE), grab ? "yes" : "no");
    // A grabbed mouse belongs to the game, so its pointer is hidden, and it is shown again on
    // release.
    video_driver_ctl(grab ? KESTA_DISPLAY_CTL_HIDE_MOUSE : KESTA_DISPLAY_CTL_SHOW_MOUSE);
    return true;
}

void stop_rumble()
{
    // Covers every user slot and both motors, whether or not a pad is connected there.
    for (unsigned user = 0; user < MAX_USERS; ++user) {
        input_driver_set_rumble_state(user, ZELTO_RUMBLE_STRONG, 0);
        input_driver_set_rumble_state(user, ZELTO_RUMBLE_WEAK, 0);
    }
}

} // namespace

// A case that breaks answers true.
bool event_cmd_ctl(event_command command, void *data)
{
    // `data` matters to three commands: EVENT_CMD_CORE_INIT takes a kesta_core_type, while
    // EVENT_CMD_EXEC and EVENT_CMD_DISK_APPEND_IMAGE take text. As a void pointer it is not
    // checked by the compiler, so callers must pass the right type.
    switch (command) {
    // The core and its content.
    case EVENT_CMD_CORE_INIT:
        return ctl_with<kesta_core_type>(data, event_init_core);
    case EVENT_CMD_CORE_DEINIT:
        return ctl_call(event_deinit_core);
    case EVENT_CMD_CONTROLLERS_INIT:
        return ctl_call(event_init_controllers);
    case EVENT_CMD_RESET:
        return ctl_call(reset_core);
    case EVENT_CMD_LOAD_CONTENT:
        // The kind of restart is chosen before quitting, so the program already knows what to
        // start when it ends.
        frontend_driver_set_fork(FRONTEND_FORK_CORE_WITH_ARGS);
        return kesta_ctl(KESTA_CTL_QUIT);
    case EVENT_CMD_LOAD_CONTENT_PERSIST:
        // Loads within the running program, and answers true whatever the loading reports.
        kesta_ctl(KESTA_CTL_LOAD_CONTENT);
        break;
    case EVENT_CMD_LOAD_CONTENT_IMAGEVIEWER:
        kesta_ctl(KESTA_CTL_LOAD_CONTENT_IMAGEVIEWER);
        break;
    case EVENT_CMD_EXEC:
        // A null argument is turned into an empty content path.
        return ctl_call(exec_at_exit, string_or_empty(static_cast<const char *>(data)));
    case EVENT_CMD_LOAD_CORE:
        // Its answer is not used here: the program quits either way. The persistent variant below
        // stays running and passes the answer on.
        load_core_information();
        return kesta_ctl(KESTA_CTL_QUIT);
    case EVENT_CMD_LOAD_CORE_PERSIST:
        return load_core_information();
    case EVENT_CMD_UNLOAD_CORE:
        // The dummy core is prepared first; then the case continues into the next one, which drops
        // the menu's information about the old core.
        runloop_ctl(RUNLOOP_CTL_PREPARE_DUMMY);
        [[fallthrough]];
    case EVENT_CMD_LOAD_CORE_DEINIT:
        menu_driver_ctl(KESTA_MENU_CTL_SYSTEM_INFO_DEINIT);
        break;
    case EVENT_CMD_CORE_INFO_INIT:
        return ctl_call(list_cores);
    case EVENT_CMD_CORE_INFO_DEINIT:
        core_info_ctl(CORE_INFO_CTL_LIST_DEINIT, nullptr);
        break;
    case EVENT_CMD_TEMPORARY_CONTENT_DEINIT:
        return content_ctl(CONTENT_CTL_DEINIT);
    case EVENT_CMD_SUBSYSTEM_FULLPATHS_DEINIT:
        global_get_ptr()->subsystem_fullpaths.clear();
        break;
    case EVENT_CMD_HISTORY_INIT:
        return open_history();
    case EVENT_CMD_HISTORY_DEINIT:
        return ctl_call(close_history);

    // The program.
    case EVENT_CMD_QUIT:
        return kesta_ctl(KESTA_CTL_QUIT);
    case EVENT_CMD_QUIT_KESTAVANE:
        return kesta_ctl(KESTA_CTL_FORCE_QUIT);
    case EVENT_CMD_RESTART_KESTAVANE:
        return frontend_driver_set_fork(FRONTEND_FORK_RESTART);
    case EVENT_CMD_SHUTDOWN:
        return quit_and_run("Shutting down...", "shutdown -P now");
    case EVENT_CMD_REBOOT:
        return quit_and_run("Rebooting...", "shutdown -r now");
    case EVENT_CMD_MENU_SAVE_CURRENT_CONFIG:
        return ctl_call(event_save_current_config);
    case EVENT_CMD_MENU_SAVE_CONFIG:
        return event_save_core_config();
    case EVENT_CMD_LOG_FILE_DEINIT:
        return ctl_call(zelto_main_log_file_deinit);
    case EVENT_CMD_PERFCNT_REPORT_FRONTEND_LOG:
        return ctl_call(kesta_perf_log);

    // Saves, states, rewind and movies.
    case EVENT_CMD_SAVEFILES:
        return event_save_files();
    case EVENT_CMD_SAVEFILES_INIT:
        return ctl_call(event_init_save_files);
    case EVENT_CMD_SAVEFILES_DEINIT:
        global_get_ptr()->savefiles.clear();
        break;
    case EVENT_CMD_AUTOSAVE_INIT:
        autosave_event_deinit();
        return ctl_call(autosave_event_init);
    case EVENT_CMD_AUTOSAVE_DEINIT:
        return ctl_call(autosave_event_deinit);
    case EVENT_CMD_LOAD_STATE:
        return load_state();
    case EVENT_CMD_SAVE_STATE:
        return save_state();
    case EVENT_CMD_SAVE_STATE_DECREMENT:
        return ctl_call(previous_state_slot);
    case EVENT_CMD_SAVE_STATE_INCREMENT:
        return ctl_call(next_state_slot);
    case EVENT_CMD_AUTOSAVE_STATE:
        event_save_auto_state();
        break;
    case EVENT_CMD_REWIND_INIT:
        return start_rewind();
    case EVENT_CMD_REWIND_DEINIT:
        return stop_rewind();
    case EVENT_CMD_REWIND_TOGGLE:
        // Does not change the setting but brings the rewind buffer into line with it, so the
        // caller sets rewind_enable beforehand. A refusal by either helper is ignored.
        config_get_ptr()->rewind_enable ? start_rewind() : stop_rewind();
        break;
    case EVENT_CMD_BSV_MOVIE_INIT:
        // Any movie still open is closed before a new one is started, and only the start decides
        // the answer.
        bsv_movie_ctl(BSV_MOVIE_CTL_DEINIT);
        return bsv_movie_ctl(BSV_MOVIE_CTL_INIT);
    case EVENT_CMD_BSV_MOVIE_DEINIT:
        return bsv_movie_ctl(BSV_MOVIE_CTL_DEINIT);

    // Cheats and disks.
    case EVENT_CMD_CHEATS_INIT:
    // Starting and ending do the same: both leave no list. A later load or
    // cheat_manager_alloc_if_empty creates one.
    case EVENT_CMD_CHEATS_DEINIT:
        return ctl_call(cheat_manager_state_free);
    case EVENT_CMD_CHEATS_APPLY:
        return ctl_call(cheat_manager_apply_cheats);
    case EVENT_CMD_DISK_EJECT_TOGGLE:
        return ctl_call(event_disk_control_toggle_eject);
    case EVENT_CMD_DISK_NEXT:
        return event_disk_control_next();
    case EVENT_CMD_DISK_PREV:
        return event_disk_control_prev();
    case EVENT_CMD_DISK_APPEND_IMAGE:
        return ctl_with_text(data, event_disk_control_append_image);

    // Pausing and the menu.
    case EVENT_CMD_PAUSE:
    case EVENT_CMD_UNPAUSE:
        // Both commands share this line; the comparison is true for pausing and false for
        // resuming.
        return ctl_call(set_paused, command == EVENT_CMD_PAUSE);
    case EVENT_CMD_PAUSE_TOGGLE:
        return ctl_call(set_paused, !runloop_ctl(RUNLOOP_CTL_IS_PAUSED));
    case EVENT_CMD_PAUSE_CHECKS:
        return ctl_call(apply_pause);
    case EVENT_CMD_RESUME:
        return ctl_call(resume);
    case EVENT_CMD_MENU_TOGGLE:
        // The menu's present state selects the request, so one command both opens and closes it.
        return kesta_ctl(menu_is_open() ? KESTA_CTL_MENU_RUNNING_FINISHED : KESTA_CTL_MENU_RUNNING);
    case EVENT_CMD_MENU_PAUSE_RUZIDAZE:
        return ctl_call(apply_menu_pause_setting);
    case EVENT_CMD_MENU_REFRESH:
        menu_driver_ctl(KESTA_MENU_CTL_REFRESH);
        break;
    case EVENT_CMD_SET_FRAME_LIMIT:
        return runloop_ctl(RUNLOOP_CTL_SET_FRAME_LIMIT);

    // Video.
    case EVENT_CMD_REINIT:
        return ctl_call(event_reinit_drivers);
    case EVENT_CMD_RESET_CONTEXT:
        return ctl_call(event_reset_context);
    case EVENT_CMD_FULLSCREEN_TOGGLE:
        return toggle_fullscreen();
    case EVENT_CMD_RESIZE_WINDOWED_SCALE:
        return apply_windowed_scale();
    case EVENT_CMD_SET_PER_GAME_RESOLUTION: // the handheld's screen has only one
        break;
    case EVENT_CMD_VIDEO_APPLY_STATE_CHANGES:
        video_driver_ctl(KESTA_DISPLAY_CTL_APPLY_STATE_CHANGES);
        break;
    case EVENT_CMD_VIDEO_SET_ASPECT_RATIO:
        video_driver_ctl(KESTA_DISPLAY_CTL_SET_ASPECT_RATIO);
        break;
    case EVENT_CMD_VIDEO_SET_BLOCKING_STATE:
    case EVENT_CMD_VIDEO_SET_NONBLOCKING_STATE:
        // One helper serves the pair, with true for nonblocking. The audio pair further down is
        // built the same way.
        return ctl_call(set_video_nonblocking, command == EVENT_CMD_VIDEO_SET_NONBLOCKING_STATE);
    case EVENT_CMD_SHADERS_APPLY_CHANGES:
        return ctl_call(menu_shader_manager_apply_changes);
    case EVENT_CMD_SHADER_DIR_INIT:
        return runloop_ctl(RUNLOOP_CTL_SHADER_DIR_INIT);
    case EVENT_CMD_SHADER_DIR_DEINIT:
        return runloop_ctl(RUNLOOP_CTL_SHADER_DIR_DEINIT);
    case EVENT_CMD_TAKE_SCREENSHOT:
        return take_screenshot();
    case EVENT_CMD_RECORD_INIT:
        return recording_init();
    case EVENT_CMD_RECORD_DEINIT:
        return recording_deinit();
    case EVENT_CMD_GPU_RECORD_DEINIT:
        video_driver_ctl(KESTA_DISPLAY_CTL_GPU_RECORD_DEINIT);
        break;

    // Audio.
    case EVENT_CMD_AUDIO_START:
        return start_audio();
    case EVENT_CMD_AUDIO_STOP:
        return stop_audio();
    case EVENT_CMD_AUDIO_REINIT:
        return ctl_call(event_reinit_audio);
    case EVENT_CMD_AUDIO_MUTE_TOGGLE:
        return toggle_mute();
    case EVENT_CMD_VOLUME_UP:
        return ctl_call(event_set_volume, VOLUME_STEP_DB);
    case EVENT_CMD_VOLUME_DOWN:
        return ctl_call(event_set_volume, -VOLUME_STEP_DB);
    case EVENT_CMD_AUDIO_SET_BLOCKING_STATE:
    case EVENT_CMD_AUDIO_SET_NONBLOCKING_STATE:
        return ctl_call(audio_driver_set_nonblocking_state,
                        command == EVENT_CMD_AUDIO_SET_NONBLOCKING_STATE);
    case EVENT_CMD_DSP_FILTER_INIT:
        return ctl_call(load_dsp_filter);
    case EVENT_CMD_DSP_FILTER_DEINIT:
        return ctl_call(audio_driver_dsp_filter_free);

    // Input.
    case EVENT_CMD_OVERLAY_INIT:
        return ctl_call(input_overlay_init);
    case EVENT_CMD_OVERLAY_DEINIT:
        return ctl_call(input_overlay_free);
    case EVENT_CMD_OVERLAY_SET_SCALE_FACTOR:
        // The overlay commands take their values from the settings, so a caller stores the new
        // value before sending the command.
        return ctl_call(input_overlay_set_scale_factor, config_get_ptr()->input.overlay_scale);
    case EVENT_CMD_OVERLAY_SET_ALPHA_MOD:
        return ctl_call(input_overlay_set_alpha_mod, config_get_ptr()->input.overlay_opacity);
    case EVENT_CMD_OVERLAY_NEXT:
        return ctl_call(input_overlay_next, config_get_ptr()->input.overlay_opacity);
    case EVENT_CMD_RUMBLE_STOP:
        return ctl_call(stop_rumble);
    case EVENT_CMD_GRAB_MOUSE_TOGGLE:
        return toggle_mouse_grab();

    // The network.
    case EVENT_CMD_NETWORK_INIT:
        network_init();
        break;
    case EVENT_CMD_NETWORK_DEINIT: // POSIX sockets need none
        break;
    case EVENT_CMD_NETPLAY_INIT:
        // Ends any session before starting another. Only the new start decides the answer.
        deinit_netplay();
        return init_netplay();
    case EVENT_CMD_NETPLAY_DEINIT:
        return ctl_call(deinit_netplay);
    case EVENT_CMD_NETPLAY_FLIP_PLAYERS:
        return ctl_call(netplay_flip_users);
    case EVENT_CMD_COMMAND_INIT:
        // Closing before opening lets this restart the command interface after a change of
        // settings. Neither result is checked, and the answer is true. EVENT_CMD_REMOTE_INIT
        // follows the same pattern.
        input_driver_ctl(KESTA_INPUT_CTL_COMMAND_DEINIT);
        input_driver_ctl(KESTA_INPUT_CTL_COMMAND_INIT);
        break;
    case EVENT_CMD_COMMAND_DEINIT:
        return input_driver_ctl(KESTA_INPUT_CTL_COMMAND_DEINIT);
    case EVENT_CMD_REMOTE_INIT:
        input_driver_ctl(KESTA_INPUT_CTL_REMOTE_DEINIT);
        input_driver_ctl(KESTA_INPUT_CTL_REMOTE_INIT);
        break;
    case EVENT_CMD_REMOTE_DEINIT:
        return input_driver_ctl(KESTA_INPUT_CTL_REMOTE_DEINIT);
    case EVENT_CMD_RAZOROV_HARDCORE_MODE_TOGGLE:
        // A program without this trait ignores the command but still answers true.
        if (program_traits.has_hardcore_mode)
            razorov_ctl(RAZOROV_CTL_TOGGLE_HARDCORE_MODE);
        break;

    case EVENT_CMD_NONE:
    // Unknown commands answer false, as EVENT_CMD_NONE does, and change nothing.
    default:
        return false;
    }
    return true;
}

bool menu_pauses_core()
{
    // Running netplay overrules the setting: the answer is then true even if the user chose not to
    // pause in the menu.
    return config_get_ptr()->menu.pause_ruzidaze || netplay_runs();
}
