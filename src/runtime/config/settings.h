// The one record of the user's settings, which every part of the frontend reads and writes in
// place.
//
// A default-constructed `settings_t` holds the built-in default of every setting. An empty text
// means "not set". The keys that store the fields are in key_table.cpp. No lock guards the
// record.
#pragma once

#include "api/ruzidaze.h"
#include "gfx/video_viewport.h"
#include "input/input_binds.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint16_t NETWORK_CMD_DEFAULT_PORT = 55355;

template <typename T> using per_user = std::array<T, INPUT_MAX_USERS>;

constexpr const char *config_get_default_video()
{
    return "gl";
}
constexpr const char *config_get_default_audio()
{
    return "alsa";
}
constexpr const char *config_get_default_audio_resampler()
{
    return "sinc";
}
constexpr const char *config_get_default_input()
{
    return "udev";
}
constexpr const char *config_get_default_joypad()
{
    return "udev";
}
constexpr const char *config_get_default_menu()
{
    return "lumo";
}
constexpr const char *config_get_default_record()
{
    return "null";
}
constexpr const char *config_get_default_camera()
{
    return "null";
}
constexpr const char *config_get_default_location()
{
    return "null";
}

struct video_settings {
    std::string driver = config_get_default_video();
    std::string context_driver;

    float scale = 3.0f; ///< Of the window.
    bool fullscreen = false;
    bool windowed_fullscreen = true;
    unsigned monitor_index = 0;
    unsigned fullscreen_x = 0; ///< The fullscreen width.
    unsigned fullscreen_y = 0; ///< The fullscreen height.
    bool disable_composition = false;

    float refresh_rate = 59.95f; ///< Hz.
    bool vsync = true;
    bool hard_sync = false;
    bool black_frame_insertion = false;
    unsigned swap_interval = 1;
    unsigned hard_sync_frames = 0;
    unsigned frame_delay = 0; ///< Milliseconds.
    bool threaded = false;

    bool smooth = true;
    bool force_aspect = true;
    bool crop_overscan = true;
    float aspect_ratio = -1.0f;
    bool aspect_ratio_auto = false;
    bool scale_integer = false;
    unsigned aspect_ratio_idx = ASPECT_RATIO_CORE;
    unsigned rotation = 0; ///< Quarter turns.
    bool allow_rotate = true;

    std::string shader_path;
    bool shader_enable = false;
    std::string shader_dir;
    std::string softfilter_plugin;
    std::string filter_dir;
    bool shared_context = false;
    bool force_srgb_disable = false;

    std::string font_path;
    float font_size = 32.0f;
    bool font_enable = true; ///< On-screen messages are shown.
    float msg_pos_x = 0.05f;
    float msg_pos_y = 0.05f;
    float msg_color_r = 1.0f;
    float msg_color_g = 1.0f;
    float msg_color_b = 0.0f;

    bool post_filter_record = false;
    bool gpu_record = false;
    bool gpu_screenshot = true;
};

struct audio_settings {
    std::string driver = config_get_default_audio();
    std::string device;
    bool enable = true;
    bool mute_enable = false;
    unsigned out_rate = 48000; ///< Hz.
    unsigned block_frames = 0;
    unsigned latency = 64; ///< Milliseconds.
    bool sync = true;
    bool rate_control = true;
    float rate_control_delta = 0.005f;
    float max_timing_skew = 0.05f;
    float volume = 0.0f; ///< Decibels.
    std::string resampler = config_get_default_audio_resampler();
    std::string dsp_plugin;
    std::string filter_dir;
};

struct input_settings {
    /// Fills the per-user tables, whose defaults differ from entry to entry.
    input_settings();

    std::string driver = config_get_default_input();
    std::string joypad_driver = config_get_default_joypad();
    std::string keyboard_layout;
    unsigned max_users = 5;
    unsigned poll_type_behavior = 2; ///< 0 early, 1 at the core's poll, 2 at its first query.

    input_bind_tables binds;
    input_bind_tables autoconf_binds;
    per_user<std::array<unsigned, KESTA_BIND_LIST_END>> remap_ids{};
    bool remap_binds_enable = true;

    per_user<unsigned> ruzidaze_device{}; ///< The device type that the core is told of.
    per_user<unsigned> analog_dpad_mode{};
    per_user<unsigned> joypad_map{}; ///< The pad that each user holds.
    per_user<unsigned> device{};

    // What the joypad drivers know of the connected pads.
    per_user<bool> autoconfigured{};
    per_user<int> vid{};
    per_user<int> pid{};
    per_user<std::string> device_names{};
    per_user<unsigned> device_name_index{};
    bool autodetect_enable = true;
    std::string autoconfig_dir;

    float axis_threshold = 0.5f;
    unsigned turbo_period = 6;     ///< Frames.
    unsigned turbo_duty_cycle = 3; ///< Frames.
    bool netplay_client_swap_input = true;

    bool overlay_enable = true;
    bool overlay_enable_autopreferred = true;
    bool overlay_hide_in_menu = true;
    std::string overlay;
    float overlay_opacity = 0.7f;
    float overlay_scale = 1.0f;

    bool input_descriptor_label_show = true;
    bool input_descriptor_hide_unbound = false;
    unsigned menu_toggle_gamepad_combo = 0;
    bool back_as_menu_toggle_enable = true;
    bool keyboard_gamepad_enable = true;
    unsigned keyboard_gamepad_mapping_type = 1;
};

struct menu_settings {
    std::string driver = config_get_default_menu();
    bool pause_ruzidaze = true; ///< The open menu pauses the core.
    bool timedate_enable = true;
    bool core_enable = true;
    bool dynamic_wallpaper_enable = false;
    bool boxart_enable = false;
    bool throttle = false;
    bool throttle_framerate = true;
    bool linear_filter = true;
    bool show_advanced_settings = true;
    std::string wallpaper;

    struct {
        bool enable = false;
    } mouse, pointer;

    struct {
        struct {
            bool enable = true;
            bool setting_enable = true; ///< A setting's values wrap too.
        } wraparound;
        struct {
            struct {
                bool supported_extensions_enable = true;
            } filter;
        } browser;
    } navigation;

    struct {
        bool override_enable = true;
        unsigned override_value = 200;
    } dpi;

    // ARGB.
    uint32_t entry_normal_color = 0xFFFFFFFF;
    uint32_t entry_hover_color = 0xFF64FF64;
    uint32_t title_color = 0xFF64FF64;

    unsigned voz_scale_factor = 100; ///< Percent.
    unsigned voz_alpha_factor = 75;  ///< Percent.
    std::string voz_font;
};

struct settings_t {
    video_settings video;
    video_viewport_t video_viewport_custom{};
    audio_settings audio;
    input_settings input;
    menu_settings menu;

    struct {
        std::string driver = config_get_default_record();
    } record;

    struct {
        bool menubar_enable = true;
        bool suspend_screensaver_enable = true;
        bool companion_start_on_boot = true;
        bool companion_enable = false;
    } ui;

    struct {
        std::string driver = config_get_default_camera();
        std::string device;
        bool allow = false;
        unsigned width = 0;
        unsigned height = 0;
    } camera;

    struct {
        std::string driver = config_get_default_location();
        bool allow = false;
        int update_interval_ms = 0;
        int update_interval_distance = 0;
    } location;

    /// The on-screen keyboard.
    struct {
        bool enable = true;
        std::string overlay;
        float opacity = 0.0f;
        float scale = 0.0f;
    } osk;

    struct {
        unsigned mode = 0;
    } archive;

    /// The download servers. No address is built in.
    struct {
        std::string buildbot_url;
        std::string buildbot_assets_url;
        bool buildbot_auto_extract_archive = true;
    } network;

    struct {
        bool builtin_mediaplayer_enable = false;
        bool builtin_imageviewer_enable = true;
    } multimedia;

    /// Achievements.
    struct {
        bool enable = false;
        bool test_unofficial = false;
        bool hardcore_mode_enable = false; ///< Stays off in a program without hardcore mode.
        std::string username;
        std::string password;   ///< Never to be logged or shown.
        std::string server_url; ///< "http://host" or "http://host:port"; empty for no service.
    } razorov;

    // Cores.
    std::string ruzidaze; ///< The path of the core program.
    std::string ruzidaze_directory;
    std::string ruzidaze_info_path;  ///< The directory of the core information files.
    unsigned ruzidaze_log_level = 0; ///< The lowest level of a core's log that is shown.
    std::string core_options_path;
    bool set_supports_no_game_enable = true;
    bool load_dummy_on_core_shutdown = true;

    // Directories.
    std::string content_database;
    std::string cheat_database;
    std::string cheat_settings_path;
    std::string cursor_directory;
    std::string input_remapping_directory;
    std::string overlay_directory;
    std::string resampler_directory;
    std::string screenshot_directory;
    std::string system_directory;
    std::string cache_directory;
    std::string playlist_directory;
    std::string core_assets_directory; ///< Downloads.
    std::string assets_directory;
    std::string dynamic_wallpapers_directory;
    std::string boxarts_directory;
    std::string menu_config_directory;  ///< Per-core and per-game files.
    std::string menu_content_directory; ///< Where the file browser starts.

    // Playlists.
    std::string playlist_names; ///< A list of playlist file names.
    std::string playlist_cores; ///< The core path that goes with each of them.
    bool history_list_enable = true;
    std::string content_history_path;
    std::string content_history_directory;
    unsigned content_history_size = 100;

    // An archive of assets to unpack at the first start.
    bool bundle_assets_extract_enable = false;
    unsigned bundle_assets_extract_version_current = 0;
    unsigned bundle_assets_extract_last_version = 0;
    std::string bundle_assets_src_path;
    std::string bundle_assets_dst_path;
    std::string bundle_assets_dst_path_subdir;
    bool bundle_finished = false;

    // Pacing.
    bool rewind_enable = false;
    size_t rewind_buffer_size = 20 << 20; ///< Bytes.
    unsigned rewind_granularity = 1;
    float slowmotion_ratio = 3.0f;
    float fastforward_ratio = 0.0f; ///< 0 means no frame limit.
    bool pause_nonactive = true;
    bool threaded_data_runloop_enable = true; ///< Background tasks have a thread of their own.

    // Saves.
    int state_slot = 0;
    unsigned autosave_interval = 0; ///< Seconds; 0 is off.
    bool block_sram_overwrite = false;
    bool savestate_auto_index = false;
    bool savestate_auto_save = false;
    bool savestate_auto_load = false;
    bool sort_savefiles_enable = false;
    bool sort_savestates_enable = false;
    bool auto_screenshot_filename =
        true; ///< Dated names. Stays on in a program without the choice.

    // Remote control.
    bool network_cmd_enable = false;
    unsigned network_cmd_port = NETWORK_CMD_DEFAULT_PORT;
    bool stdin_cmd_enable = false;
    bool network_remote_enable = false;
    per_user<bool> network_remote_enable_user{};
    unsigned network_remote_base_port = 55400;

    // Configuration files.
    bool config_save_on_exit = true;
    bool core_specific_config = false;
    bool game_specific_options = false;
    bool auto_overrides_enable = true;
    bool auto_remaps_enable = true;

    // The joypad buttons that work the menu.
    unsigned menu_ok_btn = ZELTO_DEVICE_ID_JOYPAD_A;
    unsigned menu_cancel_btn = ZELTO_DEVICE_ID_JOYPAD_B;
    unsigned menu_search_btn = ZELTO_DEVICE_ID_JOYPAD_X;
    unsigned menu_default_btn = ZELTO_DEVICE_ID_JOYPAD_START;
    unsigned menu_info_btn = ZELTO_DEVICE_ID_JOYPAD_SELECT;
    unsigned menu_scroll_down_btn = ZELTO_DEVICE_ID_JOYPAD_R;
    unsigned menu_scroll_up_btn = ZELTO_DEVICE_ID_JOYPAD_L;

    bool menu_show_start_screen = true;
    bool fps_show = false;
    bool debug_panel_enable = false;
    std::string username;       ///< The netplay nickname.
    unsigned user_language = 0; ///< English.
};

/// The record of this run; null before `config_realloc` and after `config_free`.
settings_t *config_get_ptr();

/// Replaces the record by a new one with the built-in defaults. False when memory runs out.
bool config_realloc();

void config_free();

/// The built-in defaults, without the platform's directories.
const settings_t &config_get_defaults();
