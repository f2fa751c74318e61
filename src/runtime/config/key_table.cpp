// Every key of the main configuration file, in the order in which a new file gets them.

#include "runtime/config/config_keys.h"

#include "frontend/program_traits.h"
#include "gfx/video_driver.h"
#include "runtime/config/config_binds.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/performance.h"

#include <climits>

namespace {

constexpr config_range ABOVE_ZERO = {.lowest = std::numeric_limits<float>::min()};
// Both ends belong to a range, hence the - 1: with 16 buttons numbered from 0, the last valid one
// would be 15. PAD_INDEX has no - 1 because its extra value has a meaning.
constexpr config_range JOYPAD_BUTTON = {0, KESTA_JOYPAD_BUTTON_COUNT - 1};
// The place after the last pad is how the menu says that a user has none.
constexpr config_range PAD_INDEX = {0, INPUT_MAX_PADS};
// Port 0 is excluded, since binding to it makes the system pick a port. The netplay port has a
// range of its own, in which 0 is allowed.
constexpr config_range PORT = {1, UINT16_MAX};
// Slot -1 is the automatic state.
constexpr config_range STATE_SLOT = {.lowest = -1};
// In milliseconds. The drivers count it in microseconds, in 32 bits.
constexpr config_range AUDIO_LATENCY = {1, 1000};

// For a value that the command line has set.
unsigned fixed_if(bool fixed)
{
    // Guards the command line's value twice: CONFIG_NOT_READ holds off the file's value, and
    // CONFIG_KEPT the reset in config_set_defaults. CONFIG_NOT_WRITTEN is absent, so these flags
    // do not stop a save from storing the value; log_verbosity adds that one itself. The 0 for
    // false changes nothing when combined with an entry's other flags.
    return fixed ? CONFIG_NOT_READ | CONFIG_KEPT : 0;
}

// For a value that has nothing to do with the file in this run.
unsigned unstored_if(bool unstored)
{
    // Goes further than fixed_if by CONFIG_NOT_WRITTEN: a ups_pref from the command line is
    // neither replaced by the file's nor stored there. It also serves settings that program_traits
    // says this program lacks, such as auto_screenshot_filename, so that a save does not add a key
    // without a use.
    return unstored ? CONFIG_NOT_READ | CONFIG_KEPT | CONFIG_NOT_WRITTEN : 0;
}

// One half of a config_section, the kind of entry for keys that a single pointer cannot describe.
// The video front picks its own keys out of the file. The control call takes a non-const pointer,
// hence the cast; the handler must only read through it, as the file is const to the caller.
void read_video_front_keys(const config_file_t &conf)
{
    video_driver_ctl(KESTA_DISPLAY_CTL_LOAD_SETTINGS, const_cast<config_file_t *>(&conf));
}

// Must cover the same keys as read_video_front_keys, or a setting would be saved and then not
// found at the next load. The section that joins the two stands after custom_viewport_y, which
// fixes the place of these keys in a new file.
void write_video_front_keys(config_file_t &conf)
{
    video_driver_ctl(KESTA_DISPLAY_CTL_SAVE_SETTINGS, &conf);
}

// The file has one hexadecimal number where the settings have three floats from 0 to 1, so an
// ordinary entry will not do. The result goes to the live settings of config_get_ptr(), whichever
// settings_t the table was built on.
void read_message_color(const config_file_t &conf)
{
    unsigned rrggbb = 0;
    // Leaves before any channel is touched, so that a missing or malformed value keeps the old
    // colour and does not turn it black through the initial 0.
    if (!config_get_hex(conf, "video_message_color", rrggbb))
        return;
    // The shift brings the wanted byte to the bottom, and the cast drops what lies above it. For
    // ff8000, shift 16 gives ff, so 255 / 255 = 1; shift 8 gives ff80, cut to 80, so 128 / 255 or
    // about 0.5; shift 0 gives 0. The divisor must be a float: in whole numbers everything below
    // 255 would come to 0.
    const auto channel = [&](int shift) { return uint8_t(rrggbb >> shift) / float(UINT8_MAX); };
    video_settings &video = config_get_ptr()->video;
    video.msg_color_r = channel(16);
    video.msg_color_g = channel(8);
    video.msg_color_b = channel(0);
}

// The limit is that of the handheld's 32-bit sizes, so that a file means the same everywhere.
void read_rewind_buffer_size(const config_file_t &conf)
{
    constexpr size_t MEGABYTE = 1'000'000;
    unsigned megabytes = 0;
    // The file counts in millions of bytes, so 20 becomes 20,000,000. The bound is checked before
    // multiplying, as an overflow could not be seen afterwards. UINT32_MAX / MEGABYTE is 4294 in
    // whole numbers: 4294 gives 4,294,000,000, which fits 32 bits, while 4295 would pass
    // 4,294,967,295 and leaves the setting alone. 0 is accepted.
    if (config_get_uint(conf, "rewind_buffer_size", megabytes) &&
        megabytes <= UINT32_MAX / MEGABYTE)
        config_get_ptr()->rewind_buffer_size = megabytes * MEGABYTE;
}

// The two save directories are read apart, in configuration.cpp, since they must exist.
std::vector<config_key> leading_keys(settings_t &s, global_t &g)
{
    // An ordinary entry has a name, a pointer to the value and, where needed, flags and a range.
    // Its position here is its position in a new file. The savefile and savestate entries carry
    // CONFIG_NOT_READ in any case, so what fixed_if adds there is CONFIG_KEPT, which saves a
    // directory given on the command line from the reset. The netplay entries have CONFIG_KEPT in
    // any case, and there fixed_if adds CONFIG_NOT_READ.
    return {
        {"input_turbo_period", &s.input.turbo_period},
        {"input_duty_cycle", &s.input.turbo_duty_cycle},
        {"input_max_users", &s.input.max_users, 0, {1, INPUT_MAX_USERS}},
        {"input_menu_toggle_gamepad_combo", &s.input.menu_toggle_gamepad_combo},
        {"input_axis_threshold", &s.input.axis_threshold},
        {"ui_companion_start_on_boot", &s.ui.companion_start_on_boot},
        {"ui_companion_enable", &s.ui.companion_enable},
        {"video_gpu_record", &s.video.gpu_record},
        {"input_remap_binds_enable", &s.input.remap_binds_enable},
        {"back_as_menu_toggle_enable", &s.input.back_as_menu_toggle_enable},
        {"netplay_client_swap_input", &s.input.netplay_client_swap_input},
        {"input_descriptor_label_show", &s.input.input_descriptor_label_show},
        {"input_descriptor_hide_unbound", &s.input.input_descriptor_hide_unbound},
        {"load_dummy_on_core_shutdown", &s.load_dummy_on_core_shutdown},
        {"builtin_mediaplayer_enable", &s.multimedia.builtin_mediaplayer_enable},
        {"builtin_imageviewer_enable", &s.multimedia.builtin_imageviewer_enable},
        {"fps_show", &s.fps_show, CONFIG_KEPT},
        {"ui_menubar_enable", &s.ui.menubar_enable},
        {"ruzidaze_path", &s.ruzidaze, CONFIG_PATH | CONFIG_KEPT | fixed_if(g.has_set.ruzidaze)},
        {"core_options_path", &s.core_options_path, CONFIG_PATH},
        {"recording_output_directory", &g.record.output_dir, CONFIG_PATH},
        {"recording_config_directory", &g.record.config_dir, CONFIG_PATH},
        {"suspend_screensaver_enable", &s.ui.suspend_screensaver_enable},
        {"ruzidaze_directory", &s.ruzidaze_directory,
         CONFIG_PATH | fixed_if(g.has_set.ruzidaze_directory)},
        {"ruzidaze_info_path", &s.ruzidaze_info_path, CONFIG_PATH},
        {"content_database_path", &s.content_database, CONFIG_PATH},
        {"cheat_database_path", &s.cheat_database, CONFIG_PATH},
        {"cursor_directory", &s.cursor_directory, CONFIG_PATH},
        {"content_history_dir", &s.content_history_directory, CONFIG_PATH},
        {"rewind_enable", &s.rewind_enable},
        {"audio_latency", &s.audio.latency, 0, AUDIO_LATENCY},
        {"audio_sync", &s.audio.sync},
        {"audio_block_frames", &s.audio.block_frames},
        {"rewind_granularity", &s.rewind_granularity},
        {"video_shader", &s.video.shader_path, CONFIG_PATH},
        {"video_shader_enable", &s.video.shader_enable},
        {"video_aspect_ratio", &s.video.aspect_ratio},
        {"video_aspect_ratio_auto", &s.video.aspect_ratio_auto},
        {"video_windowed_fullscreen", &s.video.windowed_fullscreen},
        {"video_scale", &s.video.scale, 0, ABOVE_ZERO},
        {"autosave_interval", &s.autosave_interval},
        {"video_crop_overscan", &s.video.crop_overscan},
        {"video_scale_integer", &s.video.scale_integer},
        {"video_smooth", &s.video.smooth},
        {"video_threaded", &s.video.threaded},
        {"video_shared_context", &s.video.shared_context},
        {"video_force_srgb_disable", &s.video.force_srgb_disable},
        {"video_fullscreen", &s.video.fullscreen,
         fixed_if(kesta_ctl(KESTA_CTL_IS_FORCE_FULLSCREEN))},
        {"bundle_assets_extract_enable", &s.bundle_assets_extract_enable},
        {"bundle_assets_extract_version_current", &s.bundle_assets_extract_version_current},
        {"bundle_assets_extract_last_version", &s.bundle_assets_extract_last_version},
        {"bundle_assets_src_path", &s.bundle_assets_src_path},
        {"bundle_assets_dst_path", &s.bundle_assets_dst_path},
        {"bundle_assets_dst_path_subdir", &s.bundle_assets_dst_path_subdir},
        {"playlist_names", &s.playlist_names},
        {"playlist_cores", &s.playlist_cores},
        {"video_refresh_rate", &s.video.refresh_rate, 0, ABOVE_ZERO},
        {"video_monitor_index", &s.video.monitor_index},
        {"video_fullscreen_x", &s.video.fullscreen_x},
        {"video_fullscreen_y", &s.video.fullscreen_y},
        {"video_driver", &s.video.driver, CONFIG_IDENT},
        {"record_driver", &s.record.driver, CONFIG_IDENT},
        {"camera_driver", &s.camera.driver, CONFIG_IDENT},
        {"location_driver", &s.location.driver, CONFIG_IDENT},
        {"threaded_data_runloop_enable", &s.threaded_data_runloop_enable},
        {"menu_throttle_framerate", &s.menu.throttle_framerate},
        {"menu_linear_filter", &s.menu.linear_filter},
        {"dpi_override_enable", &s.menu.dpi.override_enable},
        {"dpi_override_value", &s.menu.dpi.override_value},
        {"menu_driver", &s.menu.driver, CONFIG_IDENT},
        {"menu_pause_ruzidaze", &s.menu.pause_ruzidaze},
        {"menu_mouse_enable", &s.menu.mouse.enable},
        {"menu_pointer_enable", &s.menu.pointer.enable},
        {"menu_timedate_enable", &s.menu.timedate_enable},
        {"menu_core_enable", &s.menu.core_enable},
        {"menu_dynamic_wallpaper_enable", &s.menu.dynamic_wallpaper_enable},
        {"menu_boxart_enable", &s.menu.boxart_enable},
        {"menu_wallpaper", &s.menu.wallpaper, CONFIG_PATH | CONFIG_READS_DEFAULT},
        {"video_vsync", &s.video.vsync},
        {"video_hard_sync", &s.video.hard_sync},
        {"video_hard_sync_frames", &s.video.hard_sync_frames, CONFIG_CLAMP, {0, 3}},
        {"video_frame_delay", &s.video.frame_delay, CONFIG_CLAMP, {0, 15}},
        {"video_black_frame_insertion", &s.video.black_frame_insertion},
        {"video_disable_composition", &s.video.disable_composition},
        {"pause_nonactive", &s.pause_nonactive},
        {"video_swap_interval", &s.video.swap_interval, CONFIG_CLAMP, {1, 4}},
        {"video_gpu_screenshot", &s.video.gpu_screenshot},
        {"video_rotation", &s.video.rotation},
        {"screenshot_directory", &s.screenshot_directory, CONFIG_DIRECTORY},
        {"auto_screenshot_filename", &s.auto_screenshot_filename,
         unstored_if(!program_traits.has_screenshot_name_setting)},
        {"aspect_ratio_index", &s.video.aspect_ratio_idx, 0, {0, ASPECT_RATIO_END - 1}},
        {"audio_device", &s.audio.device, CONFIG_KEPT},
        {"video_filter", &s.video.softfilter_plugin, CONFIG_EXPAND},
        {"audio_dsp_plugin", &s.audio.dsp_plugin, CONFIG_EXPAND},
        {"core_updater_buildbot_url", &s.network.buildbot_url, CONFIG_EXPAND},
        {"core_updater_buildbot_assets_url", &s.network.buildbot_assets_url, CONFIG_EXPAND},
        {"core_updater_auto_extract_archive", &s.network.buildbot_auto_extract_archive},
        {"camera_device", &s.camera.device, CONFIG_KEPT},
        {"camera_allow", &s.camera.allow},
        {"razorov_enable", &s.razorov.enable},
        {"razorov_test_unofficial", &s.razorov.test_unofficial},
        {"razorov_hardcore_mode_enable", &s.razorov.hardcore_mode_enable,
         unstored_if(!program_traits.has_hardcore_mode)},
        {"razorov_server_url", &s.razorov.server_url},
        {"razorov_username", &s.razorov.username, CONFIG_IDENT},
        {"razorov_password", &s.razorov.password, CONFIG_IDENT},
        {"audio_rate_control", &s.audio.rate_control},
        {"audio_rate_control_delta", &s.audio.rate_control_delta},
        {"audio_max_timing_skew", &s.audio.max_timing_skew},
        {"audio_volume", &s.audio.volume},
        {"video_context_driver", &s.video.context_driver, CONFIG_IDENT | CONFIG_KEPT},
        {"audio_driver", &s.audio.driver, CONFIG_IDENT},
        {"audio_enable", &s.audio.enable},
        {"audio_mute_enable", &s.audio.mute_enable},
        {"audio_out_rate", &s.audio.out_rate, 0, {1, INT_MAX}},
        {"location_allow", &s.location.allow},
        {"video_font_size", &s.video.font_size, 0, ABOVE_ZERO},
        {"video_font_enable", &s.video.font_enable},
        {"ups_pref", &g.patch.ups_pref, unstored_if(g.has_set.ups_pref)},
        {"bps_pref", &g.patch.bps_pref, unstored_if(g.has_set.bps_pref)},
        {"ips_pref", &g.patch.ips_pref, unstored_if(g.has_set.ips_pref)},
        {"system_directory", &s.system_directory, CONFIG_DIRECTORY},
        {"cache_directory", &s.cache_directory, CONFIG_PATH},
        {"input_remapping_directory", &s.input_remapping_directory, CONFIG_PATH},
        {"resampler_directory", &s.resampler_directory, CONFIG_PATH},
        {"audio_resampler", &s.audio.resampler, CONFIG_IDENT},
        {"savefile_directory", &g.dir.savefile,
         CONFIG_DIRECTORY | CONFIG_NOT_READ | fixed_if(g.has_set.save_path)},
        {"savestate_directory", &g.dir.savestate,
         CONFIG_DIRECTORY | CONFIG_NOT_READ | fixed_if(g.has_set.state_path)},
        {"video_shader_dir", &s.video.shader_dir, CONFIG_DIRECTORY},
        {"video_filter_dir", &s.video.filter_dir, CONFIG_DIRECTORY},
        {"audio_filter_dir", &s.audio.filter_dir, CONFIG_DIRECTORY},
        {"core_assets_directory", &s.core_assets_directory, CONFIG_DIRECTORY},
        {"assets_directory", &s.assets_directory, CONFIG_DIRECTORY},
        {"dynamic_wallpapers_directory", &s.dynamic_wallpapers_directory, CONFIG_DIRECTORY},
        {"boxarts_directory", &s.boxarts_directory, CONFIG_DIRECTORY},
        {"playlist_directory", &s.playlist_directory, CONFIG_DIRECTORY},
        {"voz_scale_factor", &s.menu.voz_scale_factor},
        {"voz_alpha_factor", &s.menu.voz_alpha_factor},
        {"voz_font", &s.menu.voz_font, CONFIG_PATH},
        {"lumo_browser_directory", &s.menu_content_directory, CONFIG_DIRECTORY},
        {"lumo_config_directory", &s.menu_config_directory, CONFIG_DIRECTORY},
        {"lumo_show_start_screen", &s.menu_show_start_screen, CONFIG_KEPT},
        {"menu_navigation_wraparound_enable", &s.menu.navigation.wraparound.enable},
        {"menu_navigation_browser_filter_supported_extensions_enable",
         &s.menu.navigation.browser.filter.supported_extensions_enable},
        {"menu_show_advanced_settings", &s.menu.show_advanced_settings},
        {"menu_entry_normal_color", &s.menu.entry_normal_color, CONFIG_HEX},
        {"menu_entry_hover_color", &s.menu.entry_hover_color, CONFIG_HEX},
        {"menu_title_color", &s.menu.title_color, CONFIG_HEX},
        {"content_history_path", &s.content_history_path, CONFIG_PATH},
        {"content_history_size", &s.content_history_size},
        {"joypad_autoconfig_dir", &s.input.autoconfig_dir, CONFIG_PATH},
        {"input_autodetect_enable", &s.input.autodetect_enable},
        {"overlay_directory", &s.overlay_directory, CONFIG_DIRECTORY | CONFIG_KEPT},
        {"input_overlay", &s.input.overlay, CONFIG_PATH},
        {"input_overlay_enable", &s.input.overlay_enable},
        {"input_overlay_enable_autopreferred", &s.input.overlay_enable_autopreferred},
        {"input_overlay_hide_in_menu", &s.input.overlay_hide_in_menu},
        {"input_overlay_opacity", &s.input.overlay_opacity},
        {"input_overlay_scale", &s.input.overlay_scale},
        {"osk_overlay_directory", &g.dir.osk_overlay, CONFIG_DIRECTORY},
        {"input_osk_overlay", &s.osk.overlay, CONFIG_PATH | CONFIG_KEPT},
        {"input_osk_overlay_enable", &s.osk.enable},
        {"video_font_path", &s.video.font_path, CONFIG_PATH | CONFIG_KEPT},
        {"video_message_pos_x", &s.video.msg_pos_x},
        {"video_message_pos_y", &s.video.msg_pos_y},
        {"custom_viewport_width", &s.video_viewport_custom.width},
        {"custom_viewport_height", &s.video_viewport_custom.height},
        {"custom_viewport_x", &s.video_viewport_custom.x},
        {"custom_viewport_y", &s.video_viewport_custom.y},
        {"", config_section{read_video_front_keys, write_video_front_keys}},
        {"block_sram_overwrite", &s.block_sram_overwrite},
        {"savestate_auto_index", &s.savestate_auto_index},
        {"savestate_auto_save", &s.savestate_auto_save},
        {"savestate_auto_load", &s.savestate_auto_load},
        {"history_list_enable", &s.history_list_enable},
        {"network_cmd_enable", &s.network_cmd_enable},
        {"stdin_cmd_enable", &s.stdin_cmd_enable},
        {"network_cmd_port", &s.network_cmd_port, 0, PORT},
        {"fastforward_ratio", &s.fastforward_ratio, CONFIG_CLAMP, {.lowest = 0}},
        {"slowmotion_ratio", &s.slowmotion_ratio, CONFIG_CLAMP, {.lowest = 1}},
        {"config_save_on_exit", &s.config_save_on_exit},
        {"state_slot", &s.state_slot, CONFIG_KEPT, STATE_SLOT},
        {"netplay_spectator_mode_enable", &g.netplay.is_spectate,
         CONFIG_KEPT | fixed_if(g.has_set.netplay_mode)},
        // --host and --connect choose the role, whichever one an earlier run has saved.
        {"netplay_mode", &g.netplay.is_client,
         CONFIG_KEPT | fixed_if(g.has_set.netplay_mode || g.has_set.netplay_ip_address)},
        {"netplay_ip_address", &g.netplay.server,
         CONFIG_EXPAND | CONFIG_KEPT | fixed_if(g.has_set.netplay_ip_address)},
        // 0 stands for the default port.
        {"netplay_ip_port",
         &g.netplay.port,
         CONFIG_KEPT | fixed_if(g.has_set.netplay_ip_port),
         {0, UINT16_MAX}},
        {"netplay_delay_frames", &g.netplay.sync_frames,
         CONFIG_KEPT | fixed_if(g.has_set.netplay_delay_frames)},
        {"netplay_nickname", &s.username,
         CONFIG_IDENT | CONFIG_KEPT | fixed_if(g.has_set.username)},
        {"user_language", &s.user_language},
        {"custom_bgm_enable", &g.console.sound.system_bgm_enable, CONFIG_NOT_READ},
        {"input_driver", &s.input.driver, CONFIG_IDENT},
        {"input_joypad_driver", &s.input.joypad_driver, CONFIG_IDENT},
        {"input_keyboard_layout", &s.input.keyboard_layout, CONFIG_LONG_IDENT},
    };
}

// The names are patterns whose %u stands for the user's number, given as the entry's last member.
// Users count from 1 and the arrays from 0: input_player1_joypad_index belongs to joypad_map[0],
// input_player2_joypad_index to joypad_map[1]. The two counters must move together, or users would
// get each other's settings.
std::vector<config_key> per_user_keys(settings_t &s, const global_t &g)
{
    std::vector<config_key> keys;
    for (unsigned i = 0, user = 1; i < INPUT_MAX_USERS; i++, user++) {
        // Worked out for each user, since the command line can fix the device of one and leave the
        // others to the file.
        const unsigned device_flags = fixed_if(g.has_set.ruzidaze_device[i]);
        // The empty braces are a default range, needed because the user's number comes after it in
        // the initializer.
        const config_key input_keys[] = {
            {"input_device_p%u", &s.input.device[i], CONFIG_NOT_READ | CONFIG_KEPT, {}, user},
            {"input_player%u_joypad_index", &s.input.joypad_map[i], 0, PAD_INDEX, user},
            {"input_ruzidaze_device_p%u", &s.input.ruzidaze_device[i], device_flags, {}, user},
            {"input_player%u_analog_dpad_mode", &s.input.analog_dpad_mode[i], 0, {}, user},
        };
        keys.insert(keys.end(), std::begin(input_keys), std::end(input_keys));
    }
    // A second loop, not a fifth entry in the first, because position decides the order in the
    // file: the remote keys of all users follow the input keys of all users.
    for (unsigned i = 0, user = 1; i < INPUT_MAX_USERS; i++, user++) {
        bool *enable = &s.network_remote_enable_user[i];
        keys.push_back({"network_remote_enable_user_p%u", enable, CONFIG_KEPT, {}, user});
    }
    return keys;
}

// log_verbosity and perfcnt_enable point outside both records, at the same place whichever
// settings_t is passed. Copying between two sets of records cannot bring them back, so the
// snapshot in overrides.cpp holds them separately.
std::vector<config_key> trailing_keys(settings_t &s, const global_t &g)
{
    // The base port's upper limit leaves room for all users: with 16 of them it would be 65535 -
    // 16 + 1 = 65520, and the last user's port 65520 + 15 = 65535. The keys after
    // menu_scroll_up_btn are read but not written: most through CONFIG_NOT_WRITTEN, the last two
    // because their section has null for a writer, which code that saves sections must allow for.
    return {
        {"network_remote_enable", &s.network_remote_enable, CONFIG_KEPT},
        // Each user has the port after the last one's.
        {"network_remote_base_port",
         &s.network_remote_base_port,
         0,
         {1, UINT16_MAX - INPUT_MAX_USERS + 1}},
        {"", config_section{config_read_binds, config_write_binds}},
        {"core_specific_config", &s.core_specific_config},
        {"game_specific_options", &s.game_specific_options},
        {"auto_overrides_enable", &s.auto_overrides_enable},
        {"auto_remaps_enable", &s.auto_remaps_enable},
        {"sort_savefiles_enable", &s.sort_savefiles_enable},
        {"sort_savestates_enable", &s.sort_savestates_enable},
        {"ruzidaze_log_level", &s.ruzidaze_log_level},
        // -v is for one run; the menu's choice is kept.
        {"log_verbosity", zelto_main_verbosity(),
         fixed_if(g.has_set.verbosity) |
             (g.verbose_for_this_run ? unsigned{CONFIG_NOT_WRITTEN} : 0u)},
        {"perfcnt_enable", perfcnt_enable_ptr()},
        {"keyboard_gamepad_enable", &s.input.keyboard_gamepad_enable},
        {"keyboard_gamepad_mapping_type", &s.input.keyboard_gamepad_mapping_type},
        {"input_poll_type_behavior", &s.input.poll_type_behavior},
        {"core_set_supports_no_game_enable", &s.set_supports_no_game_enable},
        {"menu_ok_btn", &s.menu_ok_btn, 0, JOYPAD_BUTTON},
        {"menu_cancel_btn", &s.menu_cancel_btn, 0, JOYPAD_BUTTON},
        {"menu_search_btn", &s.menu_search_btn, 0, JOYPAD_BUTTON},
        {"menu_info_btn", &s.menu_info_btn, 0, JOYPAD_BUTTON},
        {"menu_default_btn", &s.menu_default_btn, 0, JOYPAD_BUTTON},
        {"menu_scroll_down_btn", &s.menu_scroll_down_btn, 0, JOYPAD_BUTTON},
        {"menu_scroll_up_btn", &s.menu_scroll_up_btn, 0, JOYPAD_BUTTON},

        {"video_force_aspect", &s.video.force_aspect, CONFIG_NOT_WRITTEN},
        {"video_allow_rotate", &s.video.allow_rotate, CONFIG_NOT_WRITTEN},
        {"video_post_filter_record", &s.video.post_filter_record, CONFIG_NOT_WRITTEN},
        {"cheat_settings_path", &s.cheat_settings_path, CONFIG_PATH | CONFIG_NOT_WRITTEN},
        {"debug_panel_enable", &s.debug_panel_enable, CONFIG_NOT_WRITTEN | CONFIG_KEPT},
        {"video_message_color", config_section{read_message_color, nullptr}},
        {"rewind_buffer_size", config_section{read_rewind_buffer_size, nullptr}},
    };
}

} // namespace

// Builds the table afresh on each call. The entries point into the two records passed in, so the
// table must not outlive them. The flags are worked out here too, from global.has_set, kesta_ctl
// and program_traits: a table built before the command line was taken in would not protect what it
// fixed.
std::vector<config_key> config_key_table(settings_t &settings, global_t &global)
{
    std::vector<config_key> keys = leading_keys(settings, global);
    // A braced list is evaluated from left to right, so the per-user keys come before the trailing
    // ones, as the file's order requires. The keys are copied, and the copies point at the same
    // settings.
    for (const auto &more : {per_user_keys(settings, global), trailing_keys(settings, global)})
        keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}
