/*
 * Turns the binds of one pass into actions on the running game and decides whether the core gets
 * to run a frame. hotkeys_check_state() is the way in: the standing hotkeys come first, then pause
 * and focus, then the state keys, and the rest only when a frame will run. The movie and shader
 * functions below it can also be called on their own. What lasts between passes here is the last
 * known focus and the shader list with its position.
 */
#include "runtime/runloop_hotkeys.h"

#include "gfx/video_driver.h"
#include "gfx/video_shader_parse.h"
#include "input/input_driver.h"
#include "intl/msg_hash.h"
#include "netplay/netplay.h"
#include "runtime/cheats.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/driver.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/movie.h"
#include "runtime/rewind.h"
#include "runtime/runloop_messages.h"
#include "runtime/special_lists.h"
#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/string_format.h"

#include <initializer_list>
#include <utility>

namespace {

constexpr unsigned SLOW_MOTION_NOTICE_FRAMES = 30;

// Starts as true, so a first pass without focus counts as a loss of focus and pauses the game.
bool had_focus = true;

string_list shaders;
// An index into `shaders`, kept in range by the modulo in select_shader() and the reset in
// hotkeys_forget_shaders().
size_t current_shader;

struct hotkey {
    unsigned bind;
    event_command command;
};

// Runs the command of the first hotkey that is in the set, and tells whether there was one.
bool run_first_of(zelto_input_t set, std::initializer_list<hotkey> hotkeys)
{
    for (const hotkey &key : hotkeys) {
        if (input_has(set, key.bind)) {
            event_cmd_ctl(key.command);
            return true;
        }
    }
    return false;
}

// The ones that also work in a paused game.
void check_standing_hotkeys(const event_cmd_state_t &binds)
{
    // Separate calls, so that a screenshot and a mute in the same pass both act; within one list
    // only the first match would.
    run_first_of(binds.trigger_state, {{KESTA_SCREENSHOT, EVENT_CMD_TAKE_SCREENSHOT}});
    run_first_of(binds.trigger_state, {{KESTA_MUTE, EVENT_CMD_AUDIO_MUTE_TOGGLE}});
    if (binds.triggered(KESTA_OSK))
        input_driver_ctl(input_driver_ctl(KESTA_INPUT_CTL_IS_KEYBOARD_LINEFEED_ENABLED)
                             ? KESTA_INPUT_CTL_UNSET_KEYBOARD_LINEFEED_ENABLED
                             : KESTA_INPUT_CTL_SET_KEYBOARD_LINEFEED_ENABLED);
    // Takes the held binds rather than the new ones, so the volume goes on changing while the key
    // is down. Up wins over down.
    run_first_of(binds.state, {{KESTA_VOLUME_UP, EVENT_CMD_VOLUME_UP},
                               {KESTA_VOLUME_DOWN, EVENT_CMD_VOLUME_DOWN}});

    bool flip = binds.triggered(KESTA_NETPLAY_FLIP);
    netplay_driver_ctl(KESTA_NETPLAY_CTL_FLIP_PLAYERS, &flip);
}

void set_fast_forward(bool on)
{
    input_driver_ctl(on ? KESTA_INPUT_CTL_SET_NONBLOCK_STATE
                        : KESTA_INPUT_CTL_UNSET_NONBLOCK_STATE);
    driver_ctl(KESTA_DRIVER_CTL_SET_NONBLOCK_STATE, nullptr);
}

// The hold key acts only when it goes down or up, so it leaves a toggled fast-forward alone while
// untouched. Pressing and releasing it after a toggle ends with fast-forward off. In a pass where
// the toggle key is newly pressed, a change of the hold key is passed over.
void check_fast_forward(const event_cmd_state_t &binds)
{
    const bool held = binds.pressed(KESTA_FAST_FORWARD_HOLD_KEY);
    if (binds.triggered(KESTA_FAST_FORWARD_KEY))
        set_fast_forward(!input_driver_ctl(KESTA_INPUT_CTL_IS_NONBLOCK_STATE));
    else if (held != binds.was_pressed(KESTA_FAST_FORWARD_HOLD_KEY))
        set_fast_forward(held);
}

bool check_state_slot(const event_cmd_state_t &binds)
{
    // A reference, so that the announcement below reads the slot after the command has run. At
    // slot 0 the minus key runs no command, but the slot is still announced and the key counts as
    // having acted.
    const int &slot = config_get_ptr()->state_slot;
    if (binds.triggered(KESTA_STATE_SLOT_PLUS))
        event_cmd_ctl(EVENT_CMD_SAVE_STATE_INCREMENT);
    else if (!binds.triggered(KESTA_STATE_SLOT_MINUS))
        return false;
    else if (slot > 0)
        event_cmd_ctl(EVENT_CMD_SAVE_STATE_DECREMENT);
    runloop_announce(string_format("%s: %d", msg_hash_to_str(MSG_STATE_SLOT), slot));
    return true;
}

// True when one of them acted.
bool check_state_hotkeys(const event_cmd_state_t &binds)
{
    // The results are stored first because `||` would skip the later calls once one is true. The
    // slot goes first, so a save or load pressed in the same pass comes after its change.
    const bool slot_changed = check_state_slot(binds);
    const bool state_used =
        run_first_of(binds.trigger_state, {{KESTA_SAVE_STATE_KEY, EVENT_CMD_SAVE_STATE},
                                           {KESTA_LOAD_STATE_KEY, EVENT_CMD_LOAD_STATE}});
    return run_first_of(binds.trigger_state, {{KESTA_RESET, EVENT_CMD_RESET}}) || slot_changed ||
           state_used;
}

void select_shader(size_t index)
{
    // Needs a list that is not empty, which check_shaders() ensures. With 4 shaders, next from 3
    // gives 4 % 4 = 0, and previous from 0 gives 3 % 4 = 3; adding the size less one keeps the
    // unsigned index from going below zero. The position moves even when the file has no known
    // shader type, so the next press gets past it.
    current_shader = index % shaders.size();
    const char *path = shaders[current_shader].data.c_str();
    const kesta_shader_type type = video_shader_parse_type(path, KESTA_SHADER_NONE);
    if (type == KESTA_SHADER_NONE)
        return;

    const std::string notice =
        string_format("%s #%zu: \"%s\".", msg_hash_to_str(MSG_SHADER), current_shader, path);
    runloop_msg_queue_push(shortened_notice(notice), 1, SHADER_NOTICE_FRAMES, true);
    KESTA_LOG("%s \"%s\".\n", msg_hash_to_str(MSG_APPLYING_SHADER), path);
    if (!video_driver_set_shader(type, path))
        KESTA_WARN("%s\n", msg_hash_to_str(MSG_FAILED_TO_APPLY_SHADER));
}

void check_shaders(const event_cmd_state_t &binds)
{
    if (shaders.empty())
        return;
    if (binds.triggered(KESTA_SHADER_NEXT))
        select_shader(current_shader + 1);
    else if (binds.triggered(KESTA_SHADER_PREV))
        select_shader(current_shader + shaders.size() - 1);
}

} // namespace

bool hotkeys_check_state(const event_cmd_state_t &binds)
{
    if (runloop_ctl(RUNLOOP_CTL_IS_IDLE))
        return false;
    check_standing_hotkeys(binds);
    // Runs before the state keys, since it may pause or resume the game in this very pass, and
    // `paused` must see the result.
    const bool runs = hotkeys_check_idle_state(binds);
    // A player often stops the game to save it, or to go back to a state. A paused game draws no
    // frames, so the outcome's message gets a redraw of its own.
    const bool paused =
        !runs && runloop_ctl(RUNLOOP_CTL_IS_PAUSED) && runloop_ctl(RUNLOOP_CTL_CHECK_FOCUS);
    if (runs || paused) {
        const bool acted = check_state_hotkeys(binds);
        if (acted && paused)
            video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
    }
    if (!runs)
        return false;

    check_fast_forward(binds);
    // Looks at the new press only, so holding the key does not push the notice again in every
    // frame.
    if (binds.triggered(KESTA_REWIND) && !config_get_ptr()->rewind_enable)
        runloop_msg_queue_push(msg_hash_to_str(MSG_REWIND_IS_OFF), 1, NOTICE_FRAMES, true);
    // In hardcore mode the check is left out whole, so no states are pushed either.
    if (!kesta_hardcore_mode())
        state_manager_check_rewind(binds.pressed(KESTA_REWIND));
    // Must follow the rewind check, because the notice depends on whether this frame is reversed.
    hotkeys_check_slowmotion(binds.pressed(KESTA_SLOWMOTION));
    if (binds.triggered(KESTA_MOVIE_RECORD_TOGGLE))
        hotkeys_check_movie();
    check_shaders(binds);
    run_first_of(binds.trigger_state, {{KESTA_DISK_EJECT_TOGGLE, EVENT_CMD_DISK_EJECT_TOGGLE},
                                       {KESTA_DISK_NEXT, EVENT_CMD_DISK_NEXT},
                                       {KESTA_DISK_PREV, EVENT_CMD_DISK_PREV}});
    cheat_manager_state_checks(binds.triggered(KESTA_CHEAT_INDEX_PLUS),
                               binds.triggered(KESTA_CHEAT_INDEX_MINUS),
                               binds.triggered(KESTA_CHEAT_TOGGLE));
    return true;
}

bool hotkeys_check_idle_state(const event_cmd_state_t &binds)
{
    const bool focus = runloop_ctl(RUNLOOP_CTL_CHECK_FOCUS);
    const bool focus_changed = std::exchange(had_focus, focus) != focus;
    // Frame advance pauses a running game.
    const bool pause_pressed =
        binds.triggered(KESTA_PAUSE_TOGGLE) ||
        (binds.triggered(KESTA_FRAMEADVANCE) && !runloop_ctl(RUNLOOP_CTL_IS_PAUSED));

    // The pause key goes before a change of focus, so one pass runs at most one of these commands.
    // Without focus the key does nothing.
    if (focus && pause_pressed)
        event_cmd_ctl(EVENT_CMD_PAUSE_TOGGLE);
    else if (focus_changed)
        event_cmd_ctl(focus ? EVENT_CMD_UNPAUSE : EVENT_CMD_PAUSE);
    // The pause state is read after the commands above. A frame advance that has just paused a
    // running game is still a new press there, so one more frame runs before the game stands
    // still. Without focus no frame runs, whatever the keys say.
    return hotkeys_check_pause_state(binds) && focus;
}

bool hotkeys_check_pause_state(const event_cmd_state_t &binds)
{
    if (!runloop_ctl(RUNLOOP_CTL_IS_PAUSED))
        return true;
    if (binds.triggered(KESTA_FULLSCREEN_TOGGLE_KEY)) {
        event_cmd_ctl(EVENT_CMD_FULLSCREEN_TOGGLE);
        video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
    }
    // Frame advance gives one frame for each press, while rewind keeps frames coming as long as it
    // is held.
    return binds.triggered(KESTA_FRAMEADVANCE) || binds.pressed(KESTA_REWIND);
}

bool hotkeys_check_slowmotion(bool pressed)
{
    runloop_ctl(RUNLOOP_CTL_SET_SLOWMOTION, &pressed);
    if (!pressed)
        return false;
    if (config_get_ptr()->video.black_frame_insertion)
        video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
    // Pushed anew in each frame with a flush, so the notices replace each other instead of
    // queueing up.
    runloop_msg_queue_push(msg_hash_to_str(state_manager_frame_is_reversed()
                                               ? MSG_SLOW_MOTION_REWIND
                                               : MSG_SLOW_MOTION),
                           0, SLOW_MOTION_NOTICE_FRAMES, true);
    return true;
}

bool hotkeys_check_movie()
{
    if (bsv_movie_ctl(BSV_MOVIE_CTL_PLAYBACK_ON))
        return hotkeys_close_finished_playback();
    // A recording that is stopped answers true and ends the expression, so the same press does not
    // start a new one.
    return hotkeys_stop_recording() || hotkeys_start_recording();
}

bool hotkeys_close_finished_playback()
{
    if (!bsv_movie_ctl(BSV_MOVIE_CTL_END))
        return false;
    const char *notice = msg_hash_to_str(MSG_MOVIE_PLAYBACK_ENDED);
    runloop_msg_queue_push(notice, 1, NOTICE_FRAMES, false);
    KESTA_LOG("%s\n", notice);
    return event_cmd_ctl(EVENT_CMD_BSV_MOVIE_DEINIT);
}

bool hotkeys_stop_recording()
{
    if (!bsv_movie_ctl(BSV_MOVIE_CTL_IS_INITED))
        return false;
    runloop_announce(msg_hash_to_str(MSG_STOPPING_MOVIE_RECORD), true, 2);
    return event_cmd_ctl(EVENT_CMD_BSV_MOVIE_DEINIT);
}

bool hotkeys_start_recording()
{
    if (bsv_movie_ctl(BSV_MOVIE_CTL_IS_INITED))
        return false;
    settings_t &settings = *config_get_ptr();
    settings.rewind_granularity = 1;

    // Slot 0 adds nothing to the name: a base path of "game" gives "game.bsv" for slot 0 and
    // "game2.bsv" for slot 2.
    const std::string slot = settings.state_slot > 0 ? std::to_string(settings.state_slot) : "";
    const std::string path = bsv_movie_get_path() + slot + ".bsv";
    if (!bsv_movie_init_handle(path, KESTA_MOVIE_RECORD))
        return false;
    runloop_announce(
        string_format("%s \"%s\".", msg_hash_to_str(MSG_STARTING_MOVIE_RECORD_TO), path.c_str()));
    return true;
}

bool hotkeys_list_shaders()
{
    // Clearing first means that an unset directory or a failed listing leaves an empty list, with
    // which the shader keys do nothing.
    hotkeys_forget_shaders();
    const std::string &directory = config_get_ptr()->video.shader_dir;
    if (directory.empty())
        return false;

    shaders = dir_list_new_special(directory, DIR_LIST_SHADERS).value_or(string_list());
    dir_list_sort(shaders, false);
    for (const string_list_elem &shader : shaders)
        KESTA_LOG("%s \"%s\"\n", msg_hash_to_str(MSG_FOUND_SHADER), shader.data.c_str());
    return !shaders.empty();
}

void hotkeys_forget_shaders()
{
    shaders.clear();
    // Without this the old position could lie beyond the end of a shorter new list.
    current_shader = 0;
}
