// The vocabulary of the main configuration file. One table (key_table.cpp) ties each key to its
// field; reading, writing and resetting to the defaults all walk it.
#pragma once

#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "ruzidaze-common/file/config_file.h"

#include <limits>
#include <string>
#include <variant>
#include <vector>

/// Keys that are not one value in one field, and have code of their own. Either may be null.
struct config_section {
    void (*read)(const config_file_t &conf);
    void (*write)(config_file_t &conf);
};

/// How a key is treated, beyond what the type of its field says.
enum config_key_flag : unsigned {
    CONFIG_HEX = 1 << 0,
    CONFIG_IDENT = 1 << 1,          ///< A text that is cut to 31 bytes.
    CONFIG_LONG_IDENT = 1 << 2,     ///< A text that is cut to 63 bytes.
    CONFIG_EXPAND = 1 << 3,         ///< "~" and ":/" are expanded when it is read.
    CONFIG_ABBREVIATE = 1 << 4,     ///< They are put back when it is written.
    CONFIG_READS_DEFAULT = 1 << 5,  ///< "default" is read as empty.
    CONFIG_WRITES_DEFAULT = 1 << 6, ///< Empty is written as "default".
    CONFIG_CLAMP = 1 << 7,          ///< A number outside the range is moved into it, not refused.
    CONFIG_NOT_READ = 1 << 8,
    CONFIG_NOT_WRITTEN = 1 << 9,
    CONFIG_KEPT = 1 << 10, ///< Resetting to the defaults leaves it alone.

    CONFIG_PATH = CONFIG_EXPAND | CONFIG_ABBREVIATE,
    CONFIG_DIRECTORY = CONFIG_PATH | CONFIG_READS_DEFAULT | CONFIG_WRITES_DEFAULT,
};

/// The usable values of a number, ends included. No range holds an infinity or a NaN.
struct config_range {
    double lowest = std::numeric_limits<float>::lowest();
    double highest = std::numeric_limits<float>::max();
};

struct config_key {
    const char *name; ///< For a key that every user has, "%u" stands for the user's number.
    std::variant<bool *, int *, unsigned *, float *, std::string *, config_section> field;
    unsigned flags = 0;
    config_range range = {};
    unsigned user = 0; ///< Counted from 1.
};

/// Every key of this program in the order of writing, tied to the fields of these two records. What
/// the command line has fixed is marked as neither read nor reset.
std::vector<config_key> config_key_table(settings_t &settings, global_t &global);

/// Reads every key that `conf` has, and whose value is usable, into the run's records. A value that
/// is not usable is reported with its file and line, once in a run, and leaves its field alone.
void config_keys_read(const config_file_t &conf);

/// Once `conf` has been read: reports, once in a run, each of its lines that is no entry and each
/// key that is no setting.
void config_keys_report_unknown(const config_file_t &conf);

/// After `config_keys_write` for the file at `path`: where a value of that file was refused and
/// the setting has not changed since, the user's value stays in place of the setting's.
void config_keys_keep_refused(config_file_t &conf, std::string_view path);

/// Sets every key from the run's records.
void config_keys_write(config_file_t &conf);

/// A set of values for the keys.
struct config_values {
    settings_t settings;
    global_t global;
};

/// Gives the run's records these values, except in keys that have one of `skipped_flags`. Fields
/// that no key stores stay as they are.
void config_keys_assign(config_values &values, unsigned skipped_flags);
