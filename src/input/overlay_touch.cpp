/*
 * A poll tests each finger on its own with overlay_hit_test and joins the outcomes with
 * overlay_merge_touch. The two conversions between buttons and sticks then work on the joined
 * state. Between polls, the areas themselves carry the marks that decide their size in the next
 * test.
 */
#include "input/overlay_touch.h"

#include <algorithm>
#include <cmath>

namespace {

// Unlike std::clamp this copes with whatever a file gives as a range. NaN becomes 0.
float limit(float value, float bound)
{
    // With a bound of -0.5 any number gives -0.5, where std::clamp would be undefined.
    return std::isnan(value) ? 0 : std::min(std::max(value, -bound), bound);
}

float to_unit_range(int16_t pointer)
{
    // The sum is an int and cannot overflow; -INPUT_AXIS_MAX becomes 0.
    return (pointer + INPUT_AXIS_MAX) / 65535.0f;
}

bool contains(const overlay_desc &desc, float dx, float dy)
{
    // An area pressed in the previous poll is larger, so a finger near its edge does not flicker.
    // With a range of 0.1 and a growth of 1.5, a finger at 0.12 keeps the area pressed but cannot
    // start a press.
    const float growth = desc.enlarged ? desc.range_mod : 1;
    const float range_x = desc.range_x * growth;
    const float range_y = desc.range_y * growth;
    // Also keeps zero divisors from the ellipse test below and from press.
    if (range_x == 0 || range_y == 0 || desc.analog_saturate_pct == 0)
        return false;
    if (desc.hitbox == OVERLAY_HITBOX_RECT)
        return std::abs(dx) <= range_x && std::abs(dy) <= range_y;
    const float u = dx / range_x;
    const float v = dy / range_y;
    return u * u + v * v <= 1;
}

void press(const overlay_desc &desc, float dx, float dy, input_overlay_state_t &touch)
{
    // With a saturation of 0.5, a finger at a quarter of the range gives half deflection, and from
    // half the range on it is full. The limit also keeps the result within int16_t when the finger
    // is in the grown part of the area.
    const auto deflection = [&](float part_of_range) {
        const float part = limit(part_of_range / desc.analog_saturate_pct, 1);
        return static_cast<int16_t>(part * INPUT_AXIS_MAX);
    };
    if (desc.type == OVERLAY_TYPE_BUTTONS) {
        touch.buttons |= desc.key_mask;
    } else if (desc.type == OVERLAY_TYPE_KEYBOARD) {
        touch.keys[desc.key] = true;
    } else {
        const unsigned x_axis = desc.type == OVERLAY_TYPE_ANALOG_LEFT ? 0 : 2;
        touch.analog[x_axis] = deflection(dx / desc.range_x);
        touch.analog[x_axis + 1] = deflection(dy / desc.range_y);
    }
}

} // namespace

input_overlay_state_t overlay_hit_test(overlay &active, int16_t pointer_x, int16_t pointer_y,
                                       unsigned &next_index)
{
    input_overlay_state_t touch;
    if (active.scaled.w == 0 || active.scaled.h == 0)
        return touch;
    const float x = (to_unit_range(pointer_x) - active.scaled.x) / active.scaled.w;
    const float y = (to_unit_range(pointer_y) - active.scaled.y) / active.scaled.h;

    // Does not stop at the first hit, so overlapping areas are all pressed.
    for (overlay_desc &desc : active.descs) {
        const float dx = x - desc.x;
        const float dy = y - desc.y;
        if (!contains(desc, dx, dy))
            continue;
        press(desc, dx, dy, touch);
        desc.updated = true;
        // Lets a movable image's centre go no further than the normal edge of its area.
        desc.delta_x = limit(dx, desc.range_x);
        desc.delta_y = limit(dy, desc.range_y);
        if (input_has(desc.key_mask, KESTA_OVERLAY_NEXT))
            next_index = desc.next_index;
    }
    return touch;
}

void overlay_merge_touch(input_overlay_state_t &state, const input_overlay_state_t &touch)
{
    state.buttons |= touch.buttons;
    state.keys |= touch.keys;
    for (unsigned axis = 0; axis < state.analog.size(); axis++) {
        // An axis at 0 must not erase the deflection that another finger gave.
        if (touch.analog[axis] != 0)
            state.analog[axis] = touch.analog[axis];
    }
}

void overlay_buttons_to_sticks(input_overlay_state_t &state)
{
    for (unsigned axis = 0; axis < state.analog.size(); axis++) {
        // Relies on the constants running in the order of the axes, two apart for each sign.
        // Opposite buttons cancel out to 0.
        const bool plus = input_has(state.buttons, KESTA_ANALOG_LEFT_X_PLUS + 2 * axis);
        const bool minus = input_has(state.buttons, KESTA_ANALOG_LEFT_X_MINUS + 2 * axis);
        if (state.analog[axis] == 0)
            state.analog[axis] = (plus - minus) * INPUT_AXIS_MAX;
    }
}

void overlay_stick_to_dpad(input_overlay_state_t &state, unsigned stick, float threshold)
{
    // A `threshold` above 0 is needed, as at 0 a resting stick would press both directions.
    const auto press_along = [&](unsigned axis, unsigned minus, unsigned plus) {
        const float deflection = state.analog[axis] / static_cast<float>(INPUT_AXIS_MAX);
        if (deflection <= -threshold)
            state.buttons |= input_bit(minus);
        if (deflection >= threshold)
            state.buttons |= input_bit(plus);
    };
    press_along(2 * stick, ZELTO_DEVICE_ID_JOYPAD_LEFT, ZELTO_DEVICE_ID_JOYPAD_RIGHT);
    press_along(2 * stick + 1, ZELTO_DEVICE_ID_JOYPAD_UP, ZELTO_DEVICE_ID_JOYPAD_DOWN);
}
