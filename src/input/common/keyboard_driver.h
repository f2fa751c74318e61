// What the input drivers with a keyboard have in common: they lay the users' key binds over a
// joypad driver, which they own.
//
// `Driver` is such a driver's data. It has a member `pads` of the type below and a member function
// `bool is_down(unsigned sym) const`, which takes the platform's key codes.
#pragma once

#include "input/input_driver.h"
#include "input/input_joypad.h"
#include "input/input_keymaps.h"
#include "runtime/config/settings.h"

#include <initializer_list>

struct keyboard_driver_pads {
    const input_device_driver_t *joypad = nullptr;
    bool blocked = false; // only kept for the front, which blocks the hotkeys

    void open(void *input_data)
    {
        joypad = input_joypad_init_driver(config_get_ptr()->input.joypad_driver, input_data);
    }

    void poll() const
    {
        if (joypad)
            joypad->poll();
    }

    void close() const
    {
        if (joypad)
            joypad->destroy();
    }
};

constexpr uint64_t input_capabilities(std::initializer_list<unsigned> devices)
{
    uint64_t mask = 0;
    for (const unsigned device : devices)
        mask |= uint64_t{1} << device;
    return mask;
}

template <typename Driver> struct keyboard_driver {
    static Driver &of(void *data) { return *static_cast<Driver *>(data); }

    static bool key_is_down(void *data, unsigned key)
    {
        const unsigned sym = input_keymaps_translate_zk_to_keysym(key);
        return sym != 0 && of(data).is_down(sym);
    }

    // Answers for the joypad and its sticks, and 0 for any other device.
    static int16_t pad_state(void *data, const input_bind_tables *binds, unsigned port,
                             unsigned device, unsigned index, unsigned id)
    {
        if (!binds || port >= INPUT_MAX_USERS)
            return 0;
        if (device == ZELTO_DEVICE_JOYPAD)
            return button(data, (*binds)[port], port, id);
        if (device == ZELTO_DEVICE_ANALOG)
            return analog(data, (*binds)[port], port, index, id);
        return 0;
    }

    // Adds the shared operations to a driver's own.
    static constexpr input_driver_t complete(input_driver_t own)
    {
        own.key_pressed = [](void *data, unsigned id) {
            return button(data, config_get_ptr()->input.binds[0], 0, id);
        };
        own.set_rumble = [](void *data, unsigned port, zelto_rumble_effect effect,
                            uint16_t strength) {
            return input_joypad_set_rumble(of(data).pads.joypad, port, effect, strength);
        };
        own.get_joypad_driver = [](void *data) { return of(data).pads.joypad; };
        own.keyboard_mapping_is_blocked = [](void *data) { return of(data).pads.blocked; };
        own.keyboard_mapping_set_block = [](void *data, bool on) { of(data).pads.blocked = on; };
        return own;
    }

private:
    static bool bind_key_is_down(void *data, const input_bind_table &binds, unsigned id)
    {
        return id < binds.size() && binds[id].valid && key_is_down(data, binds[id].key);
    }

    static bool button(void *data, const input_bind_table &binds, unsigned port, unsigned id)
    {
        return bind_key_is_down(data, binds, id) ||
               input_joypad_pressed(of(data).pads.joypad, port, binds, id);
    }

    static int16_t analog(void *data, const input_bind_table &binds, unsigned port, unsigned index,
                          unsigned id)
    {
        const auto axis = input_conv_analog_id_to_bind_id(index, id);
        if (!axis)
            return 0;
        const int direction =
            bind_key_is_down(data, binds, axis->plus) - bind_key_is_down(data, binds, axis->minus);
        if (direction != 0)
            return direction * INPUT_AXIS_MAX;
        return input_joypad_analog(of(data).pads.joypad, port, index, id, binds);
    }
};
