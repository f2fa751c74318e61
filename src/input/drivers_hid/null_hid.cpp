// The HID driver whose pads are all there and never touched.
#include "input/input_hid.h"

#include "input/input_binds.h"

namespace {

char token;

} // namespace

const hid_driver_t null_hid = {
    .init = []() -> void * { return &token; },
    .query_pad = [](void *, unsigned pad) { return pad < INPUT_MAX_PADS; },
    .free = [](void *) {},
    .button = [](void *, unsigned, uint16_t) { return false; },
    .get_buttons = [](void *, unsigned) -> uint64_t { return 0; },
    .axis = [](void *, unsigned, uint32_t) -> int16_t { return 0; },
    .poll = [](void *) {},
    .set_rumble = [](void *, unsigned, zelto_rumble_effect, uint16_t) { return false; },
    .name = [](void *, unsigned) -> const char * { return nullptr; },
    .ident = "null",
};
