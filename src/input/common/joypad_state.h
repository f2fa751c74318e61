// The buttons, axes and hats of a pad whose driver keeps them itself, and the answers that follow.
#pragma once

#include "input/input_joypad.h"

#include <algorithm>
#include <array>
#include <string>

// Where a hat points: negative is left or up.
struct hat_position {
    int8_t x = 0, y = 0;

    bool points(uint16_t direction) const
    {
        return (direction == JOYKEY_HAT_UP && y < 0) || (direction == JOYKEY_HAT_DOWN && y > 0) ||
               (direction == JOYKEY_HAT_LEFT && x < 0) || (direction == JOYKEY_HAT_RIGHT && x > 0);
    }
};

// The part of an axis's value that lies in the half named by `joyaxis`.
inline int16_t joypad_half_axis(int16_t value, uint32_t joyaxis)
{
    return joyaxis_is_negative(joyaxis) ? std::clamp<int16_t>(value, -INPUT_AXIS_MAX, 0)
                                        : std::max<int16_t>(value, 0);
}

// All zero for an empty slot.
struct joypad_state {
    static constexpr unsigned BUTTONS = 32;
    static constexpr unsigned AXES = 32;

    std::string name;
    uint32_t buttons = 0;
    std::array<int16_t, AXES> axes = {};
    std::array<hat_position, 4> hats = {};

    void set_button(unsigned number, bool pressed)
    {
        if (number < BUTTONS)
            buttons = (buttons & ~(1u << number)) | uint32_t{pressed} << number;
    }

    bool button(uint16_t joykey) const
    {
        if (joykey < BUTTONS)
            return buttons >> joykey & 1;
        const unsigned hat = joykey_hat_number(joykey);
        return hat < hats.size() && hats[hat].points(joykey_hat_direction(joykey));
    }

    int16_t axis(uint32_t joyaxis) const
    {
        const unsigned number = joyaxis_number(joyaxis);
        return number < AXES ? joypad_half_axis(axes[number], joyaxis) : 0;
    }
};

// Adds the queries to a driver's own operations. Each of the `slots` has a descriptor `fd`, which
// is open while a pad is there, and a joypad_state `state`.
template <const auto &slots>
constexpr input_device_driver_t joypad_with_queries(input_device_driver_t own)
{
    own.query_pad = [](unsigned pad) { return pad < slots.size() && slots[pad].fd; };
    own.button = [](unsigned pad, uint16_t joykey) {
        return pad < slots.size() && slots[pad].state.button(joykey);
    };
    own.get_buttons = [](unsigned pad) -> uint64_t {
        return pad < slots.size() ? slots[pad].state.buttons : 0;
    };
    own.axis = [](unsigned pad, uint32_t joyaxis) -> int16_t {
        return pad < slots.size() ? slots[pad].state.axis(joyaxis) : 0;
    };
    own.name = [](unsigned pad) {
        const bool named = pad < slots.size() && !slots[pad].state.name.empty();
        return named ? slots[pad].state.name.c_str() : nullptr;
    };
    return own;
}
