// The text form of binds: their names and values in configuration files and joypad profiles, and
// what the menu shows for them.
#pragma once

#include "input/input_binds.h"
#include "input/input_keymaps.h"
#include "ruzidaze-common/file/config_file.h"

#include <string>
#include <string_view>

// What each bind id is called. Beyond the last id: false, 0 and null.
bool input_config_bind_map_get_valid(unsigned id);
unsigned input_config_bind_map_get_meta(unsigned id);    // not 0 for a hotkey
const char *input_config_bind_map_get_base(unsigned id); // in configuration keys: "l_x_plus"
const char *input_config_bind_map_get_desc(unsigned id); // in the menu: "Left analog X+ (right)"

// The id with exactly this base name, else KESTA_BIND_LIST_END.
unsigned input_config_translate_str_to_bind_id(std::string_view base);

// What a user's configuration keys begin with. Null for the hotkeys of any user but the first.
const char *input_config_get_prefix(unsigned user, bool meta);

// Read PREFIX_BASE; PREFIX_BASE_btn and _btn_label; PREFIX_BASE_axis and _axis_label. A missing
// entry, a malformed hat and a malformed axis leave the bind as it was.
void input_config_parse_key(const config_file_t &conf, std::string_view prefix,
                            std::string_view base, zelto_keybind &bind);
void input_config_parse_joy_button(const config_file_t &conf, std::string_view prefix,
                                   std::string_view base, zelto_keybind &bind);
void input_config_parse_joy_axis(const config_file_t &conf, std::string_view prefix,
                                 std::string_view base, zelto_keybind &bind);

// The values that those entries are written with: "nul", "3" or "h0up"; "nul", "+2" or "-2".
std::string input_config_joykey_to_str(uint64_t joykey);
std::string input_config_joyaxis_to_str(uint32_t joyaxis);

// The menu's text for a bind. `auto_bind`, which may be null, is shown when the bind itself has
// neither button nor axis.
std::string input_config_get_bind_string(const zelto_keybind &bind, const zelto_keybind *auto_bind);
