// Which screen a stack entry stands for. OK only pushes the entry; the refresh that follows, and
// every later one, builds the screen through the callback chosen here.
#include "cores/builtin/image_viewer.h"
#include "library/database_info.h"
#include "menu/menu_cbs.h"
#include "menu/menu_setting.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screens.h"
#include "runtime/config/settings.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/file/config_file.h"
#include "ruzidaze-common/file/file_path.h"

namespace {

using deferred_push_t = int (*)(menu_displaylist_info_t &info);

template <menu_displaylist_ctl_state kind> int show(menu_displaylist_info_t &info)
{
    return menu_displaylist_show(kind, info) ? 0 : -1;
}

// ---- Content browsers

std::string running_core_extensions()
{
    zelto_system_info *system = nullptr;
    menu_driver_ctl(KESTA_MENU_CTL_SYSTEM_INFO_GET, &system);
    return system && system->valid_extensions ? system->valid_extensions
                                              : runloop_system_info().valid_extensions;
}

std::string installed_cores_extensions()
{
    const core_info_list_t *cores = core_info_installed_cores();
    return cores ? cores->all_ext : "";
}

// Aims the browser at files with these extensions, and at pictures while they can be viewed.
void browse_for_content(menu_displaylist_info_t &info, std::string extensions)
{
    info.type_default = MENU_FILE_PLAIN;
    info.exts = std::move(extensions);
    if (config_get_ptr()->multimedia.builtin_imageviewer_enable) {
        zelto_system_info viewer{};
        ruzidaze_imageviewer_core.zelto_get_system_info(&viewer);
        info.exts.append("|").append(viewer.valid_extensions);
    }
}

int deferred_push_default(menu_displaylist_info_t &info)
{
    info.setting = menu_setting_find(info.label);
    const bool picks_directory = menu_setting_get_browser_selection_type(info.setting) == ST_DIR;
    browse_for_content(info, picks_directory ? "" : running_core_extensions());
    return show<DISPLAYLIST_DEFAULT>(info);
}

int deferred_push_detect_core_list(menu_displaylist_info_t &info)
{
    browse_for_content(info, installed_cores_extensions());
    return show<DISPLAYLIST_CORES_DETECTED>(info);
}

int browse_archive(menu_displaylist_info_t &info, std::string extensions)
{
    info.path = info.label = screen_chosen_archive();
    if (info.path.empty())
        return -1;
    browse_for_content(info, std::move(extensions));
    return show<DISPLAYLIST_DEFAULT>(info);
}

int deferred_archive_open(menu_displaylist_info_t &info)
{
    return browse_archive(info, running_core_extensions());
}

int deferred_archive_open_detect_core(menu_displaylist_info_t &info)
{
    const std::string installed = installed_cores_extensions();
    return browse_archive(info, installed.empty() ? running_core_extensions() : installed);
}

// ---- Database queries

// An empty query finds every game. The renderer is told `shown_path` as the screen's path.
int show_query(menu_displaylist_info_t &info, std::string database, std::string query,
               std::string shown_path)
{
    info.path = std::move(database);
    info.path_b = std::move(shown_path);
    info.path_c = std::move(query);
    return show<DISPLAYLIST_DATABASE_QUERY>(info);
}

int deferred_push_database_manager_list_deferred(menu_displaylist_info_t &info)
{
    return show_query(info, info.path, "", info.path);
}

// A cursor is a file that names a database and a query.
int deferred_push_cursor_manager_list_deferred(menu_displaylist_info_t &info)
{
    const std::unique_ptr<config_file_t> cursor = config_file_new(info.path);
    std::string query;
    std::string database;
    if (!cursor || !config_get_string(*cursor, "query", query) ||
        !config_get_string(*cursor, "rdb", database))
        return -1;
    return show_query(info, fill_pathname_join(config_get_ptr()->content_database, database), query,
                      info.path);
}

// The path is "value|database", and the value may hold further bars.
int deferred_push_cursor_manager_list_deferred_query_subsearch(menu_displaylist_info_t &info)
{
    const size_t bar = info.path.rfind('|');
    if (bar == std::string::npos)
        return -1;
    const std::string value = info.path.substr(0, bar);
    const std::string query = database_info_build_query(info.label, value);
    return query.empty() ? -1 : show_query(info, info.path.substr(bar + 1), query, value);
}

// ---- The choice

struct labelled_screen {
    std::string_view label;
    deferred_push_t push;
};

constexpr labelled_screen SCREENS[] = {
    {"help_list", show<DISPLAYLIST_HELP_SCREEN_LIST>},
    {"add_content", show<DISPLAYLIST_ADD_CONTENT_LIST>},
    {"load_content", show<DISPLAYLIST_LOAD_CONTENT_LIST>},
    {"load_recent", show<DISPLAYLIST_HISTORY>},
    {"load_core", show<DISPLAYLIST_CORES>},
    {"quick_menu", show<DISPLAYLIST_CONTENT_SETTINGS>},
    {"settings", show<DISPLAYLIST_SETTINGS_ALL>},
    {"information_list", show<DISPLAYLIST_INFORMATION_LIST>},
    {"online_updater", show<DISPLAYLIST_OPTIONS>},
    {"database_settings", show<DISPLAYLIST_OPTIONS_MANAGEMENT>},
    {"core_information", show<DISPLAYLIST_CORE_INFO>},
    {"system_information", show<DISPLAYLIST_SYSTEM_INFO>},
    {"network_information", show<DISPLAYLIST_NETWORK_INFO>},
    {"debug_information", show<DISPLAYLIST_DEBUG_INFO>},
    {"core_counters", show<DISPLAYLIST_PERFCOUNTERS_CORE>},
    {"frontend_counters", show<DISPLAYLIST_PERFCOUNTERS_FRONTEND>},
    {"achievement_list", show<DISPLAYLIST_ACHIEVEMENT_LIST>},
    {"deferred_user_binds_list", show<DISPLAYLIST_USER_BINDS_LIST>},
    {"deferred_accounts_list", show<DISPLAYLIST_ACCOUNTS_LIST>},
    {"deferred_accounts_razorov_list", show<DISPLAYLIST_ACCOUNTS_RAZOROV_LIST>},
    {"deferred_input_settings_list", show<DISPLAYLIST_INPUT_SETTINGS_LIST>},
    {"deferred_input_hotkey_binds", show<DISPLAYLIST_INPUT_HOTKEY_BINDS_LIST>},
    {"deferred_playlist_settings", show<DISPLAYLIST_PLAYLIST_SETTINGS_LIST>},
    {"core_options", show<DISPLAYLIST_CORE_OPTIONS>},
    {"core_cheat_options", show<DISPLAYLIST_OPTIONS_CHEATS>},
    {"core_input_remapping_options", show<DISPLAYLIST_OPTIONS_REMAPPINGS>},
    {"shader_options", show<DISPLAYLIST_OPTIONS_SHADERS>},
    {"video_shader_parameters", show<DISPLAYLIST_SHADER_PARAMETERS>},
    {"video_shader_preset_parameters", show<DISPLAYLIST_SHADER_PARAMETERS_PRESET>},
    {"video_shader_pass", show<DISPLAYLIST_SHADER_PASS>},
    {"video_shader_preset", show<DISPLAYLIST_SHADER_PRESET>},
    {"video_filter", show<DISPLAYLIST_VIDEO_FILTERS>},
    {"deferred_video_filter", show<DISPLAYLIST_VIDEO_FILTERS>},
    {"audio_dsp_plugin", show<DISPLAYLIST_AUDIO_FILTERS>},
    {"cheat_file_load", show<DISPLAYLIST_CHEAT_FILES>},
    {"remap_file_load", show<DISPLAYLIST_REMAP_FILES>},
    {"record_config", show<DISPLAYLIST_RECORD_CONFIG_FILES>},
    {"configurations", show<DISPLAYLIST_CONFIG_FILES>},
    {"menu_wallpaper", show<DISPLAYLIST_IMAGES>},
    {"video_font_path", show<DISPLAYLIST_FONTS>},
    {"voz_font", show<DISPLAYLIST_FONTS>},
    {"input_overlay", show<DISPLAYLIST_OVERLAYS>},
    {"input_osk_overlay", show<DISPLAYLIST_OVERLAYS>},
    {"content_history_path", show<DISPLAYLIST_CONTENT_HISTORY>},
    {"select_from_collection", show<DISPLAYLIST_DATABASE_PLAYLISTS>},
    {"database_manager_list", show<DISPLAYLIST_DATABASES>},
    {"cursor_manager_list", show<DISPLAYLIST_DATABASE_CURSORS>},
    {"deferred_database_manager_list", deferred_push_database_manager_list_deferred},
    {"deferred_cursor_manager_list", deferred_push_cursor_manager_list_deferred},
    {"detect_core_list", deferred_push_detect_core_list},
    {"downloaded_file_detect_core_list", deferred_push_detect_core_list},
    {"deferred_core_list", show<DISPLAYLIST_CORES_SUPPORTED>},
    {"deferred_core_list_set", show<DISPLAYLIST_CORES_COLLECTION_SUPPORTED>},
    {"core_updater", show<DISPLAYLIST_CORES_UPDATER>},
    {"deferred_core_content_list", show<DISPLAYLIST_CORE_CONTENT>},
    {"deferred_morva_list", show<DISPLAYLIST_MORVA>},
    {"deferred_archive_action", show<DISPLAYLIST_ARCHIVE_ACTION>},
    {"deferred_archive_action_detect_core", show<DISPLAYLIST_ARCHIVE_ACTION_DETECT_CORE>},
    {"deferred_archive_open", deferred_archive_open},
    {"deferred_archive_open_detect_core", deferred_archive_open_detect_core},
};

struct typed_screen {
    unsigned type;
    deferred_push_t push;
};

constexpr typed_screen TYPED_SCREENS[] = {
    {MENU_SETTING_GROUP, show<DISPLAYLIST_SETTINGS>},
    {MENU_FILE_PLAYLIST_COLLECTION, show<DISPLAYLIST_PLAYLIST_COLLECTION>},
    {MENU_SETTING_ACTION_CORE_DISK_OPTIONS, show<DISPLAYLIST_OPTIONS_DISK>},
};

deferred_push_t choose(std::string_view label, unsigned type)
{
    if (label.starts_with(DATABASE_ENTRY_LABEL))
        return show<DISPLAYLIST_DATABASE_ENTRY>;
    if (label == PLAYLIST_ENTRY_ACTIONS_LABEL)
        return show<DISPLAYLIST_HORIZONTAL_CONTENT_ACTIONS>;
    if (const labelled_screen *screen = find_by_label(SCREENS, label))
        return screen->push;
    if (label.starts_with(DATABASE_SEARCH_PREFIX) &&
        database_field_is_searchable(label.substr(DATABASE_SEARCH_PREFIX.size())))
        return deferred_push_cursor_manager_list_deferred_query_subsearch;

    const typed_screen *screen = find_in(TYPED_SCREENS, &typed_screen::type, type);
    return screen ? screen->push : deferred_push_default;
}

} // namespace

void menu_cbs_init_bind_deferred_push(const menu_ctx_bind_t &row)
{
    row.cbs.action_deferred_push = choose(row.label, row.type);
}

int deferred_push_content_list(file_list_t *list, file_list_t *)
{
    return action_refresh_default(list, menu_entries_get_selection_buf_ptr());
}
