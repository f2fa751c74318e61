/*
 * Moves binds between the run's settings and configuration entries, both for the main file and for
 * pad profiles. Reading and writing the main file share one walk over users and bind ids, so both
 * cover the same binds. Saving a profile walks the binds of one user under the fixed prefix
 * "input", and leaves out keyboard keys and unset buttons and axes.
 */
#include "runtime/config/config_binds.h"

#include "input/input_config.h"
#include "input/input_joypad.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/file/file_path.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// Calls `action(prefix, base, bind)` for every bind that has keys in the main file.
template <typename Action> void for_each_stored_bind(Action action)
{
    input_bind_tables &binds = config_get_ptr()->input.binds;
    for (unsigned user = 0; user < binds.size(); user++) {
        // The map's ids run without a gap from 0 to the first invalid one, which ends the walk.
        for (unsigned id = 0; input_config_bind_map_get_valid(id); id++) {
            const char *prefix = input_config_get_prefix(user, input_config_bind_map_get_meta(id));
            if (prefix && binds[user][id].valid)
                action(prefix, input_config_bind_map_get_base(id), binds[user][id]);
        }
    }
}

// Prefix "input", base "a" and suffix "_btn" give "input_a_btn". Without a suffix the result is
// the keyboard's key, "input_a".
std::string bind_key(std::string_view prefix, std::string_view base, std::string_view suffix = {})
{
    return std::string(prefix).append("_").append(base).append(suffix);
}

// With `save_empty`, an unset axis replaces what `conf` held under the key.
void save_keybind_axis(config_file_t &conf, std::string_view prefix, std::string_view base,
                       const zelto_keybind &bind, bool save_empty)
{
    if (save_empty || bind.joyaxis != JOYAXIS_NONE)
        config_set_string(conf, bind_key(prefix, base, "_axis"),
                          input_config_joyaxis_to_str(bind.joyaxis));
}

// A pad chooses its own name, so the name is outside data.
std::string profile_path(const input_settings &input, std::string name)
{
    // The parameter is an unsigned char because std::iscntrl() is undefined for negative values,
    // which bytes above 127 may have as plain char. "Pad/2" becomes "Pad_2".
    const auto is_unsafe = [](unsigned char c) { return c == '/' || std::iscntrl(c); };
    std::ranges::replace_if(name, is_unsafe, '_');
    // The driver's own folder is used only where it exists already. Otherwise the profile goes
    // straight into the autoconfiguration directory.
    const std::string driver_dir = fill_pathname_join(input.autoconfig_dir, input.joypad_driver);
    return fill_pathname_join(path_is_directory(driver_dir) ? driver_dir : input.autoconfig_dir,
                              name + ".cfg");
}

std::string storable_device_name(std::string name)
{
    // A value stands between quotes on one line, so a quote or a line break within the name would
    // end it early.
    std::erase_if(name, [](char c) { return c == '"' || c == '\n' || c == '\r'; });
    return name;
}

} // namespace

void config_read_binds(const config_file_t &conf)
{
    for_each_stored_bind([&](const char *prefix, const char *base, zelto_keybind &bind) {
        input_config_parse_key(conf, prefix, base, bind);
        input_config_parse_joy_button(conf, prefix, base, bind);
        input_config_parse_joy_axis(conf, prefix, base, bind);
    });
}

void config_write_binds(config_file_t &conf)
{
    for_each_stored_bind([&](const char *prefix, const char *base, const zelto_keybind &bind) {
        config_set_string(conf, bind_key(prefix, base),
                          input_keymaps_translate_zk_to_str(bind.key));
        // Unset buttons and axes are written too, so that a bind which the user has cleared
        // replaces the one in the file.
        save_keybind_joykey(conf, prefix, base, bind, true);
        save_keybind_axis(conf, prefix, base, bind, true);
    });
}

void save_keybind_joykey(config_file_t &conf, std::string_view prefix, std::string_view base,
                         const zelto_keybind &bind, bool save_empty)
{
    if (save_empty || bind.joykey != JOYKEY_NONE)
        config_set_string(conf, bind_key(prefix, base, "_btn"),
                          input_config_joykey_to_str(bind.joykey));
}

bool config_save_autoconf_profile(std::string_view name, unsigned user)
{
    const input_settings &input = config_get_ptr()->input;
    const std::string path = profile_path(input, std::string(name));
    const auto conf = config_file_new_for_update(path);
    const std::optional<unsigned> pad = input_joypad_of_user(user);
    if (!conf || !pad)
        return false;

    config_set_string(*conf, "input_driver", input.joypad_driver);
    // Names and ids are indexed by the pad, binds by the user. The two numbers can differ.
    config_set_string(*conf, "input_device", storable_device_name(input.device_names[*pad]));
    // The ids are written as a pair or not at all: a zero in either leaves out both.
    if (input.vid[*pad] != 0 && input.pid[*pad] != 0) {
        config_set_int(*conf, "input_vendor_id", input.vid[*pad]);
        config_set_int(*conf, "input_product_id", input.pid[*pad]);
    }
    for (unsigned id = 0; id < KESTA_CUSTOM_BIND_LIST_END; id++) {
        if (const zelto_keybind &bind = input.binds[user][id]; bind.valid) {
            const char *base = input_config_bind_map_get_base(id);
            save_keybind_joykey(*conf, "input", base, bind, false);
            save_keybind_axis(*conf, "input", base, bind, false);
        }
    }
    return config_file_write(*conf, path);
}
