// The joypad front. A joypad driver knows physical pads by slot; this maps users to those slots and
// resolves their binds, falling back on the pad's profile. Every input driver opens one joypad
// driver for itself.
#pragma once

#include "api/ruzidaze.h"
#include "input/input_binds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// `get_buttons` and `set_rumble` may be null. A slot of INPUT_MAX_PADS or more is an absent pad.
struct input_device_driver_t {
    bool (*init)(void *input_data) = nullptr;
    bool (*query_pad)(unsigned pad) = nullptr;
    void (*destroy)() = nullptr;
    bool (*button)(unsigned pad, uint16_t joykey) = nullptr;
    uint64_t (*get_buttons)(unsigned pad) = nullptr;
    // 0 while the axis is on the other side of its centre.
    int16_t (*axis)(unsigned pad, uint32_t joyaxis) = nullptr;
    void (*poll)() = nullptr;
    bool (*set_rumble)(unsigned pad, zelto_rumble_effect effect, uint16_t strength) = nullptr;
    const char *(*name)(unsigned pad) = nullptr;
    const char *ident = nullptr;
};

extern const input_device_driver_t udev_joypad;
extern const input_device_driver_t linuxraw_joypad;
extern const input_device_driver_t parport_joypad;
extern const input_device_driver_t sdl_joypad;
extern const input_device_driver_t hid_joypad;
extern const input_device_driver_t null_joypad;

// The drivers in the order that they are tried and listed; null past the end.
const input_device_driver_t *joypad_driver_find_handle(int index);
const char *joypad_driver_find_ident(int index);
// Their names, joined with "|".
std::string config_get_joypad_driver_options();

// Starts the named driver or, failing that, the first that starts. Null when none does.
const input_device_driver_t *input_joypad_init_driver(std::string_view ident, void *input_data);
const input_device_driver_t *input_joypad_init_first(void *input_data);

// The slot of the pad that a user plays with, if any.
std::optional<unsigned> input_joypad_of_user(unsigned port);

// The queries below accept a null driver, and answer false, 0 or null then. These take a user:

// Whether the bind's button is held or its axis is beyond the threshold.
bool input_joypad_pressed(const input_device_driver_t *driver, unsigned port,
                          const input_bind_table &binds, unsigned id);
// One axis of a stick, from its two bound half-axes or else from its two bound buttons.
int16_t input_joypad_analog(const input_device_driver_t *driver, unsigned port, unsigned index,
                            unsigned id, const input_bind_table &binds);
bool input_joypad_set_rumble(const input_device_driver_t *driver, unsigned port,
                             zelto_rumble_effect effect, uint16_t strength);

// These take a slot:
const char *input_joypad_name(const input_device_driver_t *driver, unsigned pad);
int16_t input_joypad_axis_raw(const input_device_driver_t *driver, unsigned pad, unsigned axis);
bool input_joypad_button_raw(const input_device_driver_t *driver, unsigned pad, unsigned button);
bool input_joypad_hat_raw(const input_device_driver_t *driver, unsigned pad, uint16_t direction,
                          unsigned hat);

struct input_stick_binds {
    unsigned minus, plus;
};

// The two bind ids of one axis of a stick; nothing for a stick or an axis that does not exist.
std::optional<input_stick_binds> input_conv_analog_id_to_bind_id(unsigned index, unsigned id);

// The index of the stick that an ANALOG_DPAD_ mode names, if it names one.
std::optional<unsigned> input_analog_dpad_stick(unsigned mode);
