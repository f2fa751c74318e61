// The driver on which nothing is ever pressed.
#include "input/input_driver.h"

#include "runtime/log.h"

namespace {

void *null_input_init()
{
    KESTA_ERR("Using the null input driver. Kestavane will ignore you.");
    static char token;
    return &token;
}

} // namespace

const input_driver_t input_null = {
    .init = null_input_init,
    .poll = [](void *) {},
    .input_state = [](auto...) -> int16_t { return 0; },
    .get_capabilities = [](void *) { return uint64_t{1} << ZELTO_DEVICE_JOYPAD; },
    .ident = "null",
    .grab_mouse = [](void *, bool) {},
};
