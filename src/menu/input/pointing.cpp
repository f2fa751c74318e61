/*
 * Turns the mouse and the touch pointer into taps, scrolling and steps back in the menu.
 * menu_input_frame_pointer stores the pointer's state in menu_pointing, and
 * menu_input_post_iterate compares it with what was kept from earlier calls, so that a press that
 * lasts many frames acts once. The mouse is not stored that way but read from the input driver
 * whenever a value is needed. A touch that leaves a small area around its start becomes a drag
 * with a speed; one that stays inside becomes a tap on release.
 */
#include "menu/input/pointing.h"

#include "gfx/video_context_driver.h"
#include "input/input_driver.h"
#include "input/input_overlay.h"
#include "menu/menu_animation.h"
#include "menu/menu_display.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"
#include "runtime/config/settings.h"

#include <cstdlib>
#include <optional>
#include <utility>

namespace {

constexpr unsigned POINTER_BACK_ID = 0x10002;
constexpr double DRAG_THRESHOLD_INCHES = 0.1;
// From inches in a microsecond to the unit in which the renderers scroll on.
constexpr double DRAG_SPEED_SCALE = 550'000'000;

// What to ask input_driver_state for one mouse value. The coordinates come from the screen device,
// the buttons and wheels from the plain mouse.
struct mouse_source {
    unsigned device;
    unsigned id;
};

// By menu_mouse_value.
constexpr mouse_source MOUSE_SOURCES[] = {
    {KESTA_DEVICE_MOUSE_SCREEN, ZELTO_DEVICE_ID_MOUSE_X},
    {KESTA_DEVICE_MOUSE_SCREEN, ZELTO_DEVICE_ID_MOUSE_Y},
    {ZELTO_DEVICE_MOUSE, ZELTO_DEVICE_ID_MOUSE_LEFT},
    {ZELTO_DEVICE_MOUSE, ZELTO_DEVICE_ID_MOUSE_RIGHT},
    {ZELTO_DEVICE_MOUSE, ZELTO_DEVICE_ID_MOUSE_WHEELUP},
    {ZELTO_DEVICE_MOUSE, ZELTO_DEVICE_ID_MOUSE_WHEELDOWN},
    {ZELTO_DEVICE_MOUSE, ZELTO_DEVICE_ID_MOUSE_HORIZ_WHEELUP},
    {ZELTO_DEVICE_MOUSE, ZELTO_DEVICE_ID_MOUSE_HORIZ_WHEELDOWN},
};

// One touch, from the press to the release.
struct touch_t {
    int16_t start_x, start_y;
    int16_t old_x, old_y;         // at the last step of the drag
    // accel0 is the older one. Both hold smoothed results, not raw speeds, so an early jolt fades
    // over several steps instead of ending after two.
    float accel0 = 0, accel1 = 0; // the two speeds before this one
};

// Holds a value from the first frame of a press until end_touch. follow_drag and end_touch read it
// without a test, so they may be called only while it is set.
std::optional<touch_t> touch;
// Where the mouse was at the last look; a difference counts as use of the mouse.
std::pair<int16_t, int16_t> mouse_place;
// These three hold the button states of the call before, for newly_down.
bool mouse_oldleft;
bool mouse_oldright;
bool pointer_oldback;

// An overlay takes the clicks and touches for its own buttons.
bool overlay_is_up()
{
    return config_get_ptr()->input.overlay_enable && input_overlay_is_alive();
}

bool newly_down(bool &was_down, bool down)
{
    // True only on the change from up to down: the states up, down, down, up give false, true,
    // false, false. The exchange stands on the left of && so that the new state is stored whatever
    // the result.
    return !std::exchange(was_down, down) && down;
}

// The entry and its callbacks are those of the selected row, while ptr is the row under the click,
// and the two can differ. The driver gets both and answers through retcode. entry is a local
// variable, so the event is good only for the duration of the call.
int tap(int x, int y, unsigned row_under_it, menu_action action)
{
    const size_t selection = menu_navigation_get_selection();
    menu_entry_t entry = menu_entry_get(selection, false);
    menu_ctx_pointer_t event = {.x = static_cast<unsigned>(x),
                                .y = static_cast<unsigned>(y),
                                .ptr = row_under_it,
                                .cbs = menu_entries_get_actiondata_at_offset(
                                    menu_entries_get_selection_buf_ptr(), selection),
                                .entry = &entry,
                                .action = action};
    menu_driver_ctl(KESTA_MENU_CTL_POINTER_TAP, &event);
    return event.retcode;
}

// A renderer that rests would neither show what a device does nor tell the row under it.
void wake_renderer()
{
    menu_display_ctl(MENU_DISPLAY_CTL_SET_FRAMEBUFFER_DIRTY_FLAG);
}

bool mouse_is_in_use()
{
    const std::pair place(menu_input_mouse_state(MENU_MOUSE_X_AXIS),
                          menu_input_mouse_state(MENU_MOUSE_Y_AXIS));
    // The exchange comes first in the chain, so the place is updated even while a button is held.
    // Further back it would be skipped then, and the movement would be reported later.
    return std::exchange(mouse_place, place) != place ||
           menu_input_mouse_state(MENU_MOUSE_LEFT_BUTTON) ||
           menu_input_mouse_state(MENU_MOUSE_WHEEL_UP) ||
           menu_input_mouse_state(MENU_MOUSE_WHEEL_DOWN);
}

// Only a left click can give a result other than 0. The click acts once for each press, whereas
// the wheel moves the selection by one row in each call that reports it.
int follow_mouse(menu_action action)
{
    if (mouse_is_in_use())
        wake_renderer();
    int result = 0;
    if (newly_down(mouse_oldleft, menu_input_mouse_state(MENU_MOUSE_LEFT_BUTTON)))
        result = tap(menu_input_mouse_state(MENU_MOUSE_X_AXIS),
                     menu_input_mouse_state(MENU_MOUSE_Y_AXIS), menu_pointing.mouse_ptr, action);
    if (newly_down(mouse_oldright, menu_input_mouse_state(MENU_MOUSE_RIGHT_BUTTON)))
        menu_entry_go_back();
    unsigned rows = 1;
    if (menu_input_mouse_state(MENU_MOUSE_WHEEL_DOWN))
        menu_navigation_ctl(MENU_NAVIGATION_CTL_INCREMENT, &rows);
    if (menu_input_mouse_state(MENU_MOUSE_WHEEL_UP))
        menu_navigation_ctl(MENU_NAVIGATION_CTL_DECREMENT, &rows);
    return result;
}

// Asks the video context first. If it cannot tell, or reports 0 or less, the value from the
// settings is used.
float display_dpi()
{
    float dpi = 0;
    gfx_ctx_metrics_t metrics = {.type = DISPLAY_METRIC_DPI, .value = &dpi};
    if (gfx_ctx_ctl(GFX_CTL_GET_METRICS, &metrics) && dpi > 0)
        return dpi;
    return static_cast<float>(config_get_ptr()->menu.dpi.override_value);
}

void follow_drag()
{
    auto &pointer = menu_pointing.pointer;
    const float dpi = display_dpi();
    // The threshold is a length on the screen, so it feels alike on coarse and fine displays. At
    // 160 dpi it is 16 pixels: a move of 16 is still a tap, one of 17 on either axis is a drag.
    const double threshold = DRAG_THRESHOLD_INCHES * dpi;
    if (std::abs(pointer.x - touch->start_x) <= threshold &&
        std::abs(pointer.y - touch->start_y) <= threshold)
        return;
    // Stays set until the release, even if the pointer comes back to where it started, so a drag
    // never ends as a tap.
    menu_pointing.dragging = true;
    // old_x and old_y start at the place of the press, so the first step covers the whole way from
    // there. At 160 dpi, a press at 100 that moves to 110 and then to 120 gives no step at first
    // and then a dx of 20.
    pointer.dx = static_cast<int16_t>(pointer.x - std::exchange(touch->old_x, pointer.x));
    pointer.dy = static_cast<int16_t>(pointer.y - std::exchange(touch->old_y, pointer.y));

    float frame_usec = 0;
    menu_animation_ctl(MENU_ANIMATION_CTL_DELTA_TIME, &frame_usec);
    // Keeps the division below from a zero frame time or a zero dpi. The step still counts; only
    // the speed stays as it was.
    if (frame_usec * dpi <= 0)
        return;
    // Dividing by the dpi makes the speed one of inches, not pixels. A dy of 8 in a frame of 16000
    // microseconds at 160 dpi gives 8 * 550000000 / 2560000, about 1719. The scale is a double, so
    // the product does not overflow an int.
    const auto speed = static_cast<float>(pointer.dy * DRAG_SPEED_SCALE / (frame_usec * dpi));
    // The mean of this speed and the two results before it. Starting from rest, two steps at a
    // speed of 1719 give 573 and then (0 + 573 + 1719) / 3 = 764.
    pointer.accel = (touch->accel0 + touch->accel1 + speed) / 3;
    touch->accel0 = std::exchange(touch->accel1, pointer.accel);
}

// Ends the touch and returns what the tap gave, or 0 after a drag. The tap goes to where the press
// began, since the pointer may have drifted within the threshold. accel is left alone, so its last
// value is there after the release.
int end_touch(menu_action action)
{
    const touch_t ended = *std::exchange(touch, std::nullopt);
    menu_pointing.pointer.dx = menu_pointing.pointer.dy = 0;
    if (std::exchange(menu_pointing.dragging, false))
        return 0;
    return tap(ended.start_x, ended.start_y, menu_pointing.pointer.ptr, action);
}

int follow_pointer(menu_action action)
{
    auto &pointer = menu_pointing.pointer;
    // touch is still set in the frame of the release, so that frame wakes the renderer too.
    if (pointer.pressed || touch)
        wake_renderer();
    int result = 0;
    // Three cases: a press that goes on, a press that begins and a press that has ended. With
    // neither a press nor a touch there is nothing to do.
    if (pointer.pressed && touch) {
        follow_drag();
    } else if (pointer.pressed) {
        touch = touch_t{pointer.x, pointer.y, pointer.x, pointer.y};
        // A new press stops the scrolling that an earlier drag left behind.
        pointer.accel = 0;
    } else if (touch) {
        result = end_touch(action);
    }
    if (newly_down(pointer_oldback, pointer.back))
        menu_entry_go_back();
    return result;
}

// From the pointer's range, which spans the picture, to the pixels of one side of the framebuffer.
int16_t to_framebuffer(int position, menu_display_ctl_state side)
{
    const int pixels = static_cast<int>(menu_display_get<unsigned>(side));
    // Adding INPUT_AXIS_MAX moves the start of the range to 0, so a position of -INPUT_AXIS_MAX
    // becomes pixel 0. The multiplication must come before the integer division, which would
    // otherwise round nearly every position down to 0.
    return static_cast<int16_t>((position + INPUT_AXIS_MAX) * pixels / 0xFFFF);
}

} // namespace

void menu_input_frame_pointer()
{
    const menu_settings &settings = config_get_ptr()->menu;
    if (!settings.mouse.enable && overlay_is_up())
        menu_pointing.mouse_ptr = 0;

    auto &pointer = menu_pointing.pointer;
    if (!settings.pointer.enable) {
        // Clears the row, the steps and the speed along with the press, so nothing old is left
        // when the pointer is enabled again.
        pointer = {};
        return;
    }
    // A menu that is a texture covers the viewport; the others cover the window.
    const unsigned device = menu_driver_ctl(KESTA_MENU_CTL_IS_SET_TEXTURE)
                                ? unsigned{ZELTO_DEVICE_POINTER}
                                : KESTA_DEVICE_POINTER_SCREEN;
    const auto read = [&](unsigned id) { return input_driver_state(nullptr, 0, device, 0, id); };
    pointer.pressed = read(ZELTO_DEVICE_ID_POINTER_PRESSED);
    pointer.back = read(POINTER_BACK_ID);
    pointer.x = to_framebuffer(read(ZELTO_DEVICE_ID_POINTER_X), MENU_DISPLAY_CTL_WIDTH);
    pointer.y = to_framebuffer(read(ZELTO_DEVICE_ID_POINTER_Y), MENU_DISPLAY_CTL_HEIGHT);
}

// Returns the result of a tap, or 0 if there was none. It works on the state that
// menu_input_frame_pointer has stored, so that must run first in a frame.
int menu_input_post_iterate(menu_action action)
{
    if (overlay_is_up()) {
        // Both buttons are noted as up. One that is still held when the overlay goes away
        // therefore counts as newly pressed.
        mouse_oldleft = mouse_oldright = false;
        return 0;
    }
    const menu_settings &settings = config_get_ptr()->menu;
    const int result = settings.mouse.enable ? follow_mouse(action) : 0;
    // Joins the results bit by bit: 0 and -1 give -1. The mouse has been followed by then, so a
    // result from it does not keep the pointer from being followed.
    return result | (settings.pointer.enable ? follow_pointer(action) : 0);
}

int16_t menu_input_pointer_state(menu_pointer_value value)
{
    const auto &pointer = menu_pointing.pointer;
    // The order must match menu_pointer_value, whose value is used as the index without a check.
    // pressed comes out as 0 or 1.
    const int16_t values[] = {pointer.x, pointer.y, pointer.dx, pointer.dy, pointer.pressed};
    return values[value];
}

int16_t menu_input_mouse_state(menu_mouse_value value)
{
    const auto &[device, id] = MOUSE_SOURCES[value];
    return input_driver_state(nullptr, 0, device, 0, id);
}
