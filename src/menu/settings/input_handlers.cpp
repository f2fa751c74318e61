// The handlers of a user's binds, of the pad that the user holds and of the device that the core
// is told of.
#include "menu/settings/handlers.h"

#include "input/input_joypad.h"
#include "menu/menu_input.h"
#include "runtime/config/config_binds.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/runloop.h"
#include "runtime/system_info.h"

#include <algorithm>
#include <vector>

namespace {

void reset_bind(unsigned user, unsigned id)
{
    zelto_keybind &bind = config_get_ptr()->input.binds[user][id];
    bind.key = (user == 0 ? zelto_keybinds_1 : zelto_keybinds_rest)[id].key;
    bind.joykey = JOYKEY_NONE;
    bind.joyaxis = JOYAXIS_NONE;
}

// The device types that a port offers, in the order in which Right goes through them.
std::vector<unsigned> device_types(unsigned port)
{
    constexpr size_t MAX_DEVICE_TYPES = 128;
    std::vector<unsigned> types = {ZELTO_DEVICE_NONE, ZELTO_DEVICE_JOYPAD};
    const std::vector<zelto_controller_info> &ports = runloop_system_info().ports;
    if (ports.empty())
        types.push_back(ZELTO_DEVICE_ANALOG);
    if (port >= ports.size())
        return types;
    for (const auto &described : std::span(ports[port].types, ports[port].num_types)) {
        if (described.id > ZELTO_DEVICE_JOYPAD && types.size() < MAX_DEVICE_TYPES)
            types.push_back(described.id);
    }
    return types;
}

int set_device_type(unsigned port, unsigned device)
{
    config_get_ptr()->input.ruzidaze_device[port] = device;
    zelto_ctx_controller_info_t controller = {.port = port, .device = device};
    core_ctl(CORE_CTL_ZELTO_SET_CONTROLLER_PORT_DEVICE, &controller);
    return 0;
}

int cycle_analog_dpad_mode(kesta_setting_t &setting, unsigned places)
{
    unsigned &mode = *setting_get_ptr<unsigned>(setting);
    mode = (mode % ANALOG_DPAD_LAST + places) % ANALOG_DPAD_LAST;
    return 0;
}

} // namespace

int setting_bind_action_start(kesta_setting_t &setting)
{
    reset_bind(setting.index_offset, setting.bind_type - MENU_SETTINGS_BIND_BEGIN);
    return 0;
}

int setting_bind_action_ok(kesta_setting_t &setting)
{
    return menu_input_ctl(MENU_INPUT_CTL_BIND_SINGLE, &setting) ? 0 : -1;
}

int setting_action_ok_bind_all(kesta_setting_t &setting)
{
    return menu_input_ctl(MENU_INPUT_CTL_BIND_ALL, &setting) ? 0 : -1;
}

int setting_action_ok_bind_defaults(kesta_setting_t &setting)
{
    menu_input_ctx_bind_limits_t limits = {MENU_SETTINGS_BIND_BEGIN, MENU_SETTINGS_BIND_LAST};
    menu_input_ctl(MENU_INPUT_CTL_BIND_SET_MIN_MAX, &limits);
    for (unsigned id = 0; id < KESTA_TURBO_ENABLE; id++)
        reset_bind(setting.index_offset, id);
    return 0;
}

int setting_action_ok_bind_all_save_autoconfig(kesta_setting_t &setting)
{
    const unsigned user = setting.index_offset;
    const std::optional<unsigned> pad = input_joypad_of_user(user);
    const bool saved =
        pad && config_save_autoconf_profile(config_get_ptr()->input.device_names[*pad], user);
    runloop_msg_queue_push(
        saved ? "Autoconf file saved successfully" : "Error saving autoconf file", 1, 100, true);
    return 0;
}

int setting_action_start_ruzidaze_device_type(kesta_setting_t &setting)
{
    return set_device_type(setting.index_offset, ZELTO_DEVICE_JOYPAD);
}

int setting_action_left_ruzidaze_device_type(kesta_setting_t &setting)
{
    const std::vector<unsigned> types = device_types(setting.index_offset);
    const auto current = std::ranges::find(types, *setting_get_ptr<unsigned>(setting));
    return set_device_type(setting.index_offset,
                           current == types.begin() ? types.back() : current[-1]);
}

int setting_action_right_ruzidaze_device_type(kesta_setting_t &setting)
{
    const std::vector<unsigned> types = device_types(setting.index_offset);
    const auto current = std::ranges::find(types, *setting_get_ptr<unsigned>(setting));
    if (current == types.end())
        return set_device_type(setting.index_offset, ZELTO_DEVICE_JOYPAD);
    return set_device_type(setting.index_offset,
                           current + 1 == types.end() ? types.front() : current[1]);
}

int setting_action_left_analog_dpad_mode(kesta_setting_t &setting)
{
    return cycle_analog_dpad_mode(setting, ANALOG_DPAD_LAST - 1);
}

int setting_action_right_analog_dpad_mode(kesta_setting_t &setting)
{
    return cycle_analog_dpad_mode(setting, 1);
}

int setting_action_start_bind_device(kesta_setting_t &setting)
{
    config_get_ptr()->input.joypad_map[setting.index_offset] = setting.index_offset;
    return 0;
}

int setting_action_left_bind_device(kesta_setting_t &setting)
{
    input_settings &input = config_get_ptr()->input;
    unsigned &pad = input.joypad_map[setting.index_offset];
    pad = std::min(pad, input.max_users);
    if (pad > 0)
        pad--;
    return 0;
}

// The place after the last pad stands for "disabled".
int setting_action_right_bind_device(kesta_setting_t &setting)
{
    input_settings &input = config_get_ptr()->input;
    unsigned &pad = input.joypad_map[setting.index_offset];
    if (pad < input.max_users)
        pad++;
    return 0;
}
