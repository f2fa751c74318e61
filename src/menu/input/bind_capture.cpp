/*
 * Captures new key, button, axis and hat binds for a user, one bind after another, while a prompt
 * is on screen. A start function stores the first target and the range of rows in the shared
 * state, takes a first reading of the pad and registers a keyboard callback. After that the menu
 * calls menu_input_key_bind_iterate repeatedly: it polls the pad, compares it with the previous
 * reading and moves on when something is newly pressed, Return is pressed or the time runs out.
 * Keys arrive through the callback instead and advance the same state. The capture ends when the
 * row passes the last one, and the state is then reset.
 */
#include "menu/input/bind_capture.h"

#include "input/input_config.h"
#include "input/input_driver.h"
#include "input/input_joypad.h"
#include "input/input_keyboard.h"
#include "menu/menu_displaylist.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_hash.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "runtime/config/settings.h"
#include "runtime/performance.h"
#include "ruzidaze-common/string/string_format.h"

#include <array>
#include <bitset>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

constexpr unsigned BUTTONS = 219;
constexpr unsigned AXES = 32;
constexpr unsigned HATS = 4;
constexpr uint16_t HAT_DIRECTIONS[] = {JOYKEY_HAT_UP, JOYKEY_HAT_DOWN, JOYKEY_HAT_LEFT,
                                       JOYKEY_HAT_RIGHT};

// How far an axis must be from its centre, from its rest and from where it was last bound.
constexpr int AXIS_TRAVEL = 20000;

constexpr int64_t SECOND_USEC = 1'000'000;
constexpr int64_t TIMEOUT_USEC = 5 * SECOND_USEC;

using axis_values = std::array<int16_t, AXES>;

// One reading of the pad. Two of them are compared to tell a new press from a held one.
struct menu_bind_state_port {
    std::bitset<BUTTONS> buttons;
    axis_values axes{};
    std::array<uint16_t, HATS> hats{};
};

struct menu_bind_state {
    zelto_keybind *target = nullptr; // null while nothing is captured
    unsigned begin = 0;              // the row type of the target
    unsigned last = 0;
    int64_t timeout_end = 0;
    unsigned port = 0; // the slot of the user's pad

    menu_bind_state_port state; // as it was last polled
    bool skip = false;          // Return was down then
    axis_values rested_axes{};
    axis_values locked_axes{}; // the end at which each was bound, until it has left it
};

// There is one capture at a time, and the poll, the keyboard callback and the menu all work on it.
menu_bind_state binds;

// What the pad gives to a bind: a button or a hat, or else half an axis.
struct pad_trigger {
    // Both fields are copied to the target, so binding a button clears an older axis and the other
    // way round.
    uint16_t joykey = JOYKEY_NONE;
    uint32_t joyaxis = JOYAXIS_NONE;
};

void poll_driver(const input_device_driver_t &driver, menu_bind_state_port &pad)
{
    if (driver.poll)
        driver.poll();
    for (unsigned button = 0; button < BUTTONS; button++)
        pad.buttons[button] = input_joypad_button_raw(&driver, binds.port, button);
    for (unsigned axis = 0; axis < AXES; axis++)
        pad.axes[axis] = input_joypad_axis_raw(&driver, binds.port, axis);
    for (unsigned hat = 0; hat < HATS; hat++) {
        // A hat pushed diagonally can report two directions, so their bits are gathered. The
        // reading starts at zero in poll_pad.
        for (const uint16_t direction : HAT_DIRECTIONS) {
            if (input_joypad_hat_raw(&driver, binds.port, direction, hat))
                pad.hats[hat] |= direction;
        }
    }
}

menu_bind_state_port poll_pad()
{
    menu_bind_state_port pad;
    for (const input_device_driver_t *driver :
         {input_driver_get_joypad_driver(), input_driver_get_sec_joypad_driver()}) {
        // Without a driver, or with a port beyond the users, the reading stays all zero and only
        // the keyboard can bind.
        if (driver && binds.port < input_user_count())
            poll_driver(*driver, pad);
    }
    return pad;
}

bool return_is_down()
{
    return input_driver_state(nullptr, 0, ZELTO_DEVICE_KEYBOARD, 0, ZELTOK_RETURN);
}

std::optional<pad_trigger> find_button(const menu_bind_state_port &pad)
{
    for (uint16_t button = 0; button < BUTTONS; button++) {
        // A button that was already down at the last poll is ignored; otherwise holding one would
        // fill bind after bind.
        if (pad.buttons[button] && !binds.state.buttons[button])
            return pad_trigger{.joykey = button};
    }
    return std::nullopt;
}

// A stick at rest at 0 and pushed to 30000 binds its positive half and is locked to that end, so
// holding it there binds nothing more. A trigger resting at -32768 is far from the centre but has
// not left its rest, so it binds nothing until it is pressed to 20000 or beyond.
std::optional<pad_trigger> find_axis(const menu_bind_state_port &pad)
{
    for (unsigned axis = 0; axis < AXES; axis++) {
        const int value = pad.axes[axis];
        int16_t &locked = binds.locked_axes[axis];
        if (std::abs(value - locked) < AXIS_TRAVEL)
            continue;
        // The axis has left the end at which it was bound, so the lock goes even if the value does
        // not bind now. This lets the same half be bound again after a return to the centre.
        locked = 0;
        if (std::abs(value) < AXIS_TRAVEL ||
            std::abs(value - binds.rested_axes[axis]) < AXIS_TRAVEL)
            continue;
        locked = value > 0 ? INPUT_AXIS_MAX : -INPUT_AXIS_MAX;
        return pad_trigger{.joyaxis = value > 0 ? joyaxis_positive(axis) : joyaxis_negative(axis)};
    }
    return std::nullopt;
}

std::optional<pad_trigger> find_hat(const menu_bind_state_port &pad)
{
    for (unsigned hat = 0; hat < HATS; hat++) {
        for (const uint16_t direction : HAT_DIRECTIONS) {
            // Keeps the directions that are set now and were not before: going from up to up and
            // left yields left only.
            if (pad.hats[hat] & ~binds.state.hats[hat] & direction)
                return pad_trigger{.joykey = joykey_for_hat(hat, direction)};
        }
    }
    return std::nullopt;
}

// Gives the target what has newly been pressed on the pad, if anything.
bool bind_from(const menu_bind_state_port &pad)
{
    // The order decides when several are pressed at once: a button wins over an axis, and an axis
    // over a hat.
    for (const auto find : {find_button, find_axis, find_hat}) {
        if (const std::optional<pad_trigger> trigger = find(pad)) {
            binds.target->joykey = trigger->joykey;
            binds.target->joyaxis = trigger->joyaxis;
            return true;
        }
    }
    return false;
}

bool capturing()
{
    // The last row is included. After it the target points past the final bind, so this must be
    // checked before the target is used.
    return binds.target && binds.begin <= binds.last;
}

void next_bind()
{
    binds.begin++;
    // Row and target advance together, so the binds must lie side by side in memory in the order
    // of their rows.
    binds.target++;
    binds.timeout_end = zelto_get_time_usec() + TIMEOUT_USEC;
    // What was pressed for the bind is not meant for the menu.
    input_driver_ctl(KESTA_INPUT_CTL_SET_FLUSHING_INPUT);
}

// Returns whether there is still a bind to capture after this key.
bool menu_input_key_bind_custom_bind_keyboard_cb(void *, unsigned code)
{
    if (!capturing())
        return false;
    binds.target->key = static_cast<zelto_key>(code);
    binds.skip |= code == ZELTOK_RETURN; // the same press must not skip the next bind as well
    next_bind();
    return capturing();
}

bool start(zelto_keybind *target, unsigned begin, unsigned last, unsigned user, const char *label)
{
    if (!target || !menu_handle())
        return false;
    menu_displaylist_info_t screen = {.list = menu_entries_get_menu_stack_ptr(),
                                      .label = label,
                                      .type = MENU_SETTINGS_CUSTOM_BIND_KEYBOARD,
                                      .directory_ptr = menu_navigation_get_selection()};
    menu_displaylist_show(DISPLAYLIST_INFO, screen);

    // Replaces the whole state, so no axis lock survives from an earlier capture. Recording Return
    // here keeps the press that opened the prompt from skipping the first bind.
    binds = {.target = target,
             .begin = begin,
             .last = last,
             .timeout_end = zelto_get_time_usec() + TIMEOUT_USEC,
             .port = config_get_ptr()->input.joypad_map[user],
             .state = {},
             .skip = return_is_down()};
    // Must follow the assignment above, because poll_pad reads the port from the state. Buttons
    // already held now do not count as pressed, and the axis values become the rest positions.
    binds.state = poll_pad();
    binds.rested_axes = binds.state.axes;
    input_keyboard_wait_keys(menu_handle(), menu_input_key_bind_custom_bind_keyboard_cb);
    return true;
}

// In whole seconds, so the last second of the timeout counts as none.
int seconds_left()
{
    // With 900,000 microseconds left this gives 0, so a bind is given up a little after 4 of its 5
    // seconds.
    return static_cast<int>((binds.timeout_end - zelto_get_time_usec()) / SECOND_USEC);
}

void poll_for_target()
{
    const menu_bind_state_port pad = poll_pad();
    // Swaps in the current state of Return and keeps the former one, so only a fresh press skips.
    // Such a press leaves the target unchanged, and the pad is not searched in that poll.
    const bool was_down = std::exchange(binds.skip, return_is_down());
    if ((binds.skip && !was_down) || bind_from(pad))
        next_bind();
    // Comes after the search, which needs the previous reading to compare with.
    binds.state = pad;
}

} // namespace

// The same row is first and last, so a single step ends the capture.
bool menu_bind_capture_single(const kesta_setting_t &setting)
{
    return start(setting_get_ptr<zelto_keybind>(setting), setting.bind_type, setting.bind_type,
                 setting.index_offset, "custom_bind");
}

// Starts at the user's first bind and runs through the whole range, so that array needs an element
// for each row from the first to the last.
bool menu_bind_capture_all(const kesta_setting_t &setting)
{
    return start(config_get_ptr()->input.binds[setting.index_offset].data(),
                 MENU_SETTINGS_BIND_BEGIN, MENU_SETTINGS_BIND_LAST, setting.index_offset,
                 "custom_bind_all");
}

bool menu_input_key_bind_iterate(std::string &prompt)
{
    // A bind that times out keeps its old value. The range may end here, which is why capturing is
    // asked again before the poll and once more after it.
    if (capturing() && seconds_left() <= 0)
        next_bind();
    if (capturing())
        poll_for_target();
    // True means finished, also when no capture was started; the prompt is then left as it was.
    if (!capturing()) {
        menu_bind_capture_deinit();
        input_driver_ctl(KESTA_INPUT_CTL_SET_FLUSHING_INPUT);
        return true;
    }
    prompt = string_format("[%s]\npress keyboard or joypad\n(timeout %d %s)",
                           input_config_bind_map_get_desc(binds.begin - MENU_SETTINGS_BIND_BEGIN),
                           seconds_left(), menu_hash_to_str(MENU_TEXT_SECONDS));
    return false;
}

// Changes only the row numbers. The target and the timeout stay, so the new range has to fit the
// binds from the current target on.
void menu_bind_capture_set_range(unsigned begin, unsigned last)
{
    binds.begin = begin;
    binds.last = last;
}

void menu_bind_capture_deinit()
{
    // The keyboard is only released if a capture had claimed it, so calling this while idle or
    // twice in a row does no more than reset the state.
    if (binds.target)
        input_keyboard_wait_keys_cancel();
    binds = {};
}
