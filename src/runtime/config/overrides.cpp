/*
 * Lays a core's and a game's own .cfg files over the configuration, takes them off again, and
 * loads the matching .rmp input remaps. An override goes in by way of the global record: its files
 * are named in append_config, and config_load_for_core then reads the configuration again with
 * them on top. The state from before is held in before_override until config_unload_override puts
 * it back. Remaps go straight to the input code and have no snapshot. Both kinds need a known core
 * and game, so they can load only once those are named.
 */
#include "runtime/config/overrides.h"

#include "input/input_remapping.h"
#include "runtime/config/config_keys.h"
#include "runtime/config/configuration.h"
#include "runtime/log.h"
#include "runtime/performance.h"
#include "runtime/runloop.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_list.h"

#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr unsigned MESSAGE_PRIORITY = 1;
constexpr unsigned MESSAGE_FRAMES = 100;

// Everything that a configuration file can change.
struct snapshot {
    // The initializers copy the live state, so making a snapshot is what takes it.
    config_values values{*config_get_ptr(), *global_get_ptr()};
    bool verbose = *zelto_main_verbosity();
    bool perfcnt_enable = *perfcnt_enable_ptr();
};

// The state without overrides; null when there is none to go back to.
std::unique_ptr<snapshot> before_override;

struct running_game {
    std::string core;
    std::string game;
};

std::optional<running_game> running_game_names()
{
    running_game names = {
        .core = std::string(string_or_empty(runloop_system_info().info.library_name)),
        .game = fill_pathname_base(global_get_ptr()->name.base),
    };
    return names.core.empty() || names.game.empty() ? std::nullopt : std::optional(names);
}

// A core's or a game's own file.
struct own_file {
    std::string path;
    std::unique_ptr<config_file_t> conf; // null when it cannot be read
};

// A core Foo and a game Bar under /cfg give /cfg/Foo/Foo.cfg and /cfg/Foo/Bar.cfg: the game's file
// lies in the core's directory too.
own_file open_own_file(std::string_view directory, const std::string &core,
                       const std::string &file_name)
{
    own_file file = {fill_pathname_join(directory, core + '/' + file_name), nullptr};
    if (!file.path.empty())
        file.conf = config_file_new(file.path);
    return file;
}

// The game's comes last, and so wins.
string_list find_overrides(std::string_view directory, const running_game &names)
{
    string_list found;
    for (const auto &[kind, name] : {std::pair("core", names.core), {"game", names.game}}) {
        const own_file file = open_own_file(directory, names.core, name + ".cfg");
        KESTA_LOG("Overrides: %s%s-specific overrides found at %s\n", file.conf ? "" : "no ", kind,
                  file.path.c_str());
        if (file.conf)
            string_list_append(found, file.path);
    }
    return found;
}

// Asked only once files have been found, so that the log mentions a refusal only when there was
// something to refuse.
bool overrides_allowed()
{
    if (config_get_ptr()->core_specific_config) {
        KESTA_LOG("Overrides: can't use overrides with with per-core configs, disabling "
                  "overrides\n");
        return false;
    }
    if (global_get_ptr()->netplay.enable) {
        KESTA_WARN("Overrides: can't use overrides in conjunction with netplay, disabling "
                   "overrides\n");
        return false;
    }
    return true;
}

// Without a file the remaps go back to their defaults, so that those of an earlier game do not
// linger.
bool load_remap(const own_file &file, const char *kind, const char *message)
{
    KESTA_LOG("Remaps: %s%s-specific remap found at %s\n", file.conf ? "" : "no ", kind,
              file.path.c_str());
    if (!file.conf) {
        input_remapping_set_defaults();
        return false;
    }
    if (!input_remapping_load_file(*file.conf, file.path))
        return false;
    runloop_msg_queue_push(message, MESSAGE_PRIORITY, MESSAGE_FRAMES, true);
    return true;
}

} // namespace

bool config_load_override()
{
    const std::optional<running_game> names = running_game_names();
    const std::string directory = config_directory();
    if (!names || directory.empty())
        return false;
    const string_list overrides = find_overrides(directory, *names);
    if (overrides.empty() || !overrides_allowed())
        return false;

    // Must come before append_config is changed, as the failure path below takes the old list from
    // it.
    auto before = std::make_unique<snapshot>();
    kesta_path_t &paths = global_get_ptr()->path;
    paths.append_config.clear();
    string_list_join_concat(paths.append_config, overrides, "|");
    if (!config_load_for_core(paths.config, false)) {
        paths.append_config = before->values.global.path.append_config;
        return false;
    }

    // When overrides are loaded twice without an unload, the second snapshot already contains the
    // first ones. The older snapshot is therefore kept.
    if (!before_override)
        before_override = std::move(before);
    runloop_msg_queue_push("Configuration override loaded", MESSAGE_PRIORITY, MESSAGE_FRAMES, true);
    return true;
}

bool config_unload_override()
{
    // Moving the pointer out leaves before_override null, so a second unload returns false and
    // restores nothing.
    const std::unique_ptr<snapshot> before = std::move(before_override);
    if (!before)
        return false;

    // A restart or a change of core may be pending, and is carried out through this path.
    before->values.settings.ruzidaze = config_get_ptr()->ruzidaze;
    // With 0 no key is left out, unlike in config_set_defaults: an override can change CONFIG_KEPT
    // settings too.
    config_keys_assign(before->values, 0);
    *zelto_main_verbosity() = before->verbose;
    *perfcnt_enable_ptr() = before->perfcnt_enable;
    config_apply_volume();
    global_get_ptr()->path.append_config.clear();
    KESTA_LOG("Overrides: configuration overrides unloaded, original configuration restored\n");
    return true;
}

bool config_load_remap()
{
    const std::optional<running_game> names = running_game_names();
    if (!names)
        return false;
    const auto &[core, game] = *names;
    KESTA_LOG("Remaps: core name: %s\n", core.c_str());
    KESTA_LOG("Remaps: game name: %s\n", game.c_str());

    const std::string &directory = config_get_ptr()->input_remapping_directory;
    if (directory.empty())
        return false;
    KESTA_LOG("Remaps: remap directory: %s\n", directory.c_str());

    // The core's file is read only when the game has none that loads.
    return load_remap(open_own_file(directory, core, game + ".rmp"), "game",
                      "Game remap file loaded") ||
           load_remap(open_own_file(directory, core, core + ".rmp"), "core",
                      "Core remap file loaded");
}
