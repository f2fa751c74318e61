// The menu's input: buttons become actions, with auto-repeat; the mouse and the pointer become
// moves and taps; a bind is captured; a line of text is typed. The parts are in input/.
#pragma once

#include "input/input_keyboard.h"
#include "menu/menu_action.h"

#include <cstdint>
#include <string>
#include <string_view>

// In screen pixels, inclusive.
struct menu_input_ctx_hitbox_t {
    int32_t x1 = 0;
    int32_t x2 = 0;
    int32_t y1 = 0;
    int32_t y2 = 0;
};

// The row types of the first and the last bind of a capture.
struct menu_input_ctx_bind_limits_t {
    unsigned min = 0;
    unsigned max = 0;
};

struct menu_input_ctx_line_t {
    std::string_view label = {};         // the prompt
    std::string_view label_setting = {}; // the setting or row that the text is for
    unsigned type = 0;                   // of the row that asks
    size_t idx = 0;
    input_keyboard_line_complete_t cb = nullptr; // one of the callbacks below
};

// Beside each request: its argument, where it has one. A missing argument gives false.
enum menu_input_ctl_state {
    MENU_INPUT_CTL_NONE,
    MENU_INPUT_CTL_MOUSE_PTR,           // unsigned *: the row under the mouse
    MENU_INPUT_CTL_POINTER_PTR,         // unsigned *: the row under the pointer
    MENU_INPUT_CTL_POINTER_ACCEL_READ,  // float *, out: the vertical speed of a drag
    MENU_INPUT_CTL_POINTER_ACCEL_WRITE, // float *
    MENU_INPUT_CTL_IS_POINTER_DRAGGED,
    MENU_INPUT_CTL_SET_POINTER_DRAGGED,
    MENU_INPUT_CTL_UNSET_POINTER_DRAGGED,
    MENU_INPUT_CTL_KEYBOARD_DISPLAY,     // bool *, out: whether a line is being typed
    MENU_INPUT_CTL_SET_KEYBOARD_DISPLAY, // bool *
    MENU_INPUT_CTL_KEYBOARD_BUFF_PTR,    // const char **, out: the text; null while there is none
    MENU_INPUT_CTL_KEYBOARD_LABEL,       // const char **, out: the prompt
    MENU_INPUT_CTL_SET_KEYBOARD_LABEL,   // const char **
    MENU_INPUT_CTL_UNSET_KEYBOARD_LABEL,
    MENU_INPUT_CTL_KEYBOARD_LABEL_SETTING,     // const char **, out
    MENU_INPUT_CTL_SET_KEYBOARD_LABEL_SETTING, // const char **
    MENU_INPUT_CTL_UNSET_KEYBOARD_LABEL_SETTING,
    MENU_INPUT_CTL_SEARCH_START,
    MENU_INPUT_CTL_DEINIT,
    MENU_INPUT_CTL_CHECK_INSIDE_HITBOX, // menu_input_ctx_hitbox_t *: whether the mouse is in it
    MENU_INPUT_CTL_BIND_NONE,
    MENU_INPUT_CTL_BIND_SINGLE,  // kesta_setting_t *: starts to capture its bind
    MENU_INPUT_CTL_BIND_ALL,     // kesta_setting_t *: the same for its user's whole pad
    MENU_INPUT_CTL_BIND_ITERATE, // std::string *, out: the prompt; true when the capture is over
    MENU_INPUT_CTL_BIND_SET_MIN_MAX, // menu_input_ctx_bind_limits_t *
    MENU_INPUT_CTL_START_LINE,       // menu_input_ctx_line_t *
};

bool menu_input_ctl(menu_input_ctl_state state, void *data = nullptr);

// Gives up a capture or a typed line, so that the keys reach the hotkeys and the game again.
void menu_input_release_keyboard();

// The action of this pass, from the masks of the held and of the newly pressed binds.
menu_action menu_input_frame_zeltopad(uint64_t input, uint64_t trigger_input);

// Acts on the mouse and the pointer, after the screen has had this frame's action. The result
// counts as that of a row's callback.
int menu_input_post_iterate(menu_action action);

// Positions are in the menu's framebuffer.
enum menu_pointer_value {
    MENU_POINTER_X_AXIS,
    MENU_POINTER_Y_AXIS,
    MENU_POINTER_DELTA_X_AXIS,
    MENU_POINTER_DELTA_Y_AXIS,
    MENU_POINTER_PRESSED,
};

// Positions are on the screen.
enum menu_mouse_value {
    MENU_MOUSE_X_AXIS,
    MENU_MOUSE_Y_AXIS,
    MENU_MOUSE_LEFT_BUTTON,
    MENU_MOUSE_RIGHT_BUTTON,
    MENU_MOUSE_WHEEL_UP,
    MENU_MOUSE_WHEEL_DOWN,
    MENU_MOUSE_HORIZ_WHEEL_UP,
    MENU_MOUSE_HORIZ_WHEEL_DOWN,
};

int16_t menu_input_pointer_state(menu_pointer_value value);
int16_t menu_input_mouse_state(menu_mouse_value value);

// What a finished line is for. Each ends the line, and an empty one changes nothing.
void menu_input_st_uint_cb(void *userdata, const char *text);
void menu_input_st_hex_cb(void *userdata, const char *text);
// A text setting, or the name under which the cheats or the shader preset are saved.
void menu_input_st_string_cb(void *userdata, const char *text);
void menu_input_st_cheat_cb(void *userdata, const char *text);
