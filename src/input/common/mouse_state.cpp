#include "input/common/mouse_state.h"

#include "input/input_driver.h"

namespace {

int16_t query_mouse(const mouse_state &mouse, unsigned id)
{
    switch (id) {
    case ZELTO_DEVICE_ID_MOUSE_X:
        return mouse.motion.x;
    case ZELTO_DEVICE_ID_MOUSE_Y:
        return mouse.motion.y;
    case ZELTO_DEVICE_ID_MOUSE_LEFT:
        return mouse.left;
    case ZELTO_DEVICE_ID_MOUSE_RIGHT:
        return mouse.right;
    case ZELTO_DEVICE_ID_MOUSE_MIDDLE:
        return mouse.middle;
    case ZELTO_DEVICE_ID_MOUSE_WHEELUP:
        return mouse.motion.wheel_up;
    case ZELTO_DEVICE_ID_MOUSE_WHEELDOWN:
        return mouse.motion.wheel_down;
    case ZELTO_DEVICE_ID_MOUSE_HORIZ_WHEELUP:
        return mouse.motion.horizontal_wheel_up;
    case ZELTO_DEVICE_ID_MOUSE_HORIZ_WHEELDOWN:
        return mouse.motion.horizontal_wheel_down;
    default:
        return 0;
    }
}

int16_t query_lightgun(const mouse_state &mouse, unsigned id)
{
    switch (id) {
    case ZELTO_DEVICE_ID_LIGHTGUN_X:
        return mouse.motion.x;
    case ZELTO_DEVICE_ID_LIGHTGUN_Y:
        return mouse.motion.y;
    case ZELTO_DEVICE_ID_LIGHTGUN_TRIGGER:
        return mouse.left;
    case ZELTO_DEVICE_ID_LIGHTGUN_CURSOR:
        return mouse.middle;
    case ZELTO_DEVICE_ID_LIGHTGUN_TURBO:
        return mouse.right;
    case ZELTO_DEVICE_ID_LIGHTGUN_PAUSE:
        return mouse.middle && mouse.left;
    case ZELTO_DEVICE_ID_LIGHTGUN_START:
        return mouse.middle && mouse.right;
    default:
        return 0;
    }
}

int16_t query_pointer(const mouse_state &mouse, bool whole_window, unsigned id)
{
    input_pointer_position position;
    if (!input_translate_coord_viewport(mouse.window_x, mouse.window_y, position))
        return 0;
    const int16_t x = whole_window ? position.screen_x : position.x;
    const int16_t y = whole_window ? position.screen_y : position.y;
    if (x == input_pointer_position::OUTSIDE || y == input_pointer_position::OUTSIDE)
        return 0;

    switch (id) {
    case ZELTO_DEVICE_ID_POINTER_X:
        return x;
    case ZELTO_DEVICE_ID_POINTER_Y:
        return y;
    case ZELTO_DEVICE_ID_POINTER_PRESSED:
        return mouse.left;
    default:
        return 0;
    }
}

} // namespace

int16_t mouse_state_query(const mouse_state &mouse, unsigned device, unsigned index, unsigned id)
{
    switch (device) {
    case ZELTO_DEVICE_MOUSE:
        return query_mouse(mouse, id);
    case ZELTO_DEVICE_LIGHTGUN:
        return query_lightgun(mouse, id);
    case ZELTO_DEVICE_POINTER:
    case KESTA_DEVICE_POINTER_SCREEN:
        // A mouse is a single finger.
        return index == 0 ? query_pointer(mouse, device == KESTA_DEVICE_POINTER_SCREEN, id) : 0;
    default:
        return 0;
    }
}
