// The joypad driver whose pads are all there and never touched.
#include "input/input_joypad.h"

const input_device_driver_t null_joypad = {
    .init = [](void *) { return true; },
    .query_pad = [](unsigned) { return true; },
    .destroy = [] {},
    .button = [](unsigned, uint16_t) { return false; },
    .get_buttons = [](unsigned) -> uint64_t { return 0; },
    .axis = [](unsigned, uint32_t) -> int16_t { return 0; },
    .poll = [] {},
    .name = [](unsigned) { return "null"; },
    .ident = "null",
};
