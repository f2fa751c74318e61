/*
 * Picks the joypad driver that runs and answers queries about pads through it. Queries for a user
 * first turn the port into a slot with input_joypad_of_user, then read the driver through a
 * bound_pad, which settles for each bind whether the user's own value or the pad's profile
 * applies. Raw queries take a slot and skip both steps. No driver is remembered here: the caller
 * keeps the pointer that the init functions return and passes it to each query.
 */
#include "input/input_joypad.h"

#include "runtime/config/settings.h"
#include "runtime/driver_table.h"
#include "runtime/special_lists.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr unsigned STICKS = 2;
constexpr unsigned AXES_PER_STICK = 2;
// The magnitude of the lowest int16_t, so a full deflection divides to at most 1.0.
constexpr float AXIS_RANGE = 32768;

const input_device_driver_t *const joypad_drivers[] = {
    &udev_joypad, &linuxraw_joypad, &parport_joypad, &sdl_joypad, &hid_joypad, &null_joypad,
};

bool start(const input_device_driver_t &driver, void *input_data)
{
    if (!driver.init(input_data))
        return false;
    KESTA_LOG("Found joypad driver: \"%s\".\n", driver.ident);
    return true;
}

// One user's pad, read through the user's binds or, where those are empty, the pad's profile.
struct bound_pad {
    const input_device_driver_t &driver;
    unsigned pad;
    const input_bind_table &binds;
    // Initialised from `pad`, which must therefore stay declared above it. The slot comes from
    // input_joypad_of_user, which keeps it below INPUT_MAX_PADS.
    const input_bind_table &profile = config_get_ptr()->input.autoconf_binds[pad];

    bool button(unsigned id) const
    {
        const uint64_t joykey = binds[id].joykey;
        // Button and axis fall back separately: a user who binds just a button still gets the axis
        // of the profile.
        return driver.button(pad, joykey != JOYKEY_NONE ? joykey : profile[id].joykey);
    }

    int deflection(unsigned id) const
    {
        const uint32_t own = binds[id].joyaxis;
        const uint32_t joyaxis = own != JOYAXIS_NONE ? own : profile[id].joyaxis;
        // The driver's int16_t is promoted to int before std::abs, so -32768 becomes 32768 without
        // overflow.
        return joyaxis != JOYAXIS_NONE ? std::abs(driver.axis(pad, joyaxis)) : 0;
    }
};

} // namespace

const input_device_driver_t *joypad_driver_find_handle(int index)
{
    return driver_table_handle(joypad_drivers, index);
}

const char *joypad_driver_find_ident(int index)
{
    return driver_table_ident(joypad_drivers, index);
}

std::string config_get_joypad_driver_options()
{
    return char_list_new_special(STRING_LIST_INPUT_JOYPAD_DRIVERS);
}

const input_device_driver_t *input_joypad_init_driver(std::string_view ident, void *input_data)
{
    for (const input_device_driver_t *driver : joypad_drivers) {
        // Compares the text, since one side is a string_view. A driver of that name that fails to
        // start does not end the search.
        if (driver->ident == ident && start(*driver, input_data))
            return driver;
    }
    const input_device_driver_t *first = input_joypad_init_first(input_data);
    // The warning is for names that no driver has. A known driver that would not start gets none,
    // and the log then shows just the one that replaced it.
    if (std::ranges::none_of(joypad_drivers, [&](auto driver) { return driver->ident == ident; }))
        driver_table_report_unknown(joypad_drivers, "joypad", ident, first ? first->ident : "none");
    return first;
}

const input_device_driver_t *input_joypad_init_first(void *input_data)
{
    for (const input_device_driver_t *driver : joypad_drivers) {
        if (start(*driver, input_data))
            return driver;
    }
    return nullptr;
}

std::optional<unsigned> input_joypad_of_user(unsigned port)
{
    const auto &pads = config_get_ptr()->input.joypad_map;
    // The port is checked first because it indexes the map.
    if (port >= INPUT_MAX_USERS || pads[port] >= INPUT_MAX_PADS)
        return std::nullopt;
    return pads[port];
}

bool input_joypad_pressed(const input_device_driver_t *driver, unsigned port,
                          const input_bind_table &binds, unsigned id)
{
    const auto slot = input_joypad_of_user(port);
    if (!driver || !slot || id >= binds.size() || !binds[id].valid)
        return false;
    const bound_pad pad = {*driver, *slot, binds};
    // The comparison is strict: 16384 / 32768 is 0.5, which a threshold of 0.5 does not count as
    // pressed.
    return pad.button(id) ||
           pad.deflection(id) / AXIS_RANGE > config_get_ptr()->input.axis_threshold;
}

int16_t input_joypad_analog(const input_device_driver_t *driver, unsigned port, unsigned index,
                            unsigned id, const input_bind_table &binds)
{
    const auto slot = input_joypad_of_user(port);
    const auto axis = input_conv_analog_id_to_bind_id(index, id);
    // `axis` has to be tested before the binds that it indexes. Both halves must be valid, or the
    // axis reads 0.
    if (!driver || !slot || !axis || !binds[axis->minus].valid || !binds[axis->plus].valid)
        return 0;

    const bound_pad pad = {*driver, *slot, binds};
    // Half-axes give magnitudes, so 0 on plus and 12000 on minus make -12000. Only a difference of
    // 0 lets the buttons decide.
    if (const int value = pad.deflection(axis->plus) - pad.deflection(axis->minus))
        return value;
    // The bools subtract to -1, 0 or 1, so holding both buttons cancels out.
    return (pad.button(axis->plus) - pad.button(axis->minus)) * INPUT_AXIS_MAX;
}

bool input_joypad_set_rumble(const input_device_driver_t *driver, unsigned port,
                             zelto_rumble_effect effect, uint16_t strength)
{
    const auto slot = input_joypad_of_user(port);
    return driver && driver->set_rumble && slot && driver->set_rumble(*slot, effect, strength);
}

const char *input_joypad_name(const input_device_driver_t *driver, unsigned pad)
{
    return driver ? driver->name(pad) : nullptr;
}

int16_t input_joypad_axis_raw(const input_device_driver_t *driver, unsigned pad, unsigned axis)
{
    if (!driver)
        return 0;
    // The half on the far side of the centre reads 0, so the sum is the signed position: 0 +
    // -12000 is -12000.
    return driver->axis(pad, joyaxis_positive(axis)) + driver->axis(pad, joyaxis_negative(axis));
}

bool input_joypad_button_raw(const input_device_driver_t *driver, unsigned pad, unsigned button)
{
    return driver && driver->button(pad, button);
}

bool input_joypad_hat_raw(const input_device_driver_t *driver, unsigned pad, uint16_t direction,
                          unsigned hat)
{
    return input_joypad_button_raw(driver, pad, joykey_for_hat(hat, direction));
}

std::optional<input_stick_binds> input_conv_analog_id_to_bind_id(unsigned index, unsigned id)
{
    if (index >= STICKS || id >= AXES_PER_STICK)
        return std::nullopt;
    // Relies on the bind ids running plus, minus for X, then Y, then the next stick. Index 1 and
    // id 1 give an offset of 2 * (1 * 2 + 1) = 6 for plus and 7 for minus.
    const unsigned plus = KESTA_ANALOG_LEFT_X_PLUS + 2 * (index * AXES_PER_STICK + id);
    return input_stick_binds{.minus = plus + 1, .plus = plus};
}

std::optional<unsigned> input_analog_dpad_stick(unsigned mode)
{
    if (mode == ANALOG_DPAD_LSTICK)
        return ZELTO_DEVICE_INDEX_ANALOG_LEFT;
    if (mode == ANALOG_DPAD_RSTICK)
        return ZELTO_DEVICE_INDEX_ANALOG_RIGHT;
    return std::nullopt;
}
