// Binds in configuration files: those of every user in the main file, and one pad's in an
// autoconfiguration profile. Parsing a single bind is the input front's business.
#pragma once

#include "input/input_binds.h"
#include "ruzidaze-common/file/config_file.h"

#include <string_view>

/// Reads the key, button and axis of every valid bind of every user that `conf` mentions.
void config_read_binds(const config_file_t &conf);

/// Writes the key, button and axis of every valid bind of every user.
void config_write_binds(config_file_t &conf);

/// Writes the key "PREFIX_BASE_btn". A bind without a button is written as "nul" when `save_empty`
/// is set, and otherwise left out.
void save_keybind_joykey(config_file_t &conf, std::string_view prefix, std::string_view base,
                         const zelto_keybind &bind, bool save_empty);

/// Saves a user's pad binds, for the pad that the user holds, as the profile `name` in the
/// autoconfiguration directory. The name may be a device's own: it cannot lead out of that
/// directory.
bool config_save_autoconf_profile(std::string_view name, unsigned user);
