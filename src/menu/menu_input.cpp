/*
 * Turns the button masks of a frame into at most one menu action, and answers the requests that
 * other code makes about pointing, bind capture and the typed line. In each frame the new presses
 * are joined with the repeats of held buttons, the pointer is brought up to date, and the outcome
 * is either an action or, while a line is being typed, none. The repeat timer is kept here,
 * whereas menu_pointing and menu_line are shared with the code in input/. menu_input_ctl() handles
 * its own requests and passes the rest to line_ctl().
 */
#include "menu/menu_input.h"

#include "menu/input/bind_capture.h"
#include "menu/input/line_entry.h"
#include "menu/input/pointing.h"
#include "menu/menu_animation.h"
#include "menu/menu_display.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/dispatch.h"

#include <algorithm>
#include <utility>

namespace {

// ---- Buttons

constexpr zelto_input_t REPEATING_BUTTONS =
    input_bit(ZELTO_DEVICE_ID_JOYPAD_UP) | input_bit(ZELTO_DEVICE_ID_JOYPAD_DOWN) |
    input_bit(ZELTO_DEVICE_ID_JOYPAD_LEFT) | input_bit(ZELTO_DEVICE_ID_JOYPAD_RIGHT) |
    input_bit(ZELTO_DEVICE_ID_JOYPAD_A) | input_bit(ZELTO_DEVICE_ID_JOYPAD_B) |
    input_bit(ZELTO_DEVICE_ID_JOYPAD_L) | input_bit(ZELTO_DEVICE_ID_JOYPAD_R);

// In frames of 1/60 s.
constexpr float FIRST_REPEAT_DELAY = 12;
// Six frames make ten repeats a second, after a first wait of 0.2 s.
constexpr float REPEAT_DELAY = 6;
// Each repeat adds 1. Counting from 0, with one frame per pass, the limit is met at the 64th
// repeat, 12 + 63 * 6 = 390 frames or 6.5 s after the press.
constexpr unsigned MAX_SCROLL_ACCELERATION = 64;

// One timer serves all the repeating buttons. A second button pressed while the first is held
// joins the running count, and the long first delay returns only when all of them are up.
struct auto_repeat_t {
    float delay = FIRST_REPEAT_DELAY;
    float count = 0; // since the press or the last repeat
};

auto_repeat_t repeat;

// The held buttons that count as pressed again in this frame.
zelto_input_t repeated_buttons(zelto_input_t input)
{
    const zelto_input_t held = input & REPEATING_BUTTONS;
    unsigned acceleration = 0;
    if (!held) {
        // With everything released, the next press waits the full first delay again and scrolls at
        // the lowest speed.
        repeat = {};
        menu_navigation_ctl(MENU_NAVIGATION_CTL_SET_SCROLL_ACCEL, &acceleration);
        return 0;
    }
    if (repeat.count < repeat.delay)
        return 0;

    // The count restarts at 0 and any excess is dropped, so a long frame gives one repeat and not
    // several.
    repeat = {.delay = REPEAT_DELAY};
    menu_navigation_ctl(MENU_NAVIGATION_CTL_GET_SCROLL_ACCEL, &acceleration);
    acceleration = std::min(acceleration + 1, MAX_SCROLL_ACCELERATION);
    menu_navigation_ctl(MENU_NAVIGATION_CTL_SET_SCROLL_ACCEL, &acceleration);
    // All the held buttons repeat together; menu_input_frame_build() then picks one.
    return held;
}

// Gives one action per frame, so a lower button pressed in the same frame is lost: up together
// with OK moves up and does not open the row.
menu_action menu_input_frame_build(const settings_t &settings, zelto_input_t pressed)
{
    // Built on each call because some binds come from the settings. Order decides when two actions
    // share a button: if cancel and OK are both set to the same one, it cancels, and an OK set to
    // Y takes Y away from scanning.
    const std::pair<unsigned, menu_action> by_precedence[] = {
        {ZELTO_DEVICE_ID_JOYPAD_UP, MENU_ACTION_UP},
        {ZELTO_DEVICE_ID_JOYPAD_DOWN, MENU_ACTION_DOWN},
        {ZELTO_DEVICE_ID_JOYPAD_LEFT, MENU_ACTION_LEFT},
        {ZELTO_DEVICE_ID_JOYPAD_RIGHT, MENU_ACTION_RIGHT},
        {settings.menu_scroll_up_btn, MENU_ACTION_SCROLL_UP},
        {settings.menu_scroll_down_btn, MENU_ACTION_SCROLL_DOWN},
        {settings.menu_cancel_btn, MENU_ACTION_CANCEL},
        {settings.menu_ok_btn, MENU_ACTION_OK},
        {settings.menu_search_btn, MENU_ACTION_SEARCH},
        {ZELTO_DEVICE_ID_JOYPAD_Y, MENU_ACTION_SCAN},
        {settings.menu_default_btn, MENU_ACTION_START},
        {settings.menu_info_btn, MENU_ACTION_INFO},
        {KESTA_MENU_TOGGLE, MENU_ACTION_TOGGLE},
    };
    for (const auto &[bind, action] : by_precedence) {
        if (input_has(pressed, bind))
            return action;
    }
    return MENU_ACTION_NOOP;
}

// ---- Requests

const char *text_or_null(const std::string *text)
{
    // The pointer leads into the string itself, so it holds only until that text is changed or
    // cleared.
    return text && !text->empty() ? text->c_str() : nullptr;
}

// Both edges count: with x1 = 10 and x2 = 20, the columns 10 and 20 are inside. A box left at its
// defaults covers just the point 0, 0.
bool mouse_is_inside(const menu_input_ctx_hitbox_t &box)
{
    const int x = menu_input_mouse_state(MENU_MOUSE_X_AXIS);
    const int y = menu_input_mouse_state(MENU_MOUSE_Y_AXIS);
    return x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
}

void set_bind_range(const menu_input_ctx_bind_limits_t &limits)
{
    menu_bind_capture_set_range(limits.min, limits.max);
}

// Clearing the timer too means that a button still held when input starts again has to wait the
// full first delay.
void deinit()
{
    menu_input_release_keyboard();
    menu_pointing = {};
    repeat = {};
}

bool line_ctl(menu_input_ctl_state state, void *data)
{
    switch (state) {
    case MENU_INPUT_CTL_START_LINE:
        return ctl_with<menu_input_ctx_line_t>(data, menu_line_start);
    case MENU_INPUT_CTL_SEARCH_START:
        return menu_line_start_search();
    case MENU_INPUT_CTL_KEYBOARD_DISPLAY:
        return ctl_answer(data, menu_line.display);
    case MENU_INPUT_CTL_SET_KEYBOARD_DISPLAY:
        return ctl_take<bool>(data, menu_line.display);
    case MENU_INPUT_CTL_KEYBOARD_BUFF_PTR:
        return ctl_answer(data, text_or_null(menu_line.text));
    // An empty prompt is given as null, unlike the label setting below, which is given as an empty
    // string.
    case MENU_INPUT_CTL_KEYBOARD_LABEL:
        return ctl_answer(data, text_or_null(&menu_line.label));
    case MENU_INPUT_CTL_SET_KEYBOARD_LABEL:
        // Assigning to the string copies the characters, so the caller's text need not outlive the
        // request.
        return ctl_take<const char *>(data, menu_line.label);
    case MENU_INPUT_CTL_UNSET_KEYBOARD_LABEL:
        return ctl_call([] { menu_line.label.clear(); });
    case MENU_INPUT_CTL_KEYBOARD_LABEL_SETTING:
        return ctl_answer(data, menu_line.label_setting.c_str());
    case MENU_INPUT_CTL_SET_KEYBOARD_LABEL_SETTING:
        return ctl_take<const char *>(data, menu_line.label_setting);
    case MENU_INPUT_CTL_UNSET_KEYBOARD_LABEL_SETTING:
        return ctl_call([] { menu_line.label_setting.clear(); });
    // Requests that neither switch names, such as MENU_INPUT_CTL_NONE, succeed without doing
    // anything.
    default:
        return true;
    }
}

} // namespace

bool menu_input_ctl(menu_input_ctl_state state, void *data)
{
    switch (state) {
    case MENU_INPUT_CTL_DEINIT:
        return ctl_call(deinit);
    case MENU_INPUT_CTL_MOUSE_PTR:
        return ctl_take<unsigned>(data, menu_pointing.mouse_ptr);
    case MENU_INPUT_CTL_POINTER_PTR:
        return ctl_take<unsigned>(data, menu_pointing.pointer.ptr);
    case MENU_INPUT_CTL_POINTER_ACCEL_READ:
        return ctl_answer(data, menu_pointing.pointer.accel);
    case MENU_INPUT_CTL_POINTER_ACCEL_WRITE:
        return ctl_take<float>(data, menu_pointing.pointer.accel);
    case MENU_INPUT_CTL_IS_POINTER_DRAGGED:
        return menu_pointing.dragging;
    case MENU_INPUT_CTL_SET_POINTER_DRAGGED:
    case MENU_INPUT_CTL_UNSET_POINTER_DRAGGED:
        // Both requests end here, and the comparison supplies the new value: true for set, false
        // for unset.
        return ctl_set(menu_pointing.dragging, state == MENU_INPUT_CTL_SET_POINTER_DRAGGED);
    case MENU_INPUT_CTL_CHECK_INSIDE_HITBOX:
        return ctl_with<menu_input_ctx_hitbox_t>(data, mouse_is_inside);
    case MENU_INPUT_CTL_BIND_NONE:
        return false;
    case MENU_INPUT_CTL_BIND_SINGLE:
        return ctl_with<kesta_setting_t>(data, menu_bind_capture_single);
    case MENU_INPUT_CTL_BIND_ALL:
        return ctl_with<kesta_setting_t>(data, menu_bind_capture_all);
    case MENU_INPUT_CTL_BIND_ITERATE:
        return ctl_with<std::string>(data, menu_input_key_bind_iterate);
    case MENU_INPUT_CTL_BIND_SET_MIN_MAX:
        return ctl_with<menu_input_ctx_bind_limits_t>(data, set_bind_range);
    default:
        return line_ctl(state, data);
    }
}

// Drops both the capture and the line without asking which of them is in use.
void menu_input_release_keyboard()
{
    menu_bind_capture_deinit();
    menu_line_drop();
}

// Needs the settings to exist, as the pointer is dereferenced without a test. Meant for one call
// per frame, because each call advances the repeat timer.
menu_action menu_input_frame_zeltopad(uint64_t input, uint64_t trigger_input)
{
    const settings_t &settings = *config_get_ptr();
    core_ctl(CORE_CTL_ZELTO_CTX_POLL_CB);
    // The trigger mask gives the first press, and the repeats give the later ones. A button
    // outside REPEATING_BUTTONS therefore acts once per press, however long it is held.
    const zelto_input_t pressed = trigger_input | repeated_buttons(input);
    // Added after the check above, so the frame of the press starts at 0. Counting elapsed frames
    // and not calls keeps the delay steady: at 2 frames a pass, the checks see 0, 2, 4 and so on,
    // and the seventh one repeats.
    if (input & REPEATING_BUTTONS)
        repeat.count += menu_animation_elapsed_frames();
    menu_input_frame_pointer();

    // Tested after the pointer and the timer have been served, so both keep running while a line
    // is typed.
    if (!menu_line.display)
        return menu_input_frame_build(settings, pressed);
    menu_display_ctl(MENU_DISPLAY_CTL_SET_FRAMEBUFFER_DIRTY_FLAG); // the text may have changed
    // A player without a keyboard has to get out of the line too.
    if (input_has(pressed, settings.menu_cancel_btn))
        input_keyboard_event(true, '\n', '\n', 0, ZELTO_DEVICE_KEYBOARD);
    // No action is passed on, or the buttons would move and open rows behind the line.
    return MENU_ACTION_NOOP;
}
