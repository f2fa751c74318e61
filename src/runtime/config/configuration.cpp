/*
 * Finds, loads and saves the settings files: the main one, those appended to it, and one for a
 * single core. A load goes through config_load_file(), which opens the file, sets the defaults if
 * asked, and hands over to read_configuration() to fill the run's two global records and settle
 * the directories. Loading for a core wraps this, so that the file can set the save directories
 * but not replace the core's path. A save updates the file in place of starting afresh, puts
 * refused values back, and is declined while overrides are active.
 */
#include "runtime/config/configuration.h"

#include "audio/audio_driver.h"
#include "frontend/frontend_driver.h"
#include "runtime/config/config_keys.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/performance.h"
#include "runtime/runloop.h"
#include "runtime/special_paths.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// Optional: where it cannot be read, a new file starts from an empty configuration.
constexpr const char *SKELETON_PATH = "/mnt/Kestavane/kestavane.cfg";
constexpr float DECIBELS_PER_DECADE = 20;

// ---- Finding the main file

// In the order of the search. A new file goes to the first place.
std::vector<std::string> main_file_places()
{
    // XDG_CONFIG_HOME replaces "$HOME/.config" and is not searched beside it; an empty one counts
    // as unset. The hidden file straight in HOME comes last. With neither variable set the list is
    // empty, and callers have to expect that.
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    std::vector<std::string> places;
    if (!string_is_empty(xdg))
        places.push_back(fill_pathname_join(xdg, "kestavane/kestavane.cfg"));
    else if (home)
        places.push_back(fill_pathname_join(home, ".config/kestavane/kestavane.cfg"));
    if (home)
        places.push_back(fill_pathname_join(home, ".kestavane.cfg"));
    std::erase(places, ""); // too long
    return places;
}

constexpr std::string_view UNSAVED = "Settings are not saved.";

std::unique_ptr<config_file_t> create_main_file(const std::string &path)
{
    const std::string folder = fill_pathname_basedir(path);
    if (!path_mkdir(folder)) {
        kesta_report_unwritable_folder(folder, errno, UNSAVED);
        return nullptr;
    }

    std::unique_ptr<config_file_t> conf = config_file_new(SKELETON_PATH);
    if (conf)
        KESTA_WARN("Config: using skeleton config \"%s\" as base for a new config file.\n",
                   SKELETON_PATH);
    else
        conf = config_file_new();
    // Set after the skeleton is read, so it holds whatever the skeleton says.
    config_set_bool(*conf, "config_save_on_exit", true);

    // Something that is there but could not be read is still the user's.
    if (path_is_valid(path)) {
        KESTA_ERR("Failed to create new config file in: \"%s\".\n", path.c_str());
        return nullptr;
    }
    if (!config_file_write(*conf, path, file_access::owner_only)) {
        KESTA_ERR("Failed to create new config file in: \"%s\".\n", path.c_str());
        kesta_report_unwritable_folder(folder, errno, UNSAVED);
        return nullptr;
    }
    KESTA_WARN("Config: Created new config file in: \"%s\".\n", path.c_str());
    // config_load_file() takes the main file's path from here, and what was just built came from
    // the skeleton or from nothing.
    conf->path = path;
    return conf;
}

// A settings file that is there but cannot be read is named with the reason: otherwise its
// settings would not apply without a word.
bool report_unreadable(const std::string &path)
{
    // Taken before path_is_valid(), whose own system calls may change errno.
    const int error = errno;
    // False means that nothing is there, and leaves it to the caller whether that deserves a
    // message.
    if (!path_is_valid(path))
        return false;
    kesta_notice("Cannot read the settings file %s: %s. Its settings do not apply.\n", path.c_str(),
                 std::strerror(error));
    return true;
}

std::unique_ptr<config_file_t> read_settings_file(const std::string &path)
{
    std::unique_ptr<config_file_t> conf = config_file_new(path);
    // The result is not needed: a missing file is normal while the places are searched, and the
    // null return tells the caller enough.
    if (!conf)
        report_unreadable(path);
    return conf;
}

std::unique_ptr<config_file_t> find_or_create_main_file()
{
    const std::vector<std::string> places = main_file_places();
    // An unreadable file is reported but does not end the search. If no place yields a file, only
    // the first is tried for a new one, and create_main_file() declines if something is there.
    for (const std::string &place : places) {
        KESTA_LOG("Looking for config in: \"%s\".\n", place.c_str());
        if (std::unique_ptr<config_file_t> conf = read_settings_file(place))
            return conf;
    }
    return places.empty() ? nullptr : create_main_file(places.front());
}

// ---- Reading

void append_files(config_file_t &conf, std::string_view list)
{
    for (const string_list_elem &file : string_split(list, "|")) {
        KESTA_LOG("Config: appending config \"%s\"\n", file.data.c_str());
        // The error is logged only for a file that does not exist, since report_unreadable() has
        // already told the user about one that does.
        if (!config_append_file(conf, file.data) && !report_unreadable(file.data))
            KESTA_ERR("Config: failed to append config \"%s\"\n", file.data.c_str());
    }
}

// Ties one kind of save to its key, its extension and the fields that it fills. It holds
// references, so it must not outlive the records; here it lives for one call.
struct save_place {
    const char *key;
    const char *extension;
    const std::string &platform_directory;
    std::string &directory;
    std::string &file;
};

void read_save_directory(const config_file_t &conf, const save_place &place)
{
    std::string value;
    if (!config_get_path(conf, place.key, value))
        return;
    // Only the directory changes here. The file name set earlier stays.
    if (value == "default") {
        place.directory = place.platform_directory;
    } else if (path_is_directory(value) || (!path_is_valid(value) && path_mkdir(value))) {
        // For the folder "/saves", a content name of "game" and the extension ".srm", the file
        // becomes "/saves/game.srm".
        place.directory = value;
        place.file = fill_pathname_join(value, kesta_content_file_name()) + place.extension;
    } else {
        // Kept as it is written, for the card that holds it may only be missing for now.
        kesta_notice("The folder %s of %s cannot be made: %s. The files go beside the game.\n",
                     value.c_str(), place.key,
                     path_is_valid(value) ? "a file is in the way" : std::strerror(errno));
        place.directory = value;
    }
}

void read_save_directories(const config_file_t &conf, global_t &global)
{
    // A path marked as set is not touched by the file. config_load_for_core() lowers both marks
    // for the time of its load, so that a core's file can choose its own directories.
    if (!global.has_set.save_path)
        read_save_directory(conf, {"savefile_directory", ".srm", g_defaults.dir.sram,
                                   global.dir.savefile, global.name.savefile});
    if (!global.has_set.state_path)
        read_save_directory(conf, {"savestate_directory", ".state", g_defaults.dir.savestate,
                                   global.dir.savestate, global.name.savestate});
}

void check_directories(const config_file_t &conf, settings_t &settings)
{
    // Made as the configuration's own folders are. One that cannot be made stays in the settings,
    // for the card that holds it may only be missing for now.
    kesta_make_folder(settings.screenshot_directory);
    if (path_is_directory(settings.ruzidaze)) {
        KESTA_WARN("\"ruzidaze_path\" is a directory, using this for \"ruzidaze_directory\" "
                   "instead.\n");
        settings.ruzidaze_directory = settings.ruzidaze;
        settings.ruzidaze.clear();
    }
    // Without the key in the file, a directory that the defaults have put there is dropped too.
    if (!config_entry_exists(conf, "system_directory") || settings.system_directory.empty()) {
        KESTA_WARN("SYSTEM DIR is empty, assume CONTENT DIR\n");
        settings.system_directory.clear();
    }
}

std::string default_history_path(const settings_t &settings, const global_t &global)
{
    constexpr std::string_view name = "content_history.lpl";
    // Without a history directory the list is placed relative to the main file, so
    // global.path.config has to be known by now.
    if (settings.content_history_directory.empty())
        return fill_pathname_resolve_relative(global.path.config, name);
    return fill_pathname_join(settings.content_history_directory, name);
}

void read_configuration(config_file_t &conf)
{
    settings_t &settings = *config_get_ptr();
    global_t &global = *global_get_ptr();
    // The extra files are merged before any key is read, so the checks below see one
    // configuration, not several.
    append_files(conf, global.path.append_config);

    *perfcnt_enable_ptr() = false;
    // The order matters. The report prints what the reading refused and notes the values just
    // read, and the volume and the directory checks work on those same values.
    config_keys_read(conf);
    config_keys_report_unknown(conf);
    config_apply_volume();
    check_directories(conf, settings);
    read_save_directories(conf, global);
    if (settings.content_history_path.empty())
        settings.content_history_path = default_history_path(settings, global);
}

// The two programs share the file, and each holds one core. Left in force, the other's path would
// go into the history with this one's games, and would be started for them.
void forget_other_program(std::string &core_path)
{
    // A path at which no file exists is left alone. Only one that exists and is not this program
    // is cleared.
    if (path_file_exists(core_path) && !path_is_same(core_path, fill_pathname_application_path()))
        core_path.clear();
}

void load_main_file()
{
    const std::string &path = global_get_ptr()->path.config;
    // Set here, and not by the call below, so that the defaults also hold when no file can be
    // opened.
    config_set_defaults();
    const bool loaded = config_load_file(path.empty() ? nullptr : path.c_str(), false);
    // `path` refers to the global record, and a load without a path fills it in. It is still empty
    // here only if no main file was found or created.
    if (path.empty())
        KESTA_LOG("Loading default config.\n");
    else
        KESTA_LOG("Config: loading config from: %s.\n", path.c_str());
    if (!loaded && !path_is_valid(path))
        KESTA_ERR("Config: couldn't find config at path: \"%s\"\n", path.c_str());
    forget_other_program(config_get_ptr()->ruzidaze);
}

} // namespace

bool config_load()
{
    const settings_t &settings = *config_get_ptr();
    global_t &global = *global_get_ptr();
    // Must come before the reload, which overwrites the run's values. The path is still that of
    // the core loaded before; config_load_core_specific() replaces it at the end.
    if (!global.path.core_specific_config.empty() && settings.config_save_on_exit &&
        settings.core_specific_config)
        config_save_file(global.path.core_specific_config);

    global.has_set.input_descriptors = false;
    if (!kesta_ctl(KESTA_CTL_IS_BLOCK_CONFIG_READ))
        load_main_file();
    // False is also the ordinary outcome without a core or with core-specific settings off, so it
    // does not mean that the main file failed to load.
    return config_load_core_specific();
}

bool config_load_file(const char *path, bool set_defaults)
{
    const std::unique_ptr<config_file_t> conf =
        path ? read_settings_file(path) : find_or_create_main_file();
    // Doing without a main file counts as success, while a file that was asked for by name and
    // cannot be opened does not.
    if (!conf)
        return path == nullptr;
    // Stored before the reading, because the default history path is derived from it.
    if (!path)
        global_get_ptr()->path.config = conf->path;
    // Only once the file is open, so that a failed load leaves the present settings as they are.
    if (set_defaults)
        config_set_defaults();
    read_configuration(*conf);
    return true;
}

bool config_load_core_specific()
{
    settings_t &settings = *config_get_ptr();
    global_t &global = *global_get_ptr();
    std::string &path = global.path.core_specific_config;
    // Cleared before the early returns, or the next config_load() could save the settings into the
    // file of an earlier core.
    path.clear();
    const std::string core = kesta_core_path();
    if (core.empty() || config_directory().empty())
        return false;

    if (!settings.menu_config_directory.empty())
        path_resolve_realpath(settings.menu_config_directory);
    // Kept even when the setting is off, because config_save_core_specific() writes to this path
    // and turns the setting on.
    path = fill_pathname_dir(config_directory(), core, ".cfg");
    if (!settings.core_specific_config || path.empty())
        return false;

    KESTA_LOG("Config: loading core-specific config from: %s.\n", path.c_str());
    // A missing file is no failure: the settings already loaded stay in force, and the function
    // goes on to return true.
    if (!config_load_for_core(path, true))
        KESTA_WARN("Config: core-specific config not found, reusing last config.\n");
    // The load may have switched this off, through the defaults or the file's own entry. Left off,
    // the next config_load() would not save this core's settings.
    settings.core_specific_config = true;
    // Repeated here for a load that failed, after which config_load_for_core() has put back the
    // earlier marks.
    global.has_set.save_path = global.has_set.state_path = true;
    return true;
}

bool config_load_for_core(const std::string &path, bool set_defaults)
{
    auto &has_set = global_get_ptr()->has_set;
    const auto had_set = has_set;
    // The defaults and the file can both change this path, so it is set aside and put back after a
    // successful load.
    const std::string core_path = config_get_ptr()->ruzidaze;

    has_set.save_path = has_set.state_path = false;
    if (!config_load_file(path.c_str(), set_defaults)) {
        has_set = had_set;
        return false;
    }
    has_set.save_path = has_set.state_path = true;
    config_get_ptr()->ruzidaze = core_path;
    return true;
}

bool config_save_file(const std::string &path)
{
    if (runloop_ctl(RUNLOOP_CTL_IS_OVERRIDES_ACTIVE))
        return false;
    // Replacing a folder or a device would be the end of it.
    if (struct stat status = {}; stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        // stat() follows links, so a link to a regular file does not end up here, nor does a path
        // with nothing at it.
        KESTA_ERR("Not saving the settings over \"%s\", which is not a file.\n", path.c_str());
        return false;
    }
    const std::unique_ptr<config_file_t> conf = config_file_new_for_update(path);
    if (!conf)
        return false;

    KESTA_LOG("Saving config at path: \"%s\"\n", path.c_str());
    // The refused values go in after the settings, since they are compared with what was just
    // written, and before the file is stored.
    config_keys_write(*conf);
    config_keys_keep_refused(*conf, path);
    return config_file_write(*conf, path, file_access::owner_only);
}

bool config_save_core_specific()
{
    const kesta_path_t &paths = global_get_ptr()->path;
    if (!config_save_file(paths.core_specific_config))
        return false;

    // Only one key of the main file is changed, in place of a full save: the run's values may be
    // the core's own and belong in the file written above.
    const std::unique_ptr<config_file_t> main_file = config_file_new_for_update(paths.config);
    if (!main_file)
        return false;
    // Where the key is already on, the main file is not rewritten.
    if (bool on = false; config_get_bool(*main_file, "core_specific_config", on) && on)
        return true;
    config_set_bool(*main_file, "core_specific_config", true);
    return config_file_write(*main_file, paths.config, file_access::owner_only);
}

// The first place that has a file, or else the one where a new file would go. Nothing is created,
// and the result is empty if there is no place at all.
std::string config_main_file_place()
{
    const std::vector<std::string> places = main_file_places();
    for (const std::string &place : places)
        if (path_file_exists(place))
            return place;
    return places.empty() ? std::string() : places.front();
}

// Compares text, so another spelling of a usual place is not recognised.
bool config_path_is_usual(const std::string &path)
{
    return std::ranges::count(main_file_places(), path) != 0;
}

std::string config_directory()
{
    const std::string &chosen = config_get_ptr()->menu_config_directory;
    const std::string &main_file = global_get_ptr()->path.config;
    // The chosen directory wins, then the main file's folder. With neither, the result is empty,
    // which config_load_core_specific() takes as a reason to stop.
    return !chosen.empty() || main_file.empty() ? chosen : fill_pathname_basedir(main_file);
}

void config_apply_volume()
{
    // The setting is in decibels and the driver takes a factor: 0 gives 1, 20 gives 10, and -20
    // gives 0.1.
    const float decibels = config_get_ptr()->audio.volume;
    audio_driver_set_volume_gain(std::pow(10.0f, decibels / DECIBELS_PER_DECADE));
}
