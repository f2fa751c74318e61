// The settings of the program as a whole: drivers, cores, files, saves, pacing and directories.
#include "menu/settings/catalogue.h"
#include "menu/settings/handlers.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/performance.h"
#include "runtime/special_lists.h"

namespace catalogue {
namespace {

// Makes one row for choosing a driver by its ident. ident is passed on as a non-const reference,
// so a caller has to give the settings field itself and not a copy of it. choices is only a view,
// so the text behind it must live at least until the row is built. The size matters when a text is
// stored: store_string keeps at most size - 1 characters of a string option.
row driver_row(std::string_view name, menu_text_key text, std::string &ident,
               std::string_view choices)
{
    return CONFIG_STRING_OPTIONS(name, text, ident, {.values = choices, .size = SHORT_TEXT_SIZE});
}

} // namespace

// Gives each driver family a row with the idents it can be set to. The row names are more than
// labels: find_driver hands a setting's name to driver_ctl as the label of its search, together
// with the current ident. Renaming a row therefore touches the stepping through drivers as well,
// while its menu text can change freely.
void setting_append_list_driver_options(setting_list &list)
{
    // Taken by reference because the rows are tied to fields of the live settings; a local copy
    // would leave them pointing at a dead object.
    settings_t &s = *config_get_ptr();
    // Runs once for each row while the group is being built, so the choices are those that
    // char_list_new_special reports at that moment.
    const auto idents = [](string_list_type family) { return char_list_new_special(family); };
    // The rows are written inside the call, not in a named list as in the other groups. Any
    // temporary text that idents returns then lives until append_group has returned; with a named
    // list it would be gone at the end of that declaration.
    append_group(list, MENU_TEXT_DRIVER,
                 {
                     START_SUB_GROUP("State"),
                     driver_row("input_driver", MENU_TEXT_INPUT_DRIVER, s.input.driver,
                                idents(STRING_LIST_INPUT_DRIVERS)),
                     driver_row("input_joypad_driver", MENU_TEXT_JOYPAD_DRIVER,
                                s.input.joypad_driver, idents(STRING_LIST_INPUT_JOYPAD_DRIVERS)),
                     driver_row("video_driver", MENU_TEXT_VIDEO_DRIVER, s.video.driver,
                                idents(STRING_LIST_VIDEO_DRIVERS)),
                     driver_row("audio_driver", MENU_TEXT_AUDIO_DRIVER, s.audio.driver,
                                idents(STRING_LIST_AUDIO_DRIVERS)),
                     driver_row("audio_resampler_driver", MENU_TEXT_AUDIO_RESAMPLER_DRIVER,
                                s.audio.resampler, idents(STRING_LIST_AUDIO_RESAMPLER_DRIVERS)),
                     driver_row("camera_driver", MENU_TEXT_CAMERA_DRIVER, s.camera.driver,
                                idents(STRING_LIST_CAMERA_DRIVERS)),
                     driver_row("location_driver", MENU_TEXT_LOCATION_DRIVER, s.location.driver,
                                idents(STRING_LIST_LOCATION_DRIVERS)),
                     driver_row("menu_driver", MENU_TEXT_MENU_DRIVER, s.menu.driver,
                                idents(STRING_LIST_MENU_DRIVERS)),
                     driver_row("record_driver", MENU_TEXT_RECORD_DRIVER, s.record.driver,
                                idents(STRING_LIST_RECORD_DRIVERS)),
                 });
}

// Two of the row names differ from the fields behind them: "dummy_on_core_shutdown" is kept in
// load_dummy_on_core_shutdown, and "core_set_supports_no_content_enable" in
// set_supports_no_game_enable. Look for both spellings when tracing a value.
void setting_append_list_core_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    // Deduced as an initializer list, so every element, the sub-group marker included, must have
    // the same type. Its array lives as long as rows does, which covers the append_group call
    // below.
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("video_shared_context", MENU_TEXT_HW_SHARED_CONTEXT_ENABLE,
                    s.video.shared_context, {.flags = ADVANCED}),
        CONFIG_BOOL("dummy_on_core_shutdown", MENU_TEXT_DUMMY_ON_CORE_SHUTDOWN,
                    s.load_dummy_on_core_shutdown, {.flags = ADVANCED}),
        CONFIG_BOOL("core_set_supports_no_content_enable", MENU_TEXT_AUTOMATICALLY_START_A_CORE,
                    s.set_supports_no_game_enable, {.flags = ADVANCED}),
    };
    append_group(list, MENU_TEXT_CORE, rows);
}

// None of these switches names a command, so code that depends on them has to read the field again
// to notice a change.
void setting_append_list_configuration_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("config_save_on_exit", MENU_TEXT_SAVE_CONFIGURATION_ON_EXIT,
                    s.config_save_on_exit),
        CONFIG_BOOL("core_specific_config", MENU_TEXT_CONFIGURATION_PER_CORE,
                    s.core_specific_config),
        CONFIG_BOOL("game_specific_options", MENU_TEXT_USE_PER_GAME_CORE_OPTIONS_IF_AVAILABLE,
                    s.game_specific_options),
        CONFIG_BOOL("auto_overrides_enable", MENU_TEXT_LOAD_OVERRIDE_FILES_AUTOMATICALLY,
                    s.auto_overrides_enable),
        CONFIG_BOOL("auto_remaps_enable", MENU_TEXT_LOAD_REMAP_FILES_AUTOMATICALLY,
                    s.auto_remaps_enable),
    };
    append_group(list, MENU_TEXT_CONFIGURATION, rows);
}

// Not all values here belong to the settings: the verbosity and the performance counter switch
// live with other owners, which are reached through pointers. The marker for the second sub-group
// stands between the rows, so a new row has to be put on the right side of it.
void setting_append_list_logging_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    // The pointers from zelto_main_verbosity and perfcnt_enable_ptr are dereferenced while this
    // list is built, so both must already be valid then. The core's log level runs from 0 to 3 to
    // match the four entries of LOG_LEVELS; a level of 4 would be shown as not available, so the
    // range and that table have to grow together.
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("log_verbosity", MENU_TEXT_LOGGING_VERBOSITY, *zelto_main_verbosity(),
                    {.flags = ADVANCED}),
        CONFIG_UINT("ruzidaze_log_level", MENU_TEXT_CORE_LOGGING_LEVEL, s.ruzidaze_log_level,
                    {.range = between(0, 3),
                     .flags = ADVANCED,
                     .text = setting_get_string_representation_uint_ruzidaze_log_level}),
        CONFIG_BOOL("debug_panel_enable", MENU_TEXT_DEBUG_PANEL_ENABLE, s.debug_panel_enable,
                    {.flags = ADVANCED}),
        START_SUB_GROUP("Performance Counters"),
        CONFIG_BOOL("perfcnt_enable", MENU_TEXT_PERFORMANCE_COUNTERS, *perfcnt_enable_ptr(),
                    {.flags = ADVANCED}),
    };
    append_group(list, MENU_TEXT_LOGGING, rows);
}

// Only the autosave interval needs more than its field: it carries a command, and a text function
// of its own because 0 is shown as off and other values as a number of seconds.
void setting_append_list_saving_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("sort_savefiles_enable", MENU_TEXT_SORT_SAVES_IN_FOLDERS,
                    s.sort_savefiles_enable),
        CONFIG_BOOL("sort_savestates_enable", MENU_TEXT_SORT_SAVESTATES_IN_FOLDERS,
                    s.sort_savestates_enable),
        CONFIG_BOOL("block_sram_overwrite", MENU_TEXT_DONT_OVERWRITE_SAVERAM_ON_LOADING_SAVESTATE,
                    s.block_sram_overwrite, {.flags = ADVANCED}),
        CONFIG_UINT("autosave_interval", MENU_TEXT_SAVERAM_AUTOSAVE_INTERVAL, s.autosave_interval,
                    {.range = at_least(0, 10),
                     .flags = APPLY_AUTO,
                     .command = EVENT_CMD_AUTOSAVE_INIT,
                     .text = setting_get_string_representation_uint_autosave_interval}),
        CONFIG_BOOL("savestate_auto_index", MENU_TEXT_SAVE_STATE_AUTO_INDEX,
                    s.savestate_auto_index),
        CONFIG_BOOL("savestate_auto_save", MENU_TEXT_AUTO_SAVE_STATE, s.savestate_auto_save),
        CONFIG_BOOL("savestate_auto_load", MENU_TEXT_AUTO_LOAD_STATE, s.savestate_auto_load),
    };
    append_group(list, MENU_TEXT_SAVING, rows);
}

// The switch carries EVENT_CMD_REWIND_TOGGLE beside its field, while the granularity is a plain
// number without a command.
void setting_append_list_rewind_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    // Whether a bound holds is decided by the enforce_minrange and enforce_maxrange flags that
    // limit_below and limit_above test. The granularity takes its range from usually_between, so
    // putting between in its place can change which values are accepted.
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("rewind_enable", MENU_TEXT_REWIND_ENABLE, s.rewind_enable,
                    {.flags = APPLY_AUTO, .command = EVENT_CMD_REWIND_TOGGLE}),
        CONFIG_UINT("rewind_granularity", MENU_TEXT_REWIND_GRANULARITY, s.rewind_granularity,
                    {.range = usually_between(1, 32768), .flags = ADVANCED}),
    };
    append_group(list, MENU_TEXT_REWIND, rows);
}

// The two ratios have different floors: the run speed may go down to 0, the slow motion ratio only
// to 1. Only the run speed names a command to go with a change.
void setting_append_list_frame_throttling_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    // The format is a printf pattern for one floating value: 2.5 appears as "2.5x". It rounds only
    // what is shown; the stored float keeps its further digits.
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_FLOAT(
            "fastforward_ratio", MENU_TEXT_MAXIMUM_RUN_SPEED, s.fastforward_ratio,
            {.range = between(0, 10), .format = "%.1fx", .command = EVENT_CMD_SET_FRAME_LIMIT}),
        CONFIG_FLOAT("slowmotion_ratio", MENU_TEXT_SLOW_MOTION_RATIO, s.slowmotion_ratio,
                     {.range = between(1, 10), .format = "%.1fx"}),
        CONFIG_BOOL("menu_throttle_framerate", MENU_TEXT_THROTTLE_MENU_FRAMERATE,
                    s.menu.throttle_framerate),
    };
    append_group(list, MENU_TEXT_FRAME_THROTTLE, rows);
}

// Collects the paths from two owners, the settings and the global state. Some row names don't
// resemble their fields, such as "lumo_browser_directory" for menu_content_directory, so go by the
// bound field. A path that doesn't fit the size of its setting is refused by store_string, not
// cut.
void setting_append_list_directory_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    // The recording, on-screen keyboard overlay, savefile and savestate paths are held here and
    // not in the settings.
    global_t &g = *global_get_ptr();
    // The empty option names the text that string_text shows in place of an empty path, for
    // example MENU_TEXT_CONTENT_DIR for the savefile directory. The core directory and the core
    // info directory share one command, EVENT_CMD_CORE_INFO_INIT, so a change to either asks for
    // the same work. has_recorder is asked while the list is built, not each time a row is drawn.
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_DIR("system_directory", MENU_TEXT_SYSTEM_BIOS_DIR, s.system_directory,
                   {.empty = MENU_TEXT_CONTENT_DIR}),
        CONFIG_DIR("core_assets_directory", MENU_TEXT_DOWNLOADS_DIR, s.core_assets_directory),
        CONFIG_DIR("assets_directory", MENU_TEXT_ASSETS_DIR, s.assets_directory),
        CONFIG_DIR("dynamic_wallpapers_directory", MENU_TEXT_DYNAMIC_WALLPAPERS_DIR,
                   s.dynamic_wallpapers_directory),
        CONFIG_DIR("boxarts_directory", MENU_TEXT_BOXARTS_DIR, s.boxarts_directory),
        CONFIG_DIR("lumo_browser_directory", MENU_TEXT_FILE_BROWSER_DIR, s.menu_content_directory),
        CONFIG_DIR("lumo_config_directory", MENU_TEXT_CONFIG_DIR, s.menu_config_directory),
        CONFIG_DIR("ruzidaze_dir_path", MENU_TEXT_CORE_DIR, s.ruzidaze_directory,
                   {.command = EVENT_CMD_CORE_INFO_INIT, .empty = MENU_TEXT_NONE_BRACKETED}),
        CONFIG_DIR("ruzidaze_info_path", MENU_TEXT_CORE_INFO_DIR, s.ruzidaze_info_path,
                   {.command = EVENT_CMD_CORE_INFO_INIT, .empty = MENU_TEXT_NONE_BRACKETED}),
        CONFIG_DIR("content_database_path", MENU_TEXT_CONTENT_DATABASE_DIR, s.content_database,
                   {.empty = MENU_TEXT_NONE_BRACKETED}),
        CONFIG_DIR("cursor_directory", MENU_TEXT_CURSOR_DIR, s.cursor_directory,
                   {.empty = MENU_TEXT_NONE_BRACKETED}),
        CONFIG_DIR("cheat_database_path", MENU_TEXT_CHEAT_FILE_DIR, s.cheat_database,
                   {.empty = MENU_TEXT_NONE_BRACKETED}),
        CONFIG_DIR("video_filter_dir", MENU_TEXT_VIDEO_FILTER_DIR, s.video.filter_dir),
        CONFIG_DIR("audio_filter_dir", MENU_TEXT_AUDIO_FILTER_DIR, s.audio.filter_dir),
        CONFIG_DIR("video_shader_dir", MENU_TEXT_VIDEO_SHADER_DIR, s.video.shader_dir),
        CONFIG_DIR("recording_output_directory", MENU_TEXT_RECORDING_OUTPUT_DIR,
                   g.record.output_dir, {.when = has_recorder()}),
        CONFIG_DIR("recording_config_directory", MENU_TEXT_RECORDING_CONFIG_DIR,
                   g.record.config_dir, {.when = has_recorder()}),
        CONFIG_DIR("overlay_directory", MENU_TEXT_OVERLAY_DIR, s.overlay_directory),
        CONFIG_DIR("osk_overlay_directory", MENU_TEXT_OSK_OVERLAY_DIR, g.dir.osk_overlay),
        CONFIG_DIR("screenshot_directory", MENU_TEXT_SCREENSHOT_DIR, s.screenshot_directory,
                   {.empty = MENU_TEXT_CONTENT_DIR}),
        CONFIG_DIR("joypad_autoconfig_dir", MENU_TEXT_INPUT_DEVICE_AUTOCONFIG_DIR,
                   s.input.autoconfig_dir),
        CONFIG_DIR("input_remapping_directory", MENU_TEXT_INPUT_REMAPPING_DIR,
                   s.input_remapping_directory, {.empty = MENU_TEXT_NONE_BRACKETED}),
        CONFIG_DIR("playlist_directory", MENU_TEXT_PLAYLIST_DIR, s.playlist_directory),
        CONFIG_DIR("savefile_directory", MENU_TEXT_SAVEFILE_DIR, g.dir.savefile,
                   {.empty = MENU_TEXT_CONTENT_DIR}),
        CONFIG_DIR("savestate_directory", MENU_TEXT_SAVESTATE_DIR, g.dir.savestate,
                   {.empty = MENU_TEXT_CONTENT_DIR}),
        CONFIG_DIR("cache_directory", MENU_TEXT_CACHE_DIR, s.cache_directory,
                   {.empty = MENU_TEXT_NONE_BRACKETED}),
    };
    append_group(list, MENU_TEXT_DIRECTORY, rows);
}

// Ties each permission to the driver it is about: with the camera driver set to "null", the
// condition of the camera row is false.
void setting_append_list_privacy_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    // The driver idents are compared here and only the resulting bool goes into the row. Choosing
    // another driver later doesn't alter a list that has already been built; it has to be built
    // again.
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("camera_allow", MENU_TEXT_ALLOW_CAMERA, s.camera.allow,
                    {.when = s.camera.driver != "null"}),
        CONFIG_BOOL("location_allow", MENU_TEXT_ALLOW_LOCATION, s.location.allow,
                    {.when = s.location.driver != "null"}),
    };
    append_group(list, MENU_TEXT_PRIVACY, rows);
}

} // namespace catalogue
