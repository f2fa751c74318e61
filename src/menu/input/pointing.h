// The mouse and the touch pointer: clicks, the wheel, taps, drags and the back button. Which row
// lies under them is for the renderer to say, and so is what a tap means.
#pragma once

#include <cstdint>

struct menu_pointing_t {
    unsigned mouse_ptr = 0; // the row under the mouse
    bool dragging = false;

    struct {
        int16_t x = 0, y = 0;   // in the menu's framebuffer
        int16_t dx = 0, dy = 0; // of the last step of a drag
        float accel = 0;        // its vertical speed, smoothed
        bool pressed = false;
        bool back = false;
        unsigned ptr = 0; // the row under it
    } pointer;
};

inline menu_pointing_t menu_pointing;

// Reads where the pointer is in this frame.
void menu_input_frame_pointer();
