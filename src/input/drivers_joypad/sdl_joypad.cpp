// Pads through SDL, under any input driver. One that SDL knows as a game controller has SDL's
// standard button and axis numbers; any other has its own.
#include "input/common/joypad_state.h"

#include "input/input_autodetect.h"
#include "runtime/log.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <SDL.h>

namespace {

constexpr const char *IDENT = "sdl2";

// Where a joystick's GUID has the USB ids.
constexpr size_t GUID_VENDOR = 4;
constexpr size_t GUID_PRODUCT = 8;

constexpr int EFFECT_NOT_CREATED = -1;
constexpr int EFFECT_UNAVAILABLE = -2;
constexpr Uint32 RUMBLE_MILLISECONDS = 5000;
constexpr Uint16 PROBE_STRENGTH = 0x4000;

// All counts are 0 for a free slot.
struct sdl_joypad_t {
    SDL_Joystick *joypad = nullptr;
    SDL_GameController *controller = nullptr; // owns `joypad` if there is one
    SDL_Haptic *haptic = nullptr;
    int rumble_effect = EFFECT_NOT_CREATED;
    int num_axes = 0;
    int num_buttons = 0;
    int num_hats = 0;
};

std::array<sdl_joypad_t, INPUT_MAX_PADS> sdl_pads;
bool has_haptic = false;

const sdl_joypad_t &pad_in(unsigned slot)
{
    static constexpr sdl_joypad_t ABSENT;
    return slot < sdl_pads.size() ? sdl_pads[slot] : ABSENT;
}

// ---- Queries

const char *sdl_joypad_name(unsigned slot)
{
    const sdl_joypad_t &pad = pad_in(slot);
    if (!pad.joypad)
        return nullptr;
    const char *name =
        pad.controller ? SDL_GameControllerName(pad.controller) : SDL_JoystickName(pad.joypad);
    return name ? name : "";
}

hat_position read_hat(const sdl_joypad_t &pad, int hat)
{
    const Uint8 bits = hat < pad.num_hats ? SDL_JoystickGetHat(pad.joypad, hat) : 0;
    const auto along = [bits](Uint8 minus, Uint8 plus) -> int8_t {
        return ((bits & plus) != 0) - ((bits & minus) != 0);
    };
    return {along(SDL_HAT_LEFT, SDL_HAT_RIGHT), along(SDL_HAT_UP, SDL_HAT_DOWN)};
}

bool sdl_joypad_button(unsigned slot, uint16_t joykey)
{
    const sdl_joypad_t &pad = pad_in(slot);
    if (const uint16_t direction = joykey_hat_direction(joykey))
        return read_hat(pad, joykey_hat_number(joykey)).points(direction);
    if (joykey >= pad.num_buttons)
        return false;
    if (pad.controller)
        return SDL_GameControllerGetButton(pad.controller, SDL_GameControllerButton(joykey));
    return SDL_JoystickGetButton(pad.joypad, joykey);
}

int16_t sdl_joypad_axis(unsigned slot, uint32_t joyaxis)
{
    const sdl_joypad_t &pad = pad_in(slot);
    const int axis = joyaxis_number(joyaxis);
    if (axis >= pad.num_axes)
        return 0;
    const int16_t value =
        pad.controller ? SDL_GameControllerGetAxis(pad.controller, SDL_GameControllerAxis(axis))
                       : SDL_JoystickGetAxis(pad.joypad, axis);
    return joypad_half_axis(value, joyaxis);
}

// ---- Rumble

SDL_HapticEffect rumble_effect(Uint16 strong, Uint16 weak)
{
    SDL_HapticEffect effect = {};
    effect.leftright = {SDL_HAPTIC_LEFTRIGHT, RUMBLE_MILLISECONDS, strong, weak};
    return effect;
}

void open_haptic(unsigned slot)
{
    sdl_joypad_t &pad = sdl_pads[slot];
    pad.haptic = SDL_HapticOpenFromJoystick(pad.joypad);
    if (!pad.haptic) {
        KESTA_WARN("[SDL]: Couldn't open haptic device of the joypad #%u: %s\n", slot,
                   SDL_GetError());
        return;
    }
    SDL_HapticEffect probe = rumble_effect(PROBE_STRENGTH, PROBE_STRENGTH);
    if (SDL_HapticEffectSupported(pad.haptic, &probe) != SDL_TRUE) {
        pad.rumble_effect = EFFECT_UNAVAILABLE;
        KESTA_WARN("[SDL]: Device #%u does not support rumble.\n", slot);
    }
}

// A pad has a single effect, so a request for one motor stops the other.
bool sdl_joypad_set_rumble(unsigned slot, zelto_rumble_effect which, uint16_t strength)
{
    if (!pad_in(slot).haptic || pad_in(slot).rumble_effect == EFFECT_UNAVAILABLE ||
        (which != ZELTO_RUMBLE_STRONG && which != ZELTO_RUMBLE_WEAK))
        return false;
    sdl_joypad_t &pad = sdl_pads[slot];
    SDL_HapticEffect effect =
        which == ZELTO_RUMBLE_STRONG ? rumble_effect(strength, 0) : rumble_effect(0, strength);

    if (pad.rumble_effect == EFFECT_NOT_CREATED)
        pad.rumble_effect = SDL_HapticNewEffect(pad.haptic, &effect);
    else
        SDL_HapticUpdateEffect(pad.haptic, pad.rumble_effect, &effect);
    if (pad.rumble_effect < 0) {
        KESTA_WARN("[SDL]: Failed to create rumble effect for joypad %u: %s\n", slot,
                   SDL_GetError());
        pad.rumble_effect = EFFECT_UNAVAILABLE;
        return false;
    }

    if (SDL_HapticRunEffect(pad.haptic, pad.rumble_effect, 1) < 0) {
        KESTA_WARN("[SDL]: Failed to set rumble effect on joypad %u: %s\n", slot, SDL_GetError());
        return false;
    }
    return true;
}

// ---- Plugging. SDL's device indexes shift as pads come and go; its instance ids do not.

// INPUT_MAX_PADS when no slot has this joystick. A null one finds a free slot.
unsigned slot_of(SDL_Joystick *joystick)
{
    return std::ranges::find(sdl_pads, joystick, &sdl_joypad_t::joypad) - sdl_pads.begin();
}

unsigned slot_of_instance(SDL_JoystickID instance)
{
    SDL_Joystick *joystick = SDL_JoystickFromInstanceID(instance);
    return joystick ? slot_of(joystick) : INPUT_MAX_PADS;
}

sdl_joypad_t open_device(int device)
{
    sdl_joypad_t pad;
    if (SDL_IsGameController(device)) {
        pad.controller = SDL_GameControllerOpen(device);
        pad.joypad = pad.controller ? SDL_GameControllerGetJoystick(pad.controller) : nullptr;
    } else {
        pad.joypad = SDL_JoystickOpen(device);
    }
    if (!pad.joypad)
        return {};

    pad.num_axes = pad.controller ? SDL_CONTROLLER_AXIS_MAX : SDL_JoystickNumAxes(pad.joypad);
    pad.num_buttons =
        pad.controller ? SDL_CONTROLLER_BUTTON_MAX : SDL_JoystickNumButtons(pad.joypad);
    pad.num_hats = SDL_JoystickNumHats(pad.joypad);
    return pad;
}

void announce(unsigned slot)
{
    const sdl_joypad_t &pad = sdl_pads[slot];
    const char *name = sdl_joypad_name(slot);
    const SDL_JoystickGUID guid = SDL_JoystickGetGUID(pad.joypad);
    const uint16_t vendor = load_le16(guid.data + GUID_VENDOR);
    const uint16_t product = load_le16(guid.data + GUID_PRODUCT);

    input_config_set_device_name(slot, name);
    input_config_autoconfigure_joypad({.name = name, .idx = slot, .vid = vendor, .pid = product});
    KESTA_LOG("[SDL]: Device #%u (%04x:%04x) connected: %s.\n", slot, vendor, product, name);
    if (pad.controller)
        KESTA_LOG("[SDL]: Device #%u supports game controller api.\n", slot);
    KESTA_LOG("[SDL]: Device #%u has: %u axes, %u buttons, %u hats and %u trackballs.\n", slot,
              SDL_JoystickNumAxes(pad.joypad), SDL_JoystickNumButtons(pad.joypad), pad.num_hats,
              SDL_JoystickNumBalls(pad.joypad));
}

// SDL also reports the pads of the start as added.
void sdl_pad_connect(int device)
{
    if (slot_of_instance(SDL_JoystickGetDeviceInstanceID(device)) < INPUT_MAX_PADS)
        return;
    const unsigned own_number = device;
    const bool own_is_free = own_number < INPUT_MAX_PADS && !sdl_pads[own_number].joypad;
    const unsigned slot = own_is_free ? own_number : slot_of(nullptr);
    if (slot == INPUT_MAX_PADS)
        return;

    sdl_pads[slot] = open_device(device);
    if (!sdl_pads[slot].joypad) {
        KESTA_ERR("[SDL]: Couldn't open joystick #%u: %s.\n", own_number, SDL_GetError());
        return;
    }
    announce(slot);
    if (has_haptic)
        open_haptic(slot);
}

void sdl_pad_disconnect(unsigned slot)
{
    const sdl_joypad_t &pad = pad_in(slot);
    if (!pad.joypad)
        return;
    if (pad.haptic)
        SDL_HapticClose(pad.haptic);
    if (pad.controller)
        SDL_GameControllerClose(pad.controller);
    else
        SDL_JoystickClose(pad.joypad);

    input_config_autoconfigure_disconnect(slot, IDENT);
    input_config_set_device_name(slot, "");
    sdl_pads[slot] = {};
}

// ---- The driver

bool sdl_joypad_init(void *)
{
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return false;
    has_haptic = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    if (!has_haptic)
        KESTA_WARN("[SDL]: Failed to initialize haptic device support: %s\n", SDL_GetError());

    for (int device = 0; device < SDL_NumJoysticks(); device++)
        sdl_pad_connect(device);
    return true;
}

void sdl_joypad_destroy()
{
    for (unsigned slot = 0; slot < INPUT_MAX_PADS; slot++)
        sdl_pad_disconnect(slot);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void sdl_joypad_poll()
{
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED) > 0) {
        if (event.type == SDL_JOYDEVICEADDED)
            sdl_pad_connect(event.jdevice.which);
        else
            sdl_pad_disconnect(slot_of_instance(event.jdevice.which));
    }
    // Queries read SDL's state. Left in the queue, the other joystick and controller events would
    // fill it until keys are lost.
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBUTTONUP);
    SDL_FlushEvents(SDL_JOYDEVICEREMOVED + 1, SDL_FINGERDOWN - 1);
}

} // namespace

const input_device_driver_t sdl_joypad = {
    .init = sdl_joypad_init,
    .query_pad = [](unsigned slot) { return pad_in(slot).joypad != nullptr; },
    .destroy = sdl_joypad_destroy,
    .button = sdl_joypad_button,
    .axis = sdl_joypad_axis,
    .poll = sdl_joypad_poll,
    .set_rumble = sdl_joypad_set_rumble,
    .name = sdl_joypad_name,
    .ident = IDENT,
};
