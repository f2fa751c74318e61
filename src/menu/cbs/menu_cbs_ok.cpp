// Which action OK has on a row: by its label, else by its type and the screen that it is on.
#include "menu/cbs/ok_actions.h"
#include "menu/menu_entry.h"
#include "menu/menu_setting.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screens.h"
#include "runtime/command_event.h"

#include <algorithm>

namespace {

int action_ok_lookup_setting(const menu_row &row)
{
    return menu_setting_set(row.type, MENU_ACTION_OK);
}

int action_ok_deferred_list_stub(const menu_row &)
{
    return 0;
}

int action_ok_path_use_directory(const menu_row &)
{
    return menu_entry_pathdir_set_value();
}

int action_ok_path_scan_directory(const menu_row &)
{
    return action_scan_directory({});
}

template <event_command command> int ok_command(const menu_row &)
{
    return event_cmd_ctl(command) ? 0 : -1;
}

template <download_id what> int ok_download(const menu_row &row)
{
    return action_ok_download_generic(row, what);
}

template <menu_help_type topic> int ok_help(const menu_row &row)
{
    menu_handle()->help_screen_type = topic;
    return ok_open_screen(row, ACTION_OK_DL_HELP);
}

constexpr menu_row_action_t action_ok_push_default = ok_open<ACTION_OK_DL_PUSH_DEFAULT>;
constexpr menu_row_action_t action_ok_push_generic_list = ok_open<ACTION_OK_DL_GENERIC>;

struct label_rule {
    std::string_view label;
    menu_row_action_t action;
};

constexpr label_rule LABEL_RULES[] = {
    {"open_archive", ok_open<ACTION_OK_DL_OPEN_ARCHIVE>},
    {"open_archive_detect_core", ok_open<ACTION_OK_DL_OPEN_ARCHIVE_DETECT_CORE>},
    {"custom_bind_all", action_ok_lookup_setting},
    {"achievement_list", action_ok_push_default},
    {"core_cheat_options", action_ok_push_default},
    {"core_information", action_ok_push_default},
    {"disk_options", action_ok_push_default},
    {"online_updater", action_ok_push_default},
    {"Input Settings", action_ok_push_default},
    {"frontend_counters", action_ok_push_default},
    {"quick_menu", action_ok_push_default},
    {"debug_information", action_ok_push_default},
    {"core_options", action_ok_push_default},
    {"load_content", action_ok_push_default},
    {"core_counters", action_ok_push_default},
    {"network_information", action_ok_push_default},
    {"core_input_remapping_options", action_ok_push_default},
    {"shader_options", action_ok_push_default},
    {"system_information", action_ok_push_default},
    {"information_list", action_ok_push_default},
    {"database_settings", action_ok_push_default},
    {"settings", action_ok_push_default},
    {"add_content", action_ok_push_default},
    {"help_list", action_ok_push_default},
    {"help", ok_help<MENU_HELP_WELCOME>},
    {"help_controls", ok_help<MENU_HELP_CONTROLS>},
    {"help_what_is_a_core", ok_help<MENU_HELP_WHAT_IS_A_CORE>},
    {"help_loading_content", ok_help<MENU_HELP_LOADING_CONTENT>},
    {"help_change_virtual_gamepad", ok_help<MENU_HELP_CHANGE_VIRTUAL_GAMEPAD>},
    {"help_audio_video_troubleshooting", ok_help<MENU_HELP_AUDIO_VIDEO_TROUBLESHOOTING>},
    {"help_scanning_content", ok_help<MENU_HELP_SCANNING_CONTENT>},
    {"remap_file_save_core", action_ok_remap_file_save_core},
    {"remap_file_save_game", action_ok_remap_file_save_game},
    {"remap_file_load", ok_open<ACTION_OK_DL_REMAP_FILE>},
    {"database_manager_list", ok_open<ACTION_OK_DL_DATABASES_DIR>},
    {"cursor_manager_list", ok_open<ACTION_OK_DL_CURSORS_DIR>},
    {"load_recent", action_ok_push_generic_list},
    {"load_content_default", ok_open<ACTION_OK_DL_CONTENT_LIST>},
    {"detect_core_list", ok_open<ACTION_OK_DL_CONTENT_LIST>},
    {"scan_file", ok_open<ACTION_OK_DL_CONTENT_LIST>},
    {"scan_directory", ok_open<ACTION_OK_DL_CONTENT_LIST>},
    {"select_from_collection", ok_open<ACTION_OK_DL_CONTENT_COLLECTION_LIST>},
    {"quit_kestavane", ok_command<EVENT_CMD_QUIT>},
    {"unload_core", ok_command<EVENT_CMD_UNLOAD_CORE>},
    {"resume_content", ok_command<EVENT_CMD_RESUME>},
    {"restart_content", ok_command<EVENT_CMD_RESET>},
    {"savestate", action_ok_save_state},
    {"loadstate", action_ok_load_state},
    {"take_screenshot", ok_command<EVENT_CMD_TAKE_SCREENSHOT>},
    {"save_new_config", ok_command<EVENT_CMD_MENU_SAVE_CONFIG>},
    {"start_core", action_ok_start_core},
    {"load_core", ok_open<ACTION_OK_DL_CORE_LIST>},
    {"load_archive", action_ok_load_archive},
    {"load_archive_detect_core", action_ok_load_archive_detect_core},
    {"detect_core_list_ok", action_ok_file_load_detect_core},
    {"downloaded_file_detect_core_list", ok_open<ACTION_OK_DL_DOWNLOADS_DIR>},
    {"configurations", ok_open<ACTION_OK_DL_CONFIGURATIONS_LIST>},
    {"disk_image_append", ok_open<ACTION_OK_DL_DISK_IMAGE_APPEND_LIST>},
    {"screen_resolution", action_ok_video_resolution},
    {"video_shader_parameters", ok_open<ACTION_OK_DL_SHADER_PARAMETERS>},
    {"video_shader_preset_parameters", ok_open<ACTION_OK_DL_SHADER_PARAMETERS>},
    {"video_shader_preset", ok_open<ACTION_OK_DL_SHADER_PRESET>},
    {"video_shader_preset_save_as", action_ok_shader_preset_save_as},
    {"video_shader_pass", action_ok_shader_pass},
    {"shader_apply_changes", ok_command<EVENT_CMD_SHADERS_APPLY_CHANGES>},
    {"audio_dsp_plugin", ok_open<ACTION_OK_DL_AUDIO_DSP_PLUGIN>},
    {"cheat_file_load", ok_open<ACTION_OK_DL_CHEAT_FILE>},
    {"cheat_file_save_as", action_ok_cheat_file_save_as},
    {"cheat_apply_changes", action_ok_cheat_apply_changes},
    {"record_config", ok_open<ACTION_OK_DL_RECORD_CONFIGFILE>},
    {"playlist_settings", ok_open<ACTION_OK_DL_PLAYLIST_SETTINGS_LIST>},
    {"input_settings", ok_open<ACTION_OK_DL_INPUT_SETTINGS_LIST>},
    {"input_hotkey_binds", ok_open<ACTION_OK_DL_INPUT_HOTKEY_BINDS_LIST>},
    {"accounts_list", ok_open<ACTION_OK_DL_ACCOUNTS_LIST>},
    {"razorov_account", ok_open<ACTION_OK_DL_ACCOUNTS_RAZOROV_LIST>},
    {"core_updater_list", action_ok_core_updater_list},
    {"download_core_content", action_ok_core_content_list},
    {"update_morva", action_ok_morva_list},
    {"update_assets", ok_download<DOWNLOAD_ASSETS>},
    {"update_core_info_files", ok_download<DOWNLOAD_CORE_INFO>},
    {"update_autoconfig_profiles", ok_download<DOWNLOAD_AUTOCONFIG>},
    {"update_autoconfig_profiles_hid", ok_download<DOWNLOAD_AUTOCONFIG_HID>},
    {"update_cheats", ok_download<DOWNLOAD_CHEATS>},
    {"update_overlays", ok_download<DOWNLOAD_OVERLAYS>},
    {"update_databases", ok_download<DOWNLOAD_DATABASES>},
    {"update_glsl_shaders", ok_download<DOWNLOAD_SHADERS_GLSL>},
    {"update_cg_shaders", ok_download<DOWNLOAD_SHADERS_CG>},
};

struct type_rule {
    unsigned type;
    std::string_view screen; // the label of the screen that the row is on; empty for any
    menu_row_action_t action;
};

// The first rule that fits holds.
constexpr type_rule TYPE_RULES[] = {
    {MENU_FILE_PLAIN, "disk_image_append", action_ok_disk_image_append},
    {MENU_FILE_PLAIN, "detect_core_list", action_ok_file_load_with_detect_core},
    {MENU_FILE_PLAIN, "downloaded_file_detect_core_list", action_ok_file_load_with_detect_core},
    {MENU_FILE_PLAIN, "deferred_archive_open_detect_core", action_ok_file_load_with_detect_core},
    {MENU_FILE_PLAIN, "scan_file", action_scan_file},
    {MENU_FILE_PLAIN, "", action_ok_file_load},
    {MENU_FILE_DIRECTORY, "", ok_open<ACTION_OK_DL_DIRECTORY_PUSH>},
    {MENU_FILE_PARENT_DIRECTORY, "", action_ok_parent_directory_push},
    {MENU_FILE_USE_DIRECTORY, "", action_ok_path_use_directory},
    {MENU_FILE_SCAN_DIRECTORY, "", action_ok_path_scan_directory},
    {MENU_FILE_CARCHIVE, "detect_core_list",
     ok_open<ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH_DETECT_CORE>},
    {MENU_FILE_CARCHIVE, "scan_file", action_ok_lookup_setting},
    {MENU_FILE_CARCHIVE, "", ok_open<ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH>},
    {MENU_FILE_IMAGEVIEWER, "scan_file", action_ok_lookup_setting},
    {MENU_FILE_IMAGEVIEWER, "", action_ok_file_load_imageviewer},

    {MENU_FILE_CORE, "load_core", action_ok_core_load},
    {MENU_FILE_CORE, "deferred_core_list_set", action_ok_core_deferred_set},
    {MENU_FILE_CORE, "Core Updater", action_ok_deferred_list_stub},
    {MENU_FILE_CORE, "deferred_core_list", action_ok_core_load_deferred},

    {MENU_FILE_SHADER_PRESET, "", action_ok_shader_preset_load},
    {MENU_FILE_SHADER, "", action_ok_shader_pass_load},
    {MENU_FILE_IMAGE, "", action_ok_menu_wallpaper_load},
    {MENU_FILE_VIDEOFILTER, "", action_ok_set_path},
    {MENU_FILE_AUDIOFILTER, "", action_ok_set_path},
    {MENU_FILE_OVERLAY, "", action_ok_set_path},
    {MENU_FILE_FONT, "", action_ok_set_path},
    {MENU_FILE_CHEAT, "", action_ok_cheat_file_load},
    {MENU_FILE_CONFIG, "", action_ok_config_load},
    {MENU_FILE_REMAP, "", action_ok_remap_file_load},
    {MENU_FILE_RECORD_CONFIG, "", action_ok_record_configfile_load},

    {MENU_FILE_PLAYLIST_COLLECTION, "", ok_open<ACTION_OK_DL_PLAYLIST_COLLECTION>},
    {MENU_FILE_RPL_ENTRY, "", ok_open<ACTION_OK_DL_RPL_ENTRY>},
    {MENU_FILE_PLAYLIST_ENTRY, "", action_ok_playlist_entry},
    {MENU_FILE_CONTENTLIST_ENTRY, "", action_ok_push_generic_list},

    {MENU_FILE_RDB, "Horizontal Menu", ok_open<ACTION_OK_DL_DATABASE_MANAGER_LIST>},
    {MENU_FILE_RDB, "database_manager_list", ok_open<ACTION_OK_DL_DATABASE_MANAGER_LIST>},
    {MENU_FILE_RDB, "deferred_database_manager_list", action_ok_deferred_list_stub},
    {MENU_FILE_RDB_ENTRY, "", ok_open<ACTION_OK_DL_RDB_ENTRY>},
    {MENU_FILE_CURSOR, "cursor_manager_list", ok_open<ACTION_OK_DL_CURSOR_MANAGER_LIST>},
    {MENU_FILE_CURSOR, "deferred_database_manager_list", action_ok_deferred_list_stub},

    {MENU_FILE_DOWNLOAD_CORE, "", ok_download<DOWNLOAD_CORE>},
    {MENU_FILE_DOWNLOAD_CORE_CONTENT, "", ok_download<DOWNLOAD_CONTENT>},
    {MENU_FILE_DOWNLOAD_MORVA, "", ok_download<DOWNLOAD_MORVA>},

    {MENU_SETTINGS, "", action_ok_push_default},
    {MENU_SETTING_GROUP, "", action_ok_push_default},
    {MENU_SETTING_SUBGROUP, "", action_ok_push_default},
    {MENU_SETTING_ACTION_CORE_DISK_OPTIONS, "", action_ok_push_default},
    {MENU_SETTINGS_CORE_DISK_OPTIONS_DISK_CYCLE_TRAY_STATUS, "",
     ok_command<EVENT_CMD_DISK_EJECT_TOGGLE>},
    {MENU_SETTINGS_CORE_OPTION_CREATE, "", action_ok_option_create},
};

// The labels of these rows are paths, which may happen to spell anything.
constexpr unsigned LABELLED_BY_PATH[] = {MENU_FILE_PARENT_DIRECTORY, MENU_FILE_RPL_ENTRY,
                                         MENU_FILE_RDB_ENTRY};

menu_row_action_t action_by_label(const menu_ctx_bind_t &row)
{
    if (row.label.empty() || std::ranges::count(LABELLED_BY_PATH, row.type) > 0)
        return nullptr;
    if (database_field_is_searchable(row.elem0))
        return action_ok_rdb_entry_submenu;
    if (row.elem0.ends_with("_input_binds_list"))
        return ok_open<ACTION_OK_DL_USER_BINDS_LIST>;
    if (menu_setting_get_browser_selection_type(row.cbs.setting) == ST_DIR)
        return action_ok_push_generic_list;
    const label_rule *rule = find_by_label(LABEL_RULES, row.label);
    return rule ? rule->action : nullptr;
}

menu_row_action_t action_by_type(unsigned type, std::string_view screen)
{
    if (type >= MENU_SETTINGS_CHEAT_BEGIN && type <= MENU_SETTINGS_CHEAT_END)
        return action_ok_cheat;
    if (type == MENU_FILE_IN_CARCHIVE)
        type = MENU_FILE_PLAIN;
    for (const type_rule &rule : TYPE_RULES) {
        if (rule.type == type && (rule.screen.empty() || rule.screen == screen))
            return rule.action;
    }
    return action_ok_lookup_setting;
}

// Null for a row on which OK does nothing.
menu_row_action_t choose(const menu_ctx_bind_t &row)
{
    // The labels of these rows mean nothing here: a server's description, or their screen's label.
    if (row.type >= ACHIEVEMENT_ENTRY_BASE)
        return action_ok_razorov;
    if (row.type >= MENU_SETTINGS_SHADER_PARAMETER_0 &&
        row.type <= MENU_SETTINGS_SHADER_PRESET_PARAMETER_LAST)
        return nullptr;

    const menu_row_action_t by_label = action_by_label(row);
    return by_label ? by_label : action_by_type(row.type, row.menu_label);
}

} // namespace

void menu_cbs_init_bind_ok(const menu_ctx_bind_t &row)
{
    row.cbs.action_ok = choose(row);
}
