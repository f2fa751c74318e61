// The settings of picture and sound: video, audio, recording, messages and overlays.
#include "gfx/video_driver.h"
#include "menu/settings/catalogue.h"
#include "menu/settings/handlers.h"
#include "record/record_driver.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"

namespace catalogue {
namespace {

constexpr number_range ANY_POSITION = {-99999, 0, 1, false, false};

void append_monitor_rows(open_group &group)
{
    settings_t &s = *config_get_ptr();
    const bool windowed = video_driver_ctl(KESTA_DISPLAY_CTL_HAS_WINDOWED);
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("suspend_screensaver_enable", MENU_TEXT_SUSPEND_SCREENSAVER,
                    s.ui.suspend_screensaver_enable),
        CONFIG_BOOL("fps_show", MENU_TEXT_DISPLAY_FRAMERATE, s.fps_show),
        START_SUB_GROUP("Platform-specific"),
        START_SUB_GROUP("Monitor"),
        CONFIG_UINT("video_monitor_index", MENU_TEXT_MONITOR_INDEX, s.video.monitor_index,
                    {.range = usually_between(0, 1),
                     .flags = ADVANCED,
                     .command = EVENT_CMD_REINIT,
                     .text = setting_get_string_representation_uint_video_monitor_index}),
        CONFIG_BOOL("video_fullscreen", MENU_TEXT_USE_FULLSCREEN_MODE, s.video.fullscreen,
                    {.when = windowed, .flags = APPLY_AUTO, .command = EVENT_CMD_REINIT}),
        CONFIG_BOOL("video_windowed_fullscreen", MENU_TEXT_WINDOWED_FULLSCREEN_MODE,
                    s.video.windowed_fullscreen, {.when = windowed}),
        CONFIG_FLOAT("video_refresh_rate", MENU_TEXT_REFRESH_RATE, s.video.refresh_rate,
                     {.range = at_least(0, 0.001f), .format = "%.3f Hz"}),
        CONFIG_FLOAT("video_refresh_rate_auto", MENU_TEXT_ESTIMATED_MONITOR_FRAMERATE,
                     s.video.refresh_rate,
                     {.format = "%.3f Hz",
                      .start = setting_action_start_video_refresh_rate_auto,
                      .ok = setting_action_ok_video_refresh_rate_auto,
                      .select = setting_action_ok_video_refresh_rate_auto,
                      .text = setting_get_string_representation_st_float_video_refresh_rate_auto}),
        CONFIG_BOOL("video_force_srgb_disable", MENU_TEXT_FORCE_DISABLE_SRGB_FBO,
                    s.video.force_srgb_disable,
                    {.when = s.video.driver == "gl",
                     .flags = ADVANCED | APPLY_AUTO,
                     .command = EVENT_CMD_REINIT}),
    };
    append(group, rows);
}

void append_picture_size_rows(open_group &group)
{
    settings_t &s = *config_get_ptr();
    const bool windowed = video_driver_ctl(KESTA_DISPLAY_CTL_HAS_WINDOWED);
    const auto rows = {
        START_SUB_GROUP("Aspect"),
        CONFIG_UINT("aspect_ratio_index", MENU_TEXT_ASPECT_RATIO_INDEX, s.video.aspect_ratio_idx,
                    {.range = between(0, ASPECT_RATIO_END - 1),
                     .flags = APPLY_AUTO,
                     .command = EVENT_CMD_VIDEO_SET_ASPECT_RATIO,
                     .text = setting_get_string_representation_uint_aspect_ratio_index}),
        CONFIG_INT("video_viewport_custom_x", "Custom Viewport X", s.video_viewport_custom.x,
                   {.range = ANY_POSITION, .command = EVENT_CMD_VIDEO_APPLY_STATE_CHANGES}),
        CONFIG_INT("video_viewport_custom_y", "Custom Viewport Y", s.video_viewport_custom.y,
                   {.range = ANY_POSITION, .command = EVENT_CMD_VIDEO_APPLY_STATE_CHANGES}),
        CONFIG_UINT("video_viewport_custom_width", "Custom Viewport Width",
                    s.video_viewport_custom.width,
                    {.range = at_least(0),
                     .command = EVENT_CMD_VIDEO_APPLY_STATE_CHANGES,
                     .start = setting_action_start_custom_viewport,
                     .left = setting_uint_action_left_custom_viewport,
                     .right = setting_uint_action_right_custom_viewport}),
        CONFIG_UINT("video_viewport_custom_height", "Custom Viewport Height",
                    s.video_viewport_custom.height,
                    {.range = at_least(0),
                     .command = EVENT_CMD_VIDEO_APPLY_STATE_CHANGES,
                     .start = setting_action_start_custom_viewport,
                     .left = setting_uint_action_left_custom_viewport,
                     .right = setting_uint_action_right_custom_viewport}),
        START_SUB_GROUP("Scaling"),
        CONFIG_FLOAT("video_scale", MENU_TEXT_WINDOWED_SCALE, s.video.scale,
                     {.when = windowed, .range = between(1, 10), .format = "%.1fx"}),
        CONFIG_BOOL("video_scale_integer", MENU_TEXT_INTEGER_SCALE, s.video.scale_integer,
                    {.command = EVENT_CMD_VIDEO_APPLY_STATE_CHANGES}),
        CONFIG_BOOL("video_smooth", MENU_TEXT_HW_BILINEAR_FILTERING, s.video.smooth),
        CONFIG_UINT("video_rotation", MENU_TEXT_ROTATION, s.video.rotation,
                    {.range = between(0, 3),
                     .flags = ADVANCED,
                     .text = setting_get_string_representation_uint_video_rotation}),
    };
    append(group, rows);
}

void append_presentation_rows(open_group &group)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("Synchronization"),
        CONFIG_BOOL("video_threaded", MENU_TEXT_THREADED_VIDEO, s.video.threaded,
                    {.flags = ADVANCED | APPLY_AUTO, .command = EVENT_CMD_REINIT}),
        CONFIG_BOOL("video_vsync", MENU_TEXT_VSYNC, s.video.vsync),
        CONFIG_UINT("video_swap_interval", MENU_TEXT_VSYNC_SWAP_INTERVAL, s.video.swap_interval,
                    {.range = between(1, 4),
                     .flags = ADVANCED | APPLY_AUTO,
                     .command = EVENT_CMD_VIDEO_SET_BLOCKING_STATE}),
        CONFIG_BOOL("video_hard_sync", MENU_TEXT_HARD_GPU_SYNC, s.video.hard_sync),
        CONFIG_UINT("video_hard_sync_frames", MENU_TEXT_HARD_GPU_SYNC_FRAMES,
                    s.video.hard_sync_frames, {.range = between(0, 3), .flags = ADVANCED}),
        CONFIG_UINT("video_frame_delay", MENU_TEXT_FRAME_DELAY, s.video.frame_delay,
                    {.range = between(0, 15), .flags = ADVANCED}),
        CONFIG_BOOL("video_black_frame_insertion", MENU_TEXT_BLACK_FRAME_INSERTION,
                    s.video.black_frame_insertion),
        START_SUB_GROUP("Miscellaneous"),
        CONFIG_BOOL("video_gpu_screenshot", MENU_TEXT_GPU_SCREENSHOT_ENABLE, s.video.gpu_screenshot,
                    {.flags = ADVANCED}),
        CONFIG_BOOL("video_allow_rotate", MENU_TEXT_ALLOW_ROTATION, s.video.allow_rotate,
                    {.flags = ADVANCED}),
        CONFIG_BOOL("video_crop_overscan", MENU_TEXT_CROP_OVERSCAN_RELOAD, s.video.crop_overscan),
        CONFIG_PATH("video_filter", MENU_TEXT_VIDEO_FILTER, s.video.softfilter_plugin,
                    {.command = EVENT_CMD_REINIT, .values = "filt"}),
    };
    append(group, rows);
}

} // namespace

void setting_append_list_video_options(setting_list &list)
{
    open_group group = START_GROUP(list, menu_setting_group_name(MENU_TEXT_VIDEO), MENU_TEXT_VIDEO);
    append_monitor_rows(group);
    append_picture_size_rows(group);
    append_presentation_rows(group);
    END_GROUP(group);
}

void setting_append_list_audio_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("audio_enable", MENU_TEXT_AUDIO_ENABLE, s.audio.enable, {.flags = ADVANCED}),
        CONFIG_BOOL("audio_mute_enable", MENU_TEXT_AUDIO_MUTE, s.audio.mute_enable),
        CONFIG_FLOAT("audio_volume", MENU_TEXT_AUDIO_VOLUME_LEVEL_DB, s.audio.volume,
                     {.range = between(-80, 12), .format = "%.1f"}),
        START_SUB_GROUP("Synchronization"),
        CONFIG_BOOL("audio_sync", MENU_TEXT_AUDIO_SYNC_ENABLE, s.audio.sync),
        CONFIG_UINT("audio_latency", MENU_TEXT_AUDIO_LATENCY_MS, s.audio.latency,
                    {.range = between(8, 512, 16)}),
        CONFIG_FLOAT("audio_rate_control_delta", MENU_TEXT_AUDIO_RATE_CONTROL_DELTA,
                     s.audio.rate_control_delta,
                     {.range = at_least(0, 0.001f), .format = "%.3f", .flags = ADVANCED}),
        CONFIG_FLOAT("audio_max_timing_skew", MENU_TEXT_AUDIO_MAXIMUM_TIMING_SKEW,
                     s.audio.max_timing_skew,
                     {.range = between(0.01f, 0.5f, 0.01f), .format = "%.2f", .flags = ADVANCED}),
        CONFIG_UINT("audio_block_frames", MENU_TEXT_BLOCK_FRAMES, s.audio.block_frames,
                    {.flags = ADVANCED}),
        START_SUB_GROUP("Miscellaneous"),
        CONFIG_STRING("audio_device", MENU_TEXT_AUDIO_DEVICE, s.audio.device, {.flags = ADVANCED}),
        CONFIG_UINT("audio_output_rate", MENU_TEXT_AUDIO_OUTPUT_RATE_KHZ, s.audio.out_rate,
                    {.flags = ADVANCED}),
        CONFIG_PATH("audio_dsp_plugin", MENU_TEXT_AUDIO_DSP_PLUGIN, s.audio.dsp_plugin,
                    {.command = EVENT_CMD_DSP_FILTER_INIT, .values = "dsp"}),
    };
    append_group(list, MENU_TEXT_AUDIO, rows);
}

void setting_append_list_recording_options(setting_list &list)
{
    if (!has_recorder())
        return;
    settings_t &s = *config_get_ptr();
    global_t &g = *global_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("record_enable", MENU_TEXT_RECORD_ENABLE, *recording_is_enabled()),
        CONFIG_PATH("record_config", MENU_TEXT_RECORD_CONFIG, g.record.config, {.values = "cfg"}),
        CONFIG_STRING("record_path", MENU_TEXT_OUTPUT_FILE, g.record.path),
        CONFIG_BOOL("record_use_output_directory", MENU_TEXT_USE_OUTPUT_DIR,
                    g.record.use_output_dir),
        START_SUB_GROUP("Miscellaneous"),
        CONFIG_BOOL("video_post_filter_record", MENU_TEXT_POST_FILTER_RECORD_ENABLE,
                    s.video.post_filter_record),
        CONFIG_BOOL("video_gpu_record", MENU_TEXT_GPU_RECORD_ENABLE, s.video.gpu_record),
    };
    append_group(list, MENU_TEXT_RECORDING, rows);
}

void setting_append_list_font_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("Messages"),
        CONFIG_BOOL("video_font_enable", MENU_TEXT_DISPLAY_OSD_MESSAGE, s.video.font_enable),
        CONFIG_PATH("video_font_path", MENU_TEXT_OSD_MESSAGE_FONT, s.video.font_path),
        CONFIG_FLOAT("video_font_size", MENU_TEXT_OSD_MESSAGE_SIZE, s.video.font_size,
                     {.range = between(1, 100), .format = "%.1f"}),
        CONFIG_FLOAT("video_message_pos_x", MENU_TEXT_OSD_MESSAGE_X_POSITION, s.video.msg_pos_x,
                     {.range = between(0, 1, 0.01f), .format = "%.3f"}),
        CONFIG_FLOAT("video_message_pos_y", MENU_TEXT_OSD_MESSAGE_Y_POSITION, s.video.msg_pos_y,
                     {.range = between(0, 1, 0.01f), .format = "%.3f"}),
    };
    append_group(list, MENU_TEXT_ONSCREEN_DISPLAY, rows);
}

void setting_append_list_overlay_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("input_overlay_enable", MENU_TEXT_DISPLAY_OVERLAY, s.input.overlay_enable,
                    {.change = overlay_enable_toggle_change_handler}),
        CONFIG_BOOL("overlay_autoload_preferred", MENU_TEXT_AUTOLOAD_PREFERRED_OVERLAY,
                    s.input.overlay_enable_autopreferred,
                    {.change = overlay_enable_toggle_change_handler}),
        CONFIG_BOOL("overlay_hide_in_menu", MENU_TEXT_HIDE_OVERLAY_IN_MENU,
                    s.input.overlay_hide_in_menu, {.change = overlay_enable_toggle_change_handler}),
        CONFIG_BOOL("input_osk_overlay_enable", MENU_TEXT_DISPLAY_KEYBOARD_OVERLAY, s.osk.enable),
        CONFIG_PATH("input_overlay", MENU_TEXT_OVERLAY_PRESET, s.input.overlay,
                    {.command = EVENT_CMD_OVERLAY_INIT, .values = "cfg"}),
        CONFIG_FLOAT("input_overlay_opacity", MENU_TEXT_OVERLAY_OPACITY, s.input.overlay_opacity,
                     {.range = between(0, 1, 0.01f),
                      .format = "%.2f",
                      .flags = APPLY_AUTO,
                      .command = EVENT_CMD_OVERLAY_SET_ALPHA_MOD}),
        CONFIG_FLOAT("input_overlay_scale", MENU_TEXT_OVERLAY_SCALE, s.input.overlay_scale,
                     {.range = between(0, 2, 0.01f),
                      .format = "%.2f",
                      .flags = APPLY_AUTO,
                      .command = EVENT_CMD_OVERLAY_SET_SCALE_FACTOR}),
        START_SUB_GROUP("Onscreen Keyboard Overlay"),
        CONFIG_PATH("input_osk_overlay", MENU_TEXT_KEYBOARD_OVERLAY_PRESET, s.osk.overlay,
                    {.values = "cfg"}),
    };
    append_group(list, MENU_TEXT_ONSCREEN_OVERLAY, rows);
}

} // namespace catalogue
