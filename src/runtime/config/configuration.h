// The main configuration file: finding or creating it, reading it into the settings and the global
// record, and writing them back. Also the per-core file that can take its place.
//
// Overrides are in overrides.h. Main thread only.
#pragma once

#include <string>

/// Resets the settings, and the global record's configurable fields, to the built-in and the
/// platform's defaults. What the command line fixed stays, as do a few settings that describe the
/// session (the state slot, the core path, the nickname). Blocks further reads by `config_load`.
void config_set_defaults();

/// The load at start-up: the defaults and the main file, unless reading is blocked, and then the
/// per-core file. A stored core path that names another program is dropped. The result is that of
/// `config_load_core_specific`.
bool config_load();

/// Reads one configuration, with the global record's appended files over it. An absent key or an
/// unusable value leaves its setting alone. With a null `path` the usual places are searched, and
/// a new file is made when there is none. False only when a given `path` cannot be read; nothing
/// has changed then.
bool config_load_file(const char *path, bool set_defaults);

/// As `config_load_file`, once the core has been chosen: the core path stays, while the file's save
/// directories win over the command line's and then count as fixed.
bool config_load_for_core(const std::string &path, bool set_defaults);

/// Names the per-core file in the global record and, when `core_specific_config` is on, reads it
/// in place of the main file. True when the setting is on and the file has a name.
bool config_load_core_specific();

/// Writes the settings to `path`, for its owner's eyes only. Keys of the file that are not ours
/// survive. False, with the file untouched, while overrides are active, when an existing file
/// cannot be read, and when writing fails.
bool config_save_file(const std::string &path);

/// Writes the settings to the per-core file, and turns `core_specific_config` on in the main file,
/// without which the next start would not look for it.
bool config_save_core_specific();

/// The main file that a start without `-c` would read, or make when there is none; empty when
/// there is no place for it (neither HOME nor XDG_CONFIG_HOME is set).
std::string config_main_file_place();

/// Whether `path` is one of the places where a start looks for the main file by itself.
bool config_path_is_usual(const std::string &path);

/// The directory of per-core and per-game files: `menu_config_directory`, or else the main file's.
/// Empty when neither is known.
std::string config_directory();

/// Hands the volume setting, which is in decibels, to the audio front.
void config_apply_volume();
