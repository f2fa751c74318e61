// The input settings, the hotkeys and each user's binds.
#include "input/input_config.h"
#include "menu/menu_hash.h"
#include "menu/settings/catalogue.h"
#include "menu/settings/handlers.h"
#include "runtime/config/settings.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/string/string_format.h"

namespace catalogue {
namespace {

// What a user's bind is called: by the core's word for it, where the core names its buttons. Null
// for a bind that is to be hidden.
const char *bind_description(unsigned user, unsigned id)
{
    const input_settings &input = config_get_ptr()->input;
    if (!input.input_descriptor_label_show || id == KESTA_TURBO_ENABLE ||
        !global_get_ptr()->has_set.input_descriptors)
        return input_config_bind_map_get_desc(id);
    if (const char *described = runloop_system_info().input_desc_btn[user][id])
        return described;
    return input.input_descriptor_hide_unbound ? nullptr
                                               : menu_hash_to_str(MENU_TEXT_NOT_AVAILABLE);
}

void append_user_device_rows(open_group &group, unsigned user)
{
    input_settings &input = config_get_ptr()->input;
    const auto name = [&](const char *format) { return string_format(format, user + 1); };
    const auto text = [&](const char *what) { return group.subgroup + " " + what; };
    append(
        group,
        {
            CONFIG_UINT(name("input_ruzidaze_device_p%u"), text("Device Type"),
                        input.ruzidaze_device[user],
                        {.user = user,
                         .start = setting_action_start_ruzidaze_device_type,
                         .left = setting_action_left_ruzidaze_device_type,
                         .right = setting_action_right_ruzidaze_device_type,
                         .select = setting_action_right_ruzidaze_device_type,
                         .text = setting_get_string_representation_uint_ruzidaze_device}),
            CONFIG_UINT(name("input_player%u_analog_dpad_mode"), text("Analog To Digital Type"),
                        input.analog_dpad_mode[user],
                        {.user = user,
                         .left = setting_action_left_analog_dpad_mode,
                         .right = setting_action_right_analog_dpad_mode,
                         .select = setting_action_right_analog_dpad_mode,
                         .text = setting_get_string_representation_uint_analog_dpad_mode}),
            CONFIG_ACTION(name("input_player%u_joypad_index"), text("Device Index"),
                          {.user = user,
                           .start = setting_action_start_bind_device,
                           .left = setting_action_left_bind_device,
                           .right = setting_action_right_bind_device,
                           .select = setting_action_right_bind_device,
                           .text = get_string_representation_bind_device}),
            CONFIG_ACTION(name("input_player%u_bind_all"), text("Bind All"),
                          {.user = user, .ok = setting_action_ok_bind_all}),
            CONFIG_ACTION(name("input_player%u_bind_defaults"), text("Bind Default All"),
                          {.user = user, .ok = setting_action_ok_bind_defaults}),
            CONFIG_ACTION(name("input_player%u_bind_all_save_autoconfig"), text("Save Autoconfig"),
                          {.user = user, .ok = setting_action_ok_bind_all_save_autoconfig}),
        });
}

void append_user_bind_rows(open_group &group, unsigned user)
{
    input_bind_table &binds = config_get_ptr()->input.binds[user];
    for (unsigned id = 0; id < KESTA_CUSTOM_BIND_LIST_END; id++) {
        const char *description = bind_description(user, id);
        if (!description)
            continue;
        const std::string name =
            string_format("p%u_%s", user + 1, input_config_bind_map_get_base(id));
        const std::string text = group.subgroup + " " + description;
        append(group, {CONFIG_BIND(name, text, binds[id], {.user = user, .bind_id = id})});
    }
}

} // namespace

void setting_append_list_input_player_options(setting_list &list, unsigned user)
{
    const std::string title = string_format(menu_hash_to_str(MENU_TEXT_INPUT_USER_BINDS), user + 1);
    const std::string owner = string_format("%s %u", menu_hash_to_str(MENU_TEXT_USER), user + 1);
    open_group group = START_GROUP(list, menu_setting_user_binds_group_name(user), title);
    append(group, {START_SUB_GROUP(owner)});
    append_user_device_rows(group, user);
    append_user_bind_rows(group, user);
    END_GROUP(group);
}

void setting_append_list_input_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    open_group group = START_GROUP(list, "input_settings_begin", MENU_TEXT_INPUT);
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_UINT("input_max_users", MENU_TEXT_MAX_USERS, s.input.max_users,
                    {.range = between(1, INPUT_MAX_USERS)}),
        CONFIG_UINT("input_poll_type_behavior", MENU_TEXT_POLL_TYPE_BEHAVIOR,
                    s.input.poll_type_behavior, {.range = between(0, 2)}),
        CONFIG_UINT("input_menu_toggle_gamepad_combo", MENU_TEXT_MENU_TOGGLE_GAMEPAD_COMBO,
                    s.input.menu_toggle_gamepad_combo, {.range = between(0, 2)}),
        CONFIG_BOOL("input_remap_binds_enable", MENU_TEXT_REMAP_BINDS_ENABLE,
                    s.input.remap_binds_enable),
        CONFIG_BOOL("input_autodetect_enable", MENU_TEXT_AUTOCONFIG_ENABLE,
                    s.input.autodetect_enable),
        CONFIG_BOOL("input_descriptor_label_show", MENU_TEXT_DISPLAY_INPUT_DESCRIPTOR_LABELS,
                    s.input.input_descriptor_label_show, {.flags = ADVANCED}),
        CONFIG_BOOL("input_descriptor_hide_unbound", MENU_TEXT_HIDE_UNBOUND_CORE_INPUT_DESCRIPTORS,
                    s.input.input_descriptor_hide_unbound, {.flags = ADVANCED}),
        START_SUB_GROUP("Turbo/Deadzone"),
        CONFIG_FLOAT("input_axis_threshold", MENU_TEXT_INPUT_AXIS_THRESHOLD, s.input.axis_threshold,
                     {.range = between(0, 1, 0.001f), .format = "%.3f"}),
        CONFIG_UINT("input_turbo_period", MENU_TEXT_TURBO_PERIOD, s.input.turbo_period,
                    {.range = at_least(1), .flags = ADVANCED}),
        CONFIG_UINT("input_duty_cycle", MENU_TEXT_DUTY_CYCLE, s.input.turbo_duty_cycle,
                    {.range = at_least(1), .flags = ADVANCED}),
        START_SUB_GROUP("Binds"),
        CONFIG_ACTION("input_hotkey_binds", MENU_TEXT_INPUT_HOTKEY_BINDS),
    };
    append(group, rows);
    for (unsigned user = 0; user < INPUT_MAX_USERS; user++) {
        const std::string name = string_format("%u_input_binds_list", user + 1);
        append(group,
               {CONFIG_ACTION(name, menu_setting_user_binds_group_name(user), {.user = user})});
    }
    END_GROUP(group);
}

void setting_append_list_input_hotkey_options(setting_list &list)
{
    input_bind_table &binds = config_get_ptr()->input.binds[0];
    open_group group = START_GROUP(list, "input_hotkey_binds_begin", MENU_TEXT_INPUT_HOTKEY_BINDS);
    append(group, {START_SUB_GROUP("State")});
    for (unsigned id = KESTA_CUSTOM_BIND_LIST_END; id < KESTA_BIND_LIST_END; id++)
        append(group,
               {CONFIG_BIND(input_config_bind_map_get_base(id), input_config_bind_map_get_desc(id),
                            binds[id], {.bind_id = id})});
    END_GROUP(group);
}

} // namespace catalogue
