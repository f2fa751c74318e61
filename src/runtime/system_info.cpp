/*
 * Keeps the process's one record of what the running core reported, along with the manager of its
 * options. Initialisation asks the core for its description and replaces null texts with
 * fallbacks. For options, a game-specific file that exists wins over the shared file, and the run
 * loop's flag records which was taken. Freeing writes the options out before the manager goes, so
 * it has to happen before the record is reset.
 */
#include "runtime/system_info.h"

#include "audio/audio_driver.h"
#include "gfx/video_driver.h"
#include "intl/msg_hash.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/core_options.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/file/file_path.h"
#include "ui/ui_companion_driver.h"

#include <utility>

namespace {

kesta_system_info_t system_info;

std::string shared_options_path()
{
    const std::string &configured = config_get_ptr()->core_options_path;
    const std::string &config = global_get_ptr()->path.config;
    // A configured path wins. With neither that nor a configuration file to resolve against, the
    // result is the empty configured path.
    if (!configured.empty() || config.empty())
        return configured;
    return fill_pathname_resolve_relative(config, "kestavane-core-options.cfg");
}

// Empty unless the game has options of its own and they are to be used.
std::string game_options_path()
{
    if (!config_get_ptr()->game_specific_options)
        return {};
    const std::string path = kesta_game_options_validate(false);
    return path_file_exists(path) ? path : std::string();
}

void notify_companion()
{
    if (ui_companion_is_on_foreground())
        ui_companion_driver_notify_refresh();
}

} // namespace

kesta_system_info_t &runloop_system_info()
{
    return system_info;
}

void system_info_init()
{
    zelto_system_info &info = system_info.info;
    core_ctl(CORE_CTL_ZELTO_GET_SYSTEM_INFO, &info);
    // The record keeps these pointers, so a null is replaced here once and later readers can print
    // both texts unchecked.
    if (!info.library_name)
        info.library_name = msg_hash_to_str(MSG_UNKNOWN);
    if (!info.library_version)
        info.library_version = "v0";
    video_driver_ctl(KESTA_DISPLAY_CTL_SET_TITLE_BUF);
    // A std::string cannot be built from null, hence the fallback. It goes only into the copy:
    // info.valid_extensions itself stays null.
    system_info.valid_extensions = info.valid_extensions ? info.valid_extensions : "zip";
}

void system_info_free()
{
    // Has to come before the reset below, which would drop the manager's pointer without writing
    // or freeing it.
    system_info_free_options();
    audio_driver_ctl(KESTA_AUDIO_CTL_UNSET_CALLBACK);
    system_info = {};
}

void system_info_init_options(const zelto_variable &announcement)
{
    std::string path = game_options_path();
    if (path.empty()) {
        runloop_ctl(RUNLOOP_CTL_UNSET_GAME_OPTIONS_ACTIVE);
        path = shared_options_path();
    } else {
        KESTA_LOG("Per-Game Options: game-specific core options found at %s\n", path.c_str());
        runloop_ctl(RUNLOOP_CTL_SET_GAME_OPTIONS_ACTIVE);
    }
    // The new manager is built first, then swapped in, and only then is the previous one freed. A
    // first call passes null to core_option_free.
    core_option_free(std::exchange(system_info.core_options, core_option_new(path, &announcement)));
}

bool system_info_free_options()
{
    // Taking the pointer out first means that a second call finds null and returns false without
    // writing again.
    core_option_manager_t *options = std::exchange(system_info.core_options, nullptr);
    if (!options)
        return false;

    // Reading the path also clears it, so the next core's options do not go to this game's file.
    const std::string game_path = std::exchange(global_get_ptr()->path.core_options_path, {});
    if (game_path.empty())
        core_option_flush(options);
    else
        core_option_flush_game_specific(options, game_path);
    core_option_free(options);
    return runloop_ctl(RUNLOOP_CTL_UNSET_GAME_OPTIONS_ACTIVE);
}

bool system_info_get_option(zelto_variable &variable)
{
    // Only a missing manager gives false. True does not promise a value: it may still be null,
    // which the log shows as "N/A".
    if (!system_info.core_options)
        return false;
    KESTA_LOG("Environ GET_VARIABLE %s:\n", variable.key);
    core_option_get(system_info.core_options, &variable);
    KESTA_LOG("\t%s\n", variable.value ? variable.value : "N/A");
    return true;
}

void system_info_next_option(unsigned index)
{
    core_option_next(system_info.core_options, index);
    // Comes after the change, so that the refreshed companion shows the new value.
    notify_companion();
}

void system_info_prev_option(unsigned index)
{
    core_option_prev(system_info.core_options, index);
    notify_companion();
}
