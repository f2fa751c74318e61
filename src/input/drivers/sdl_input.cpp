// The keyboard and mouse of an SDL window, for use with a video driver that has one.
#include "input/common/keyboard_driver.h"

#include "gfx/video_driver.h"
#include "input/common/mouse_state.h"
#include "input/common/polled_keys.h"
#include "input/input_keyboard.h"
#include "runtime/log.h"
#include "ruzidaze-common/string/stdstring.h"

#include <SDL.h>

namespace {

constexpr struct {
    uint16_t sdl;
    zelto_mod zelto;
} MODIFIERS[] = {
    {KMOD_SHIFT, ZELTOKMOD_SHIFT}, {KMOD_CTRL, ZELTOKMOD_CTRL},     {KMOD_ALT, ZELTOKMOD_ALT},
    {KMOD_NUM, ZELTOKMOD_NUMLOCK}, {KMOD_CAPS, ZELTOKMOD_CAPSLOCK},
};

struct sdl_input_t {
    keyboard_driver_pads pads;
    mouse_state mouse;
    polled_keys<SDL_NUM_SCANCODES> keys; // by scancode

    bool is_down(unsigned sym) const { return keys.is_down(SDL_GetScancodeFromKey(sym)); }
};

using shared = keyboard_driver<sdl_input_t>;

void *sdl_input_init()
{
    input_keymaps_init_keyboard_lut(kesta_key_map_sdl);
    auto *input = new sdl_input_t;
    input->pads.open(input);
    KESTA_LOG("[SDL]: Input driver initialized.\n");
    return input;
}

mouse_state read_mouse()
{
    int dx = 0, dy = 0;
    const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
    mouse_state mouse = {
        .motion = {static_cast<int16_t>(dx), static_cast<int16_t>(dy)},
        .left = (buttons & SDL_BUTTON_LMASK) != 0,
        .right = (buttons & SDL_BUTTON_RMASK) != 0,
        .middle = (buttons & SDL_BUTTON_MMASK) != 0,
    };
    SDL_GetMouseState(&mouse.window_x, &mouse.window_y);
    return mouse;
}

void report_key(const SDL_KeyboardEvent &event)
{
    uint16_t modifiers = ZELTOKMOD_NONE;
    for (const auto &[sdl, zelto] : MODIFIERS) {
        if (event.keysym.mod & sdl)
            modifiers |= zelto;
    }
    const zelto_key key = input_keymaps_translate_keysym_to_zk(event.keysym.sym);
    input_keyboard_event(event.type == SDL_KEYDOWN, key, input_keyboard_character(key), modifiers,
                         ZELTO_DEVICE_KEYBOARD);
}

void sdl_input_poll(void *data)
{
    sdl_input_t &input = shared::of(data);
    SDL_PumpEvents();
    input.pads.poll();
    input.mouse = read_mouse();

    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL) > 0) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
            const auto scancode = static_cast<size_t>(event.key.keysym.scancode);
            if (event.type == SDL_KEYDOWN)
                input.keys.went_down(scancode);
            else
                input.keys.went_up(scancode);
            report_key(event.key);
        } else if (event.type == SDL_MOUSEWHEEL) {
            input.mouse.motion.wheel_up = event.wheel.y > 0;
            input.mouse.motion.wheel_down = event.wheel.y < 0;
            break; // a poll can report one step, so the rest waits for the next
        }
    }
    input.keys.settle();
}

int16_t sdl_input_state(void *data, const input_bind_tables *binds, unsigned port, unsigned device,
                        unsigned index, unsigned id)
{
    const mouse_state &mouse = shared::of(data).mouse;
    switch (device) {
    case ZELTO_DEVICE_JOYPAD:
    case ZELTO_DEVICE_ANALOG:
        return shared::pad_state(data, binds, port, device, index, id);
    case ZELTO_DEVICE_KEYBOARD:
        return shared::key_is_down(data, id);
    case KESTA_DEVICE_MOUSE_SCREEN:
        if (id == ZELTO_DEVICE_ID_MOUSE_X)
            return mouse.window_x;
        return id == ZELTO_DEVICE_ID_MOUSE_Y ? mouse.window_y : 0;
    default:
        return mouse_state_query(mouse, device, index, id);
    }
}

void sdl_input_free(void *data)
{
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    shared::of(data).pads.close();
    delete &shared::of(data);
}

uint64_t sdl_input_capabilities(void *)
{
    return input_capabilities({ZELTO_DEVICE_JOYPAD, ZELTO_DEVICE_MOUSE, ZELTO_DEVICE_KEYBOARD,
                               ZELTO_DEVICE_LIGHTGUN, ZELTO_DEVICE_ANALOG, ZELTO_DEVICE_POINTER});
}

void sdl_grab_mouse(void *, bool grab)
{
    if (string_is_equal(video_driver_get_ident(), "sdl2"))
        SDL_SetWindowGrab(reinterpret_cast<SDL_Window *>(video_driver_window_get()),
                          grab ? SDL_TRUE : SDL_FALSE);
}

} // namespace

constinit const input_driver_t input_sdl = shared::complete({
    .init = sdl_input_init,
    .poll = sdl_input_poll,
    .input_state = sdl_input_state,
    .free = sdl_input_free,
    .get_capabilities = sdl_input_capabilities,
    .ident = "sdl2",
    .grab_mouse = sdl_grab_mouse,
});
