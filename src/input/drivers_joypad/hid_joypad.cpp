// Presents the first HID driver that starts as a joypad driver.
#include "input/input_joypad.h"

#include "input/input_hid.h"

namespace {

const hid_driver_t *generic_hid = nullptr;

// The arguments follow from the slot that the function is put in.
template <auto operation, typename Result, typename... Args> Result forward(Args... args)
{
    return (generic_hid->*operation)(hid_driver_get_data(), args...);
}

bool hid_joypad_init(void *)
{
    generic_hid = input_hid_init_first();
    return generic_hid != nullptr;
}

void hid_joypad_destroy()
{
    generic_hid->free(hid_driver_get_data());
    generic_hid = nullptr;
}

} // namespace

const input_device_driver_t hid_joypad = {
    .init = hid_joypad_init,
    .query_pad = forward<&hid_driver_t::query_pad>,
    .destroy = hid_joypad_destroy,
    .button = forward<&hid_driver_t::button>,
    .get_buttons = forward<&hid_driver_t::get_buttons>,
    .axis = forward<&hid_driver_t::axis>,
    .poll = forward<&hid_driver_t::poll>,
    .set_rumble = forward<&hid_driver_t::set_rumble>,
    .name = forward<&hid_driver_t::name>,
    .ident = "hid",
};
