// What touches on an overlay press. Pure geometry: it knows neither the drivers nor the settings.
#pragma once

#include "input/overlay.h"

#include <array>
#include <bitset>

struct input_overlay_state_t {
    zelto_input_t buttons = 0;
    std::array<int16_t, 4> analog = {}; // left X, left Y, right X, right Y
    std::bitset<ZELTOK_LAST> keys;
};

// The outcome of one touch, given in the core API's pointer range. Marks the areas that it hits,
// and stores the target of an "overlay_next" button in `next_index`.
input_overlay_state_t overlay_hit_test(overlay &active, int16_t pointer_x, int16_t pointer_y,
                                       unsigned &next_index);

// Adds one touch to those of the same poll.
void overlay_merge_touch(input_overlay_state_t &state, const input_overlay_state_t &touch);

// Lets buttons that are bound to a stick's directions deflect it, unless the stick is touched.
void overlay_buttons_to_sticks(input_overlay_state_t &state);

// Lets a stick (0 left, 1 right) press the D-pad from `threshold` of its full deflection on.
void overlay_stick_to_dpad(input_overlay_state_t &state, unsigned stick, float threshold);
