// Resetting the settings: the built-in values of settings.h, then what the platform suggests.

#include "runtime/config/configuration.h"

#include "frontend/frontend_driver.h"
#include "gfx/video_driver.h"
#include "input/input_remapping.h"
#include "runtime/config/config_keys.h"
#include "runtime/kesta.h"
#include "runtime/runloop.h"
#include "runtime/special_paths.h"
#include "ruzidaze-common/utils/assertion.h"

#include <memory>

namespace {

// Besides clearing what autoconfiguration found, checks that a valid bind sits in its table at the
// index equal to its id, since a bind is looked up by that index.
void reset_input(input_settings &input)
{
    input_remapping_set_defaults();
    input.autoconf_binds.fill({});
    input.autoconfigured.fill(false);
    for (const input_bind_table &binds : input.binds) {
        for (unsigned id = 0; id < binds.size(); id++)
            zelto_assert(!binds[id].valid || binds[id].id == id);
    }
}

// Runs after the built-in values are in place, since it falls back on them. The latency also goes
// the other way: with a built-in 64 and no platform wish (0), 64 is stored in g_defaults, so both
// agree; a platform value of 128 replaces the 64.
void take_platform_timing(settings_t &settings)
{
    auto &platform = g_defaults.settings;
    settings.video.threaded = platform.video_threaded_enable;
    if (platform.video_refresh_rate > 0)
        settings.video.refresh_rate = platform.video_refresh_rate;
    if (platform.out_latency == 0)
        platform.out_latency = settings.audio.latency;
    settings.audio.latency = platform.out_latency;
}

// An empty suggestion means that the platform has none, and the field keeps its value.
void take(std::string &field, const std::string &suggestion)
{
    if (!suggestion.empty())
        field = suggestion;
}

void take_expanded(std::string &field, const std::string &suggestion)
{
    take(field, fill_pathname_expand_special(suggestion));
}

void take_platform_paths(settings_t &settings, global_t &global)
{
    const auto &dir = g_defaults.dir;
    take(settings.network.buildbot_url, g_defaults.path.buildbot_server_url);
    take(settings.dynamic_wallpapers_directory, dir.wallpapers);
    take(settings.input_remapping_directory, dir.remap);
    take(settings.cache_directory, dir.cache);
    take(settings.audio.filter_dir, dir.audio_filter);
    take(settings.video.filter_dir, dir.video_filter);
    take(settings.assets_directory, dir.assets);
    take(settings.core_assets_directory, dir.core_assets);
    take(settings.playlist_directory, dir.playlist);
    take(settings.content_database, dir.database);
    take(settings.cursor_directory, dir.cursor);
    take(settings.cheat_database, dir.cheats);
    take(settings.menu_config_directory, dir.menu_config);
    take(settings.input.autoconfig_dir, dir.autoconfig);
    take(settings.system_directory, dir.system);
    take(settings.screenshot_directory, dir.screenshot);
    take(settings.resampler_directory, dir.resampler);
    take(settings.content_history_directory, dir.content_history);
    take_expanded(settings.ruzidaze_info_path, dir.core_info);
    take_expanded(settings.video.shader_dir, dir.shader);
    take_expanded(settings.overlay_directory, dir.overlay);
    // The on-screen keyboard's overlays default to the general overlay directory, so this must
    // follow the line that settles it and precede the platform's own suggestion.
    global.dir.osk_overlay = settings.overlay_directory;
    take_expanded(global.dir.osk_overlay, dir.osk_overlay);
    take_expanded(global.path.config, g_defaults.path.config);

    if (!global.has_set.ruzidaze_directory)
        take_expanded(settings.ruzidaze_directory, dir.core);
    if (!global.has_set.state_path)
        take(global.dir.savestate, dir.savestate);
    if (!global.has_set.save_path)
        take(global.dir.savefile, dir.sram);
    if (!g_defaults.path.core.empty())
        runloop_ctl(RUNLOOP_CTL_SET_RUZIDAZE_PATH, g_defaults.path.core.data());
}

} // namespace

// Works from the general to the particular: built-in values first, the platform's over them, since
// the other order would wipe out the platform's.
void config_set_defaults()
{
    settings_t &settings = *config_get_ptr();
    const auto built_in = std::make_unique<config_values>();
    // Passing CONFIG_KEPT leaves out the keys with that flag, among them those that fixed_if marks
    // for the command line.
    config_keys_assign(*built_in, CONFIG_KEPT);
    // Copied whole, so that fields without a key of their own are reset too.
    settings.menu.navigation = built_in->settings.menu.navigation;
    settings.video.fullscreen = kesta_ctl(KESTA_CTL_IS_FORCE_FULLSCREEN);
    reset_input(settings.input);

    // The reset changes only the stored volume; the audio front has to be told.
    config_apply_volume();
    video_driver_ctl(KESTA_DISPLAY_CTL_RESET_CUSTOM_VIEWPORT);
    video_driver_ctl(KESTA_DISPLAY_CTL_DEFAULT_SETTINGS);

    take_platform_timing(settings);
    take_platform_paths(settings, *global_get_ptr());
    kesta_ctl(KESTA_CTL_SET_BLOCK_CONFIG_READ);
}
