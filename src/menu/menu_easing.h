// The curves along which the menu's tweens move.
#pragma once

enum menu_animation_easing_type : unsigned {
    EASING_LINEAR,
    EASING_IN_QUAD,
    EASING_OUT_QUAD,
    EASING_IN_OUT_QUAD,
    EASING_OUT_IN_QUAD,
    EASING_IN_CUBIC,
    EASING_OUT_CUBIC,
    EASING_IN_OUT_CUBIC,
    EASING_OUT_IN_CUBIC,
    EASING_IN_QUART,
    EASING_OUT_QUART,
    EASING_IN_OUT_QUART,
    EASING_OUT_IN_QUART,
    EASING_IN_QUINT,
    EASING_OUT_QUINT,
    EASING_IN_OUT_QUINT,
    EASING_OUT_IN_QUINT,
    EASING_IN_SINE,
    EASING_OUT_SINE,
    EASING_IN_OUT_SINE,
    EASING_OUT_IN_SINE,
    EASING_IN_EXPO,
    EASING_OUT_EXPO,
    EASING_IN_OUT_EXPO,
    EASING_OUT_IN_EXPO,
    EASING_IN_CIRC,
    EASING_OUT_CIRC,
    EASING_IN_OUT_CIRC,
    EASING_OUT_IN_CIRC,
    EASING_IN_BOUNCE,
    EASING_OUT_BOUNCE,
    EASING_IN_OUT_BOUNCE,
    EASING_OUT_IN_BOUNCE,
    EASING_LAST,
};

// The value after the time `t`, on the way from `b` to `b + c` that takes the time `d`.
using easing_cb = float (*)(float t, float b, float c, float d);

// Null for an unknown type.
easing_cb menu_easing_function(menu_animation_easing_type type);
