// Binds: what connects a button of the virtual pad, or a hotkey, to a keyboard key, a joypad button
// and half a joypad axis. The settings record holds the tables; input_config.h reads and writes
// their text form.
#pragma once

#include "api/ruzidaze.h"

#include <array>
#include <cstdint>
#include <string>

constexpr unsigned INPUT_MAX_USERS = 16;
constexpr unsigned INPUT_MAX_PADS = 16;

// Bind ids. Those below 16 are the core API's ZELTO_DEVICE_ID_JOYPAD_ buttons.
enum : unsigned {
    KESTA_JOYPAD_BUTTON_COUNT = 16,

    KESTA_ANALOG_LEFT_X_PLUS = KESTA_JOYPAD_BUTTON_COUNT,
    KESTA_ANALOG_LEFT_X_MINUS,
    KESTA_ANALOG_LEFT_Y_PLUS,
    KESTA_ANALOG_LEFT_Y_MINUS,
    KESTA_ANALOG_RIGHT_X_PLUS,
    KESTA_ANALOG_RIGHT_X_MINUS,
    KESTA_ANALOG_RIGHT_Y_PLUS,
    KESTA_ANALOG_RIGHT_Y_MINUS,
    KESTA_TURBO_ENABLE,

    // Every user has the binds above. The hotkeys below belong to the first user alone.
    KESTA_CUSTOM_BIND_LIST_END,

    KESTA_FAST_FORWARD_KEY = KESTA_CUSTOM_BIND_LIST_END,
    KESTA_FAST_FORWARD_HOLD_KEY,
    KESTA_LOAD_STATE_KEY,
    KESTA_SAVE_STATE_KEY,
    KESTA_FULLSCREEN_TOGGLE_KEY,
    KESTA_QUIT_KEY,
    KESTA_STATE_SLOT_PLUS,
    KESTA_STATE_SLOT_MINUS,
    KESTA_REWIND,
    KESTA_MOVIE_RECORD_TOGGLE,
    KESTA_PAUSE_TOGGLE,
    KESTA_FRAMEADVANCE,
    KESTA_RESET,
    KESTA_SHADER_NEXT,
    KESTA_SHADER_PREV,
    KESTA_CHEAT_INDEX_PLUS,
    KESTA_CHEAT_INDEX_MINUS,
    KESTA_CHEAT_TOGGLE,
    KESTA_SCREENSHOT,
    KESTA_MUTE,
    KESTA_OSK,
    KESTA_NETPLAY_FLIP,
    KESTA_SLOWMOTION,
    KESTA_ENABLE_HOTKEY,
    KESTA_VOLUME_UP,
    KESTA_VOLUME_DOWN,
    KESTA_OVERLAY_NEXT,
    KESTA_DISK_EJECT_TOGGLE,
    KESTA_DISK_NEXT,
    KESTA_DISK_PREV,
    KESTA_GRAB_MOUSE_TOGGLE,
    KESTA_MENU_TOGGLE,

    KESTA_BIND_LIST_END,
    KESTA_BIND_LIST_END_NULL,
};

// A set of binds: bit n stands for bind id n.
using zelto_input_t = uint64_t;

constexpr zelto_input_t input_bit(unsigned id)
{
    return zelto_input_t{1} << id;
}

// False for an id beyond the mask.
constexpr bool input_has(zelto_input_t set, unsigned id)
{
    return id < 64 && (set >> id & 1) != 0;
}

// Which stick, if any, also drives a user's D-pad.
enum : unsigned {
    ANALOG_DPAD_NONE,
    ANALOG_DPAD_LSTICK,
    ANALOG_DPAD_RSTICK,
    ANALOG_DPAD_LAST,
};

// A "joykey" is a button number, or one direction bit together with a hat number.
constexpr uint16_t JOYKEY_NONE = 0xFFFF;
constexpr uint16_t JOYKEY_HAT_UP = 0x8000;
constexpr uint16_t JOYKEY_HAT_DOWN = 0x4000;
constexpr uint16_t JOYKEY_HAT_LEFT = 0x2000;
constexpr uint16_t JOYKEY_HAT_RIGHT = 0x1000;
constexpr uint16_t JOYKEY_HAT_DIRECTION_MASK = 0xF000;
constexpr uint16_t JOYKEY_HAT_NUMBER_MASK = 0x0FFF;

constexpr uint16_t joykey_for_hat(unsigned hat, uint16_t direction)
{
    return direction | (hat & JOYKEY_HAT_NUMBER_MASK);
}

// Zero for a plain button.
constexpr uint16_t joykey_hat_direction(uint64_t joykey)
{
    return joykey & JOYKEY_HAT_DIRECTION_MASK;
}

constexpr unsigned joykey_hat_number(uint64_t joykey)
{
    return joykey & JOYKEY_HAT_NUMBER_MASK;
}

// A "joyaxis" is one half of an axis. The axis number stands in the upper 16 bits for the negative
// half and in the lower 16 bits for the positive half; the other bits are all set.
constexpr uint32_t JOYAXIS_NONE = 0xFFFFFFFF;

constexpr uint32_t joyaxis_positive(unsigned axis)
{
    return axis | 0xFFFF0000;
}

constexpr uint32_t joyaxis_negative(unsigned axis)
{
    return axis << 16 | 0xFFFF;
}

constexpr bool joyaxis_is_negative(uint32_t joyaxis)
{
    return joyaxis >> 16 != 0xFFFF;
}

constexpr unsigned joyaxis_number(uint32_t joyaxis)
{
    return joyaxis_is_negative(joyaxis) ? joyaxis >> 16 : joyaxis & 0xFFFF;
}

// Full deflection of a stick, either way.
constexpr int16_t INPUT_AXIS_MAX = 32767;

struct zelto_keybind {
    bool valid = false; // the user has this bind at all
    unsigned id = 0;
    const char *desc = nullptr;
    zelto_key key = ZELTOK_UNKNOWN;
    uint64_t joykey = JOYKEY_NONE;
    uint32_t joyaxis = JOYAXIS_NONE;
    uint32_t orig_joyaxis = JOYAXIS_NONE; // joyaxis, kept while a stick stands in for the D-pad
    std::string joykey_label;
    std::string joyaxis_label;
};

// The binds of one user (or those that a profile gave one pad), by bind id; and those of everybody.
using input_bind_table = std::array<zelto_keybind, KESTA_BIND_LIST_END>;
using input_bind_tables = std::array<input_bind_table, INPUT_MAX_USERS>;

// The default binds of the first user, and of every other user: no keys, and invalid hotkeys.
extern const input_bind_table zelto_keybinds_1;
extern const input_bind_table zelto_keybinds_rest;
