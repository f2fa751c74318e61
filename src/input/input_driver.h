// The input front. It owns the one running input driver and turns what that reports into the core's
// input callbacks and the run loop's hotkeys, adding movies, remaps, overlays, turbo and the
// network sources. Main thread only. Joypads are a driver family of their own: see input_joypad.h.
#pragma once

#include "api/ruzidaze.h"
#include "input/input_binds.h"

#include <cstdint>
#include <string>

struct input_device_driver_t;

// The mouse and the pointer measured over the whole window instead of the viewport. Only the
// frontend can ask for these.
constexpr unsigned KESTA_DEVICE_MOUSE_SCREEN = ZELTO_DEVICE_MOUSE | 0x10000;
constexpr unsigned KESTA_DEVICE_POINTER_SCREEN = ZELTO_DEVICE_POINTER | 0x10000;

// `init`, `poll` and `input_state` must exist; any other operation may be null.
struct input_driver_t {
    void *(*init)() = nullptr;
    void (*poll)(void *data) = nullptr;
    // `binds` may be null when the device is neither the joypad nor its sticks.
    int16_t (*input_state)(void *data, const input_bind_tables *binds, unsigned port,
                           unsigned device, unsigned index, unsigned id) = nullptr;
    // Whether a bind of the first user is held, on the keyboard or on that user's pad.
    bool (*key_pressed)(void *data, unsigned id) = nullptr;
    // A further source of hotkeys, which nothing blocks.
    bool (*meta_key_pressed)(void *data, unsigned id) = nullptr;
    void (*free)(void *data) = nullptr;
    bool (*set_sensor_state)(void *data, unsigned port, zelto_sensor_action action,
                             unsigned rate) = nullptr;
    float (*get_sensor_input)(void *data, unsigned port, unsigned id) = nullptr;
    // Bit n is set for device type n.
    uint64_t (*get_capabilities)(void *data) = nullptr;
    const char *ident = nullptr;
    void (*grab_mouse)(void *data, bool grab) = nullptr;
    // Whether standard input is taken as a keyboard.
    bool (*grab_stdin)(void *data) = nullptr;
    bool (*set_rumble)(void *data, unsigned port, zelto_rumble_effect effect,
                       uint16_t strength) = nullptr;
    const input_device_driver_t *(*get_joypad_driver)(void *data) = nullptr;
    const input_device_driver_t *(*get_sec_joypad_driver)(void *data) = nullptr;
    bool (*keyboard_mapping_is_blocked)(void *data) = nullptr;
    void (*keyboard_mapping_set_block)(void *data, bool block) = nullptr;
};

extern const input_driver_t input_sdl;
extern const input_driver_t input_udev;
extern const input_driver_t input_linuxraw;
extern const input_driver_t input_null;

// A request takes no argument and answers true unless its comment says otherwise. Each IS_ request
// answers with the flag that the two before it set and clear.
enum kesta_input_ctl_state {
    KESTA_INPUT_CTL_NONE,
    KESTA_INPUT_CTL_INIT,         // starts the chosen driver; false when it has no data afterwards
    KESTA_INPUT_CTL_DEINIT,       // frees the driver's data
    KESTA_INPUT_CTL_DESTROY,      // forgets the driver, turbo and every flag but OSK_ENABLED
    KESTA_INPUT_CTL_DESTROY_DATA, // forgets the data without freeing it
    KESTA_INPUT_CTL_HAS_CAPABILITIES,      // whether input_driver_get_capabilities can answer
    KESTA_INPUT_CTL_POLL,                  // polls the driver alone; see input_poll
    KESTA_INPUT_CTL_FIND_DRIVER,           // chooses the driver that the settings name
    KESTA_INPUT_CTL_GRAB_STDIN,            // whether the driver has claimed standard input
    KESTA_INPUT_CTL_KB_MAPPING_IS_BLOCKED, // whether keys are being captured or typed
    // While flushing, the core sees nothing pressed.
    KESTA_INPUT_CTL_SET_FLUSHING_INPUT,
    KESTA_INPUT_CTL_UNSET_FLUSHING_INPUT,
    KESTA_INPUT_CTL_IS_FLUSHING_INPUT,
    // The two sides of the enable-hotkey gate; input_keys_pressed decides both anew.
    KESTA_INPUT_CTL_SET_HOTKEY_BLOCK,
    KESTA_INPUT_CTL_UNSET_HOTKEY_BLOCK,
    KESTA_INPUT_CTL_IS_HOTKEY_BLOCKED,
    KESTA_INPUT_CTL_SET_RUZIDAZE_INPUT_BLOCKED,
    KESTA_INPUT_CTL_UNSET_RUZIDAZE_INPUT_BLOCKED,
    KESTA_INPUT_CTL_IS_RUZIDAZE_INPUT_BLOCKED,
    // Fast-forward.
    KESTA_INPUT_CTL_SET_NONBLOCK_STATE,
    KESTA_INPUT_CTL_UNSET_NONBLOCK_STATE,
    KESTA_INPUT_CTL_IS_NONBLOCK_STATE,
    // The driver's data belongs to the video driver.
    KESTA_INPUT_CTL_SET_OWN_DRIVER,
    KESTA_INPUT_CTL_UNSET_OWN_DRIVER,
    KESTA_INPUT_CTL_OWNS_DRIVER,
    // The overlay to show is the on-screen keyboard.
    KESTA_INPUT_CTL_SET_OSK_ENABLED,
    KESTA_INPUT_CTL_UNSET_OSK_ENABLED,
    KESTA_INPUT_CTL_IS_OSK_ENABLED,
    // A line is being typed and wants the on-screen keyboard.
    KESTA_INPUT_CTL_SET_KEYBOARD_LINEFEED_ENABLED,
    KESTA_INPUT_CTL_UNSET_KEYBOARD_LINEFEED_ENABLED,
    KESTA_INPUT_CTL_IS_KEYBOARD_LINEFEED_ENABLED,
    KESTA_INPUT_CTL_COMMAND_INIT, // false when the command interface is off or cannot start
    KESTA_INPUT_CTL_COMMAND_DEINIT,
    KESTA_INPUT_CTL_REMOTE_INIT, // false when the remote pad is on and cannot start
    KESTA_INPUT_CTL_REMOTE_DEINIT,
    KESTA_INPUT_CTL_KEY_PRESSED,      // const unsigned *: whether the first user holds that bind
    KESTA_INPUT_CTL_GRAB_MOUSE,       // false when the driver cannot
    KESTA_INPUT_CTL_UNGRAB_MOUSE,     // likewise
    KESTA_INPUT_CTL_IS_DATA_PTR_SAME, // any pointer: whether it is the driver's data
};

bool input_driver_ctl(kesta_input_ctl_state request, void *data = nullptr);

// The drivers in the order that the menu lists them; null past the end.
const input_driver_t *input_driver_find_handle(int index);
const char *input_driver_find_ident(int index);
// Their names, joined with "|".
std::string config_get_input_driver_options();

// The chosen driver and its data. A video driver that brings its own input driver stores it through
// the two addresses.
const input_driver_t *input_get_ptr();
void *input_driver_get_data();
const input_driver_t **input_get_double_ptr();
void **input_driver_get_data_ptr();
// Hands the running driver and its data over to the caller, who then has to free them.
void input_driver_set(const input_driver_t **driver, void **data);

// The core's two input callbacks.
void input_poll();
// What input_poll() does, but for the remote pad: while the game stands still, what it is sent
// waits, since each datagram holds its buttons for one frame of the game.
void input_poll_standing();
int16_t input_state(unsigned port, unsigned device, unsigned index, unsigned id);

// The binds that the first user holds. Call it once for each pass of the run loop: it also counts
// turbo's frames and works the enable-hotkey gate.
zelto_input_t input_keys_pressed();

// The driver's own answer, without movie, remap, overlay or turbo.
int16_t input_driver_state(const input_bind_tables *binds, unsigned port, unsigned device,
                           unsigned index, unsigned id);

// Forwarded to the driver; false, 0 or null when it does not run or lacks the operation.
uint64_t input_driver_get_capabilities();
bool input_driver_set_rumble_state(unsigned port, zelto_rumble_effect effect, uint16_t strength);
bool input_sensor_set_state(unsigned port, zelto_sensor_action action, unsigned rate);
float input_sensor_get_input(unsigned port, unsigned id);
const input_device_driver_t *input_driver_get_joypad_driver();
const input_device_driver_t *input_driver_get_sec_joypad_driver();
void input_driver_keyboard_mapping_set_block(bool block);

// The number of users that the settings ask for, at most INPUT_MAX_USERS.
unsigned input_user_count();

// Between these two calls each user's chosen stick also drives the D-pad, both in the user's binds
// and in the profile of the user's pad. Pairs may nest.
void input_push_analog_dpad_all();
void input_pop_analog_dpad_all();

// The same for a single table. Pairs must not nest.
void input_push_analog_dpad(input_bind_table &binds, unsigned mode);
void input_pop_analog_dpad(input_bind_table &binds);

// A position in the core API's range, -32767 to 32767 across the viewport and across the window.
struct input_pointer_position {
    static constexpr int16_t OUTSIDE = -32768;
    int16_t x, y;
    int16_t screen_x, screen_y;
};

// Converts a position in window pixels. False when there is no viewport, or an empty one.
bool input_translate_coord_viewport(int mouse_x, int mouse_y, input_pointer_position &position);
