// A mouse as the three devices that a core can take it for: mouse, light gun and pointer.
#pragma once

#include <cstdint>

// What happened since the previous poll.
struct mouse_motion {
    int16_t x = 0, y = 0;
    bool wheel_up = false, wheel_down = false;
    bool horizontal_wheel_up = false, horizontal_wheel_down = false;
};

struct mouse_state {
    mouse_motion motion;
    int window_x = 0, window_y = 0; // where the pointer is, in pixels
    bool left = false, right = false, middle = false;
};

// 0 for any other device.
int16_t mouse_state_query(const mouse_state &mouse, unsigned device, unsigned index, unsigned id);
