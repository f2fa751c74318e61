/*
 * Saves the settings to a file and tells on screen or in the log how it went. One command writes
 * to a path already in use and stands back while overrides are active. The other picks a free name
 * in the configuration directory, writes what is in force there and makes that file the main one.
 */
#include "runtime/config_commands.h"

#include "intl/msg_hash.h"
#include "runtime/config/configuration.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/file/file_path.h"

namespace {

constexpr unsigned MAX_CONFIGS_OF_A_CORE = 16;

void announce_save(const std::string &path, bool saved)
{
    runloop_announce(
        (saved ? "Saved new config to \"" : "Failed saving config to \"") + path + "\".", saved);
}

// The suffixes tried are ".cfg", "-1.cfg" and so on to "-15.cfg", and the first name not yet taken
// wins. With all 16 taken, or with no core file on disk, the name is made from the current time
// instead.
std::string unused_config_path(const std::string &directory)
{
    const std::string core = kesta_core_path();
    for (unsigned i = 0; i < MAX_CONFIGS_OF_A_CORE && path_file_exists(core); ++i) {
        const std::string suffix = i == 0 ? ".cfg" : "-" + std::to_string(i) + ".cfg";
        std::string path =
            fill_pathname_join(directory, fill_pathname(path_basename(core), suffix));
        if (!path_is_valid(path))
            return path;
    }
    KESTA_WARN("Cannot infer new config path. Use current time.\n");
    return fill_pathname_join(directory, fill_dated_filename("cfg"));
}

} // namespace

void event_save_current_config()
{
    const settings_t &settings = *config_get_ptr();
    const kesta_path_t &paths = global_get_ptr()->path;
    const bool per_core = settings.core_specific_config && !paths.core_specific_config.empty();
    const std::string &path = per_core ? paths.core_specific_config : paths.config;
    // What a game or core override changed belongs to that game or core, not to every game.
    if (settings.config_save_on_exit && runloop_ctl(RUNLOOP_CTL_IS_OVERRIDES_ACTIVE)) {
        runloop_announce("Not saving config to \"" + path +
                         "\": an override of this game or core is in force.");
        return;
    }
    if (!settings.config_save_on_exit) {
        KESTA_LOG("Not saving config to \"%s\": config_save_on_exit is off.\n", path.c_str());
        return;
    }
    announce_save(path, !paths.config.empty() &&
                            (per_core ? config_save_core_specific() : config_save_file(path)));
}

bool event_save_core_config()
{
    const std::string directory = config_directory();
    if (directory.empty()) {
        runloop_announce(msg_hash_to_str(MSG_CONFIG_DIRECTORY_NOT_SET), false);
        return false;
    }
    const std::string path = unused_config_path(directory);

    // Overrides must stay out of the main file, but this one is meant to hold all that is in force.
    const bool overrides = runloop_ctl(RUNLOOP_CTL_IS_OVERRIDES_ACTIVE);
    // The flag is down only during the write. It goes up again whether or not the write worked,
    // since the overrides themselves are still loaded.
    runloop_ctl(RUNLOOP_CTL_UNSET_OVERRIDES_ACTIVE);
    const bool saved = config_save_file(path);
    if (overrides)
        runloop_ctl(RUNLOOP_CTL_SET_OVERRIDES_ACTIVE);

    // After a failed write the old path stays in use, so later saves still go there.
    if (saved)
        global_get_ptr()->path.config = path;
    announce_save(path, saved);
    return saved;
}
