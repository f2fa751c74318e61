// The HID driver family: pads behind a HID stack. The "hid" joypad driver adapts it to the joypad
// interface. Only the null member exists.
#pragma once

#include "api/ruzidaze.h"

#include <cstdint>
#include <string>

struct hid_driver_t {
    void *(*init)();
    bool (*query_pad)(void *data, unsigned pad);
    void (*free)(void *data);
    bool (*button)(void *data, unsigned pad, uint16_t joykey);
    uint64_t (*get_buttons)(void *data, unsigned pad);
    int16_t (*axis)(void *data, unsigned pad, uint32_t joyaxis);
    void (*poll)(void *data);
    bool (*set_rumble)(void *data, unsigned pad, zelto_rumble_effect effect, uint16_t strength);
    const char *(*name)(void *data, unsigned pad);
    const char *ident;
};

extern const hid_driver_t null_hid;

// Null past the end of the list.
const hid_driver_t *hid_driver_find_handle(int index);
const char *hid_driver_find_ident(int index);
// The names, joined with "|".
std::string config_get_hid_driver_options();

// Starts the first driver that will; null when none does. hid_driver_get_data gives its data.
const hid_driver_t *input_hid_init_first();
void *hid_driver_get_data();
