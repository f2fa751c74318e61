/*
 * A background load ends in input_overlay_loaded, which fills `installed`. From then on a poll
 * reads the fingers into `overlay_state`, updates the picture and reports key changes, and the
 * query functions answer from that stored state until the next poll. The helpers in the unnamed
 * namespace dereference `installed` without a test, so the public functions check it before they
 * call them.
 */
#include "input/input_overlay.h"

#include "gfx/video_driver.h"
#include "input/input_driver.h"
#include "input/input_joypad.h"
#include "input/input_keyboard.h"
#include "input/overlay_touch.h"
#include "menu/menu_driver.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "tasks/task_overlay.h"

#include <utility>

namespace {

constexpr unsigned MAX_TOUCHES = 16;

// The set on show, with the video driver's operations and the context pointer that they take. It
// is replaced or dropped as a whole, so references from active() end with it.
struct input_overlay_t {
    const video_overlay_interface_t *iface;
    void *iface_data;
    std::vector<overlay> overlays; // never empty
    bool enable;                   // shown, and reacts to touches
    // Both are positions in `overlays`. A touch on a "next" button overwrites `next_index`, and
    // activate sets it back to the following overlay.
    unsigned index = 0;
    unsigned next_index = 0;
    // After a switch, the finger that caused it must not press what now lies beneath it.
    bool blocked = false;

    overlay &active() { return overlays[index]; }
};

std::optional<input_overlay_t> installed;
// The outcome of the latest poll, kept for the queries and for finding key changes in the next
// one.
input_overlay_state_t overlay_state;
// Tells the load that is wanted from earlier ones, which may finish after it.
uintptr_t wanted_load = 0;

// ---- The picture

template <typename Operation, typename... Args>
void call_video(Operation video_overlay_interface_t::*operation, Args... args)
{
    // An operation that the driver leaves null is skipped.
    if (installed->iface->*operation)
        (installed->iface->*operation)(installed->iface_data, args...);
}

void place_image(unsigned image, const overlay_rect &rect)
{
    call_video(&video_overlay_interface_t::vertex_geom, image, rect.x, rect.y, rect.w, rect.h);
}

// `dx` and `dy` move the image away from its area's centre.
void place_desc(const overlay_desc &desc, float dx = 0, float dy = 0)
{
    if (!desc.image_index)
        return;
    // Turns a centre and half sizes within the overlay into a corner and full sizes on the screen.
    // With a centre of 0.5, a range of 0.1 and a frame at 0.25 that is 0.5 wide, the left edge is
    // 0.25 + 0.4 * 0.5 = 0.45 and the width 0.1.
    const overlay_rect &frame = installed->active().scaled;
    place_image(*desc.image_index, {.x = frame.x + (desc.x + dx - desc.range_x) * frame.w,
                                    .y = frame.y + (desc.y + dy - desc.range_y) * frame.h,
                                    .w = 2 * desc.range_x * frame.w,
                                    .h = 2 * desc.range_y * frame.h});
}

void input_overlay_set_vertex_geom()
{
    const overlay &active = installed->active();
    if (active.has_image)
        place_image(0, active.scaled);
    for (const overlay_desc &desc : active.descs)
        place_desc(desc);
}

void activate(unsigned index, float opacity)
{
    // Comes first, since active() and the calls below go by it. The following overlay wraps round:
    // after index 2 of three comes 0.
    installed->index = index;
    installed->next_index = (index + 1) % installed->overlays.size();

    const overlay &active = installed->active();
    // The images must be loaded before their opacity and place are set, as both address them by
    // their position in this list.
    call_video(&video_overlay_interface_t::load, active.load_images.data(),
               static_cast<unsigned>(active.load_images.size()));
    input_overlay_set_alpha_mod(opacity);
    input_overlay_set_vertex_geom();
    call_video(&video_overlay_interface_t::full_screen, active.full_screen);
}

// Shows which areas this poll has touched, and readies them for the next.
void show_touches(float opacity)
{
    // Gives all images their plain opacity again, so that an area released since the last poll
    // loses its pressed look; the loop then changes only the touched ones.
    input_overlay_set_alpha_mod(opacity);
    for (overlay_desc &desc : installed->active().descs) {
        if (desc.updated && desc.image_index)
            call_video(&video_overlay_interface_t::set_alpha, *desc.image_index,
                       desc.alpha_mod * opacity);
        // Placed in each poll, touched or not: without a touch the offset is 0, which brings the
        // image back to the centre.
        if (desc.movable)
            place_desc(desc, desc.delta_x, desc.delta_y);
        desc.delta_x = desc.delta_y = 0;
        // Hands this poll's mark on to the next, where the hit test lets a pressed area grow.
        desc.enlarged = std::exchange(desc.updated, false);
    }
}

// ---- Installing

void input_overlay_loaded(void *task_data, void *load, const char *error)
{
    // `load` is the number that input_overlay_init passed along. If init runs twice in a row, the
    // loads carry 1 and 2, and the first is dropped here because 2 is wanted by then.
    if (error || reinterpret_cast<uintptr_t>(load) != wanted_load)
        return;

    // The settings are read now and not when the load began, so overlays that were turned off in
    // between stay away.
    const settings_t &settings = *config_get_ptr();
    const bool is_keyboard = input_driver_ctl(KESTA_INPUT_CTL_IS_OSK_ENABLED);
    const bool hidden = settings.input.overlay_hide_in_menu && !is_keyboard &&
                        menu_driver_ctl(KESTA_MENU_CTL_IS_ALIVE);
    if (hidden || !settings.input.overlay_enable)
        return;

    const video_overlay_interface_t *iface = nullptr;
    if (!video_driver_overlay_interface(&iface) || !iface) {
        KESTA_ERR("Overlay interface is not present in video driver.\n");
        return;
    }

    installed = input_overlay_t{
        .iface = iface,
        .iface_data = video_driver_get_ptr(true),
        .overlays = std::move(static_cast<overlay_task_data_t *>(task_data)->overlays),
        .enable = !is_keyboard || settings.osk.enable,
    };
    activate(0, settings.input.overlay_opacity);
    call_video(&video_overlay_interface_t::enable, installed->enable);
    // Must follow the installation, as it works on the installed set. It also places the images
    // again, now by the scaled frame.
    input_overlay_set_scale_factor(settings.input.overlay_scale);
}

// ---- Touches

input_overlay_state_t read_touches()
{
    overlay &active = installed->active();
    const unsigned device =
        active.full_screen ? KESTA_DEVICE_POINTER_SCREEN : unsigned{ZELTO_DEVICE_POINTER};
    const auto pointer = [device](unsigned finger, unsigned id) {
        return input_driver_state(nullptr, 0, device, finger, id);
    };

    input_overlay_state_t state;
    unsigned finger = 0;
    // Stops at the first finger that is not pressed, so pressed fingers have to be numbered from 0
    // without gaps.
    for (; finger < MAX_TOUCHES && pointer(finger, ZELTO_DEVICE_ID_POINTER_PRESSED); finger++) {
        // A blocked touch is tested too: it still marks the areas that it hits, but its presses
        // are not merged.
        const input_overlay_state_t touch =
            overlay_hit_test(active, pointer(finger, ZELTO_DEVICE_ID_POINTER_X),
                             pointer(finger, ZELTO_DEVICE_ID_POINTER_Y), installed->next_index);
        // The block ends once a finger presses no button, or when all fingers are lifted.
        if (touch.buttons == 0)
            installed->blocked = false;
        if (!installed->blocked)
            overlay_merge_touch(state, touch);
    }
    if (finger == 0)
        installed->blocked = false;
    return state;
}

// The keys are copies, since whoever gets an event may remove the overlay.
void send_key_changes(std::bitset<ZELTOK_LAST> before, std::bitset<ZELTOK_LAST> now)
{
    if (before == now)
        return;
    // Modifiers follow the new state, so the release of the only held shift key is itself reported
    // without the shift modifier.
    const auto either = [&](zelto_key left, zelto_key right, uint16_t modifier) {
        return now[left] || now[right] ? modifier : 0;
    };
    const uint16_t modifiers = either(ZELTOK_LSHIFT, ZELTOK_RSHIFT, ZELTOKMOD_SHIFT) |
                               either(ZELTOK_LCTRL, ZELTOK_RCTRL, ZELTOKMOD_CTRL) |
                               either(ZELTOK_LALT, ZELTOK_RALT, ZELTOKMOD_ALT) |
                               either(ZELTOK_LMETA, ZELTOK_RMETA, ZELTOKMOD_META);
    for (unsigned key = 0; key < now.size(); key++) {
        if (before[key] != now[key])
            input_keyboard_event(now[key], key, 0, modifiers, ZELTO_DEVICE_POINTER);
    }
}

} // namespace

void input_overlay_init()
{
    // Has to come before the load starts, because it also advances `wanted_load`, whose new value
    // marks the coming load.
    input_overlay_free();
    if (config_get_ptr()->input.overlay_enable)
        kesta_task_push_overlay_load_default(input_overlay_loaded,
                                             reinterpret_cast<void *>(wanted_load));
}

void input_overlay_free()
{
    // Advances even if nothing is installed, which makes a load still under way arrive in vain.
    wanted_load++;
    if (installed)
        call_video(&video_overlay_interface_t::enable, false);
    // Only after the call above, which still needs the interface. With the state cleared as well,
    // the next set's first poll compares its keys with none held.
    installed.reset();
    overlay_state = {};
}

bool input_overlay_is_alive()
{
    return installed.has_value();
}

void input_overlay_next(float opacity)
{
    if (!installed)
        return;
    activate(installed->next_index, opacity);
    installed->blocked = true;
}

void input_overlay_set_scale_factor(float scale)
{
    if (!installed)
        return;
    // Always starts from `rect`, so repeated calls do not add up, and covers the whole set, so
    // activate need not scale. A scale of 0.5 turns x 0 and width 1 into 0.25 and 0.5, with the
    // centre still at 0.5.
    for (overlay &each : installed->overlays) {
        const overlay_rect &rect = each.rect;
        each.scaled = {.x = rect.x + rect.w * (1 - scale) / 2,
                       .y = rect.y + rect.h * (1 - scale) / 2,
                       .w = rect.w * scale,
                       .h = rect.h * scale};
    }
    input_overlay_set_vertex_geom();
}

void input_overlay_set_alpha_mod(float opacity)
{
    if (!installed)
        return;
    for (unsigned image = 0; image < installed->active().load_images.size(); image++)
        call_video(&video_overlay_interface_t::set_alpha, image, opacity);
}

void input_poll_overlay(float opacity)
{
    if (!installed || !installed->enable)
        return;
    const input_settings &input = config_get_ptr()->input;
    const input_overlay_state_t before = std::exchange(overlay_state, read_touches());

    // Comes before the D-pad step, so that a button bound to a stick direction can reach the D-pad
    // through the stick.
    overlay_buttons_to_sticks(overlay_state);
    if (const auto stick = input_analog_dpad_stick(input.analog_dpad_mode[0]))
        overlay_stick_to_dpad(overlay_state, *stick, input.axis_threshold);
    show_touches(opacity);
    // Stays last: a receiver of these events may remove the overlay, and the steps above need it.
    send_key_changes(before.keys, overlay_state.keys);
}

void input_state_overlay(int16_t &result, unsigned port, unsigned device, unsigned index,
                         unsigned id)
{
    if (!installed || port != 0)
        return;
    if (device == ZELTO_DEVICE_JOYPAD) {
        result |= input_has(overlay_state.buttons, id);
    } else if (device == ZELTO_DEVICE_KEYBOARD) {
        result |= id < overlay_state.keys.size() && overlay_state.keys[id];
    } else if (device == ZELTO_DEVICE_ANALOG) {
        // Matches the order of `analog`: the right stick's Y axis is 2 * 1 + 1 = 3. A deflected
        // axis replaces the earlier result, while buttons and keys are added to it.
        const unsigned axis =
            2 * (index == ZELTO_DEVICE_INDEX_ANALOG_RIGHT) + (id == ZELTO_DEVICE_ID_ANALOG_Y);
        if (overlay_state.analog[axis] != 0)
            result = overlay_state.analog[axis];
    }
}

bool input_overlay_key_pressed(unsigned id)
{
    return installed && input_has(overlay_state.buttons, id);
}
