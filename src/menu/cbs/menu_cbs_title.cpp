// The title of each screen. Titles are fetched for every frame, so they are written into the
// caller's buffer, cut at its end.
#include "menu/menu_cbs.h"
#include "menu/menu_setting.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screens.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace {

// A text that the menu translates, or one that is English in every language.
struct title_text {
    constexpr title_text(menu_text_key translated) : key(translated) {}
    constexpr title_text(const char *english) : fixed(english) {}

    std::string_view get() const { return fixed ? fixed : menu_hash_to_str(key); }

    uint32_t key = 0;
    const char *fixed = nullptr;
};

struct titled_screen {
    std::string_view label;
    title_text text;
};

// The text is followed by the directory that is being browsed. One in English is used only where
// no setting's row has a text in the chosen language.
constexpr titled_screen BROWSER_TITLES[] = {
    {"assets_directory", MENU_TEXT_ASSETS_DIR},
    {"audio_dsp_plugin", MENU_TEXT_AUDIO_FILTER_DIR},
    {"audio_filter_dir", MENU_TEXT_AUDIO_FILTER_DIR},
    {"cache_directory", MENU_TEXT_CACHE_DIR},
    {"cheat_database_path", "Cheat Dir"},
    {"cheat_file_load", "Cheat File"},
    {"configurations", "Config"},
    {"content_database_path", "Database Dir"},
    {"content_directory", "Content Dir"},
    {"core_assets_directory", "Core Assets Dir"},
    {"cursor_directory", "Cursor Dir"},
    {"deferred_core_list", "Supported Cores"},
    {"disk_image_append", "Disk Append"},
    {"dynamic_wallpapers_directory", "Dynamic Wallpapers Dir"},
    {"input_overlay", "Overlay"},
    {"input_remapping_directory", "Input Remapping Dir"},
    {"joypad_autoconfig_dir", "Autoconfig Dir"},
    {"ruzidaze_dir_path", MENU_TEXT_CORE_DIR},
    {"ruzidaze_info_path", MENU_TEXT_CORE_INFO_DIR},
    {"lumo_browser_directory", "Browser Dir"},
    {"lumo_config_directory", "Config Dir"},
    {"osk_overlay_directory", "OSK Overlay Dir"},
    {"overlay_directory", MENU_TEXT_OVERLAY_DIR},
    {"playlist_directory", "Playlist Dir"},
    {"recording_config_directory", "Recording Config Dir"},
    {"recording_output_directory", "Recording Output Dir"},
    {"remap_file_load", "Remap File"},
    {"savefile_directory", MENU_TEXT_SAVEFILE_DIR},
    {"savestate_directory", "Savestate Dir"},
    {"screenshot_directory", "Screenshot Dir"},
    {"system_directory", "System Dir"},
    {"video_filter", MENU_TEXT_VIDEO_FILTER},
    {"video_filter_dir", MENU_TEXT_VIDEO_FILTER_DIR},
    {"video_font_path", "Font"},
    {"video_shader_dir", MENU_TEXT_VIDEO_SHADER_DIR},
    {"video_shader_preset", "Shader Preset"},
    {"voz_font", "Font"},
};

constexpr titled_screen NAMED_TITLES[] = {
    {"add_content", MENU_TEXT_ADD_CONTENT},
    {"core_cheat_options", MENU_TEXT_CORE_CHEAT_OPTIONS},
    {"core_counters", MENU_TEXT_CORE_COUNTERS},
    {"core_information", MENU_TEXT_CORE_INFORMATION},
    {"core_input_remapping_options", MENU_TEXT_CORE_INPUT_OPTIONS},
    {"core_options", MENU_TEXT_CORE_OPTIONS},
    {"core_updater", MENU_TEXT_CORE_UPDATER},
    {"cursor_manager_list", MENU_TEXT_CURSOR_MANAGER},
    {"database_manager_list", MENU_TEXT_DATABASE_MANAGER},
    {"deferred_accounts_razorov_list", MENU_TEXT_RAZOROV_ACCOUNT},
    {"deferred_accounts_list", MENU_TEXT_ACCOUNTS},
    {"deferred_input_hotkey_binds", MENU_TEXT_INPUT_HOTKEY_BINDS},
    {"deferred_input_settings_list", MENU_TEXT_INPUT},
    {"deferred_playlist_settings", MENU_TEXT_PLAYLISTS},
    {"disk_options", MENU_TEXT_CORE_DISK_OPTIONS},
    {"download_core_content", MENU_TEXT_DOWNLOAD_CONTENT},
    {"frontend_counters", MENU_TEXT_FRONTEND_COUNTERS},
    {"information_list", MENU_TEXT_INFORMATION},
    {"load_content", MENU_TEXT_LOAD_CONTENT},
    {"load_core", MENU_TEXT_LOAD_CORE},
    {"load_recent", MENU_TEXT_LOAD_RECENT},
    {"network_information", MENU_TEXT_NETWORK_INFORMATION},
    {"online_updater", MENU_TEXT_ONLINE_UPDATER},
    {"quick_menu", MENU_TEXT_QUICK_MENU},
    {"settings", MENU_TEXT_SETTINGS},
    {"shader_options", MENU_TEXT_SHADER_OPTIONS},
    {"system_information", MENU_TEXT_SYSTEM_INFORMATION},
    {"help", MENU_TEXT_HELP},
    {"Main Menu", MENU_TEXT_MAIN_MENU},
    {"achievement_list", MENU_TEXT_ACHIEVEMENT_LIST},
    {"database_settings", MENU_TEXT_DATABASE_SETTINGS},
    {"debug_information", MENU_TEXT_DEBUG_INFORMATION},
    {"select_from_collection", MENU_TEXT_SELECT_FROM_COLLECTION},
    {"video_shader_parameters", MENU_TEXT_PREVIEW_SHADER_PARAMETERS},
    {"video_shader_preset_parameters", MENU_TEXT_MENU_SHADER_PARAMETERS},
    {"help_controls", MENU_TEXT_BASIC_MENU_CONTROLS},
    {"help_what_is_a_core", MENU_TEXT_WHAT_IS_A_CORE},
    {"help_loading_content", MENU_TEXT_LOADING_CONTENT},
    {"help_scanning_content", MENU_TEXT_SCANNING_FOR_CONTENT},
    {"help_change_virtual_gamepad", MENU_TEXT_CHANGING_VIRTUAL_GAMEPAD_OVERLAY},
    {"help_audio_video_troubleshooting", MENU_TEXT_AUDIO_VIDEO_TROUBLESHOOTING},
};

// The text is followed by the name of the file, or by the value that was searched for.
constexpr titled_screen DATABASE_TITLES[] = {
    {"deferred_cursor_manager_list", "Database Cursor List"},
    {"deferred_cursor_manager_list_rdb_entry_bbfc_rating",
     "Database Cursor List - Filter: BBFC Rating "},
    {"deferred_cursor_manager_list_rdb_entry_cero_rating",
     "Database Cursor List - Filter: CERO Rating "},
    {"deferred_cursor_manager_list_rdb_entry_developer",
     "Database Cursor List - Filter: Developer "},
    {"deferred_cursor_manager_list_rdb_entry_edge_magazine_issue",
     "Database Cursor List - Filter: Edge Magazine Issue "},
    {"deferred_cursor_manager_list_rdb_entry_edge_magazine_rating",
     "Database Cursor List - Filter: Edge Magazine Rating "},
    {"deferred_cursor_manager_list_rdb_entry_elspa_rating",
     "Databsae Cursor List - Filter: ELSPA Rating "},
    {"deferred_cursor_manager_list_rdb_entry_esrb_rating",
     "Database Cursor List - Filter: ESRB Rating "},
    {"deferred_cursor_manager_list_rdb_entry_franchise",
     "Database Cursor List - Filter: Franchise "},
    {"deferred_cursor_manager_list_rdb_entry_max_users",
     "Database Cursor List - Filter: Max Users "},
    {"deferred_cursor_manager_list_rdb_entry_origin", "Database Cursor List - Filter: Origin "},
    {"deferred_cursor_manager_list_rdb_entry_pegi_rating",
     "Database Cursor List - Filter: PEGI Rating "},
    {"deferred_cursor_manager_list_rdb_entry_publisher",
     "Database Cursor List - Filter: Publisher "},
    {"deferred_cursor_manager_list_rdb_entry_releasemonth",
     "Database Cursor List - Filter: Releasedate By Month "},
    {"deferred_cursor_manager_list_rdb_entry_releaseyear",
     "Database Cursor List - Filter: Releasedate By Year "},
    {"deferred_database_manager_list", "Database Selection"},
};

void write_title(std::span<char> title, std::initializer_list<std::string_view> pieces)
{
    for (const std::string_view piece : pieces) {
        if (!string_copy(title, piece))
            return;
        title = title.subspan(piece.size());
    }
}

void write_sanitized(std::span<char> title, std::string_view text)
{
    string_copy(title, text);
    std::ranges::replace(title.first(std::min(text.size(), title.size())), '_', ' ');
}

void write_database_title(std::span<char> title, std::string_view text, std::string_view subject)
{
    if (subject.empty())
        write_title(title, {"N/A"});
    else
        write_title(title, {text, " - ", path_basename(subject)});
}

// A screen that a setting's or an action's row opens is titled as the row, followed by the folder
// that it browses, if any.
bool write_row_title(std::span<char> title, std::string_view path, std::string_view label)
{
    const kesta_setting_t *setting = menu_setting_find(label);
    if (!setting || setting->short_description.empty())
        return false;
    const bool browses = path.starts_with('/') || path.starts_with('~');
    write_title(title, {setting->short_description, browses ? " " : "", browses ? path : ""});
    return true;
}

std::string_view browser_text(const titled_screen &browser)
{
    const kesta_setting_t *setting =
        browser.text.fixed ? menu_setting_find(browser.label) : nullptr;
    return setting && !setting->short_description.empty() ? setting->short_description
                                                          : browser.text.get();
}

// The binds of one user, whose number the path begins with.
void write_user_binds_title(std::span<char> title, std::string_view path)
{
    const unsigned user =
        static_cast<unsigned>(std::strtoul(std::string(path).c_str(), nullptr, 10));
    write_title(title, {string_format(menu_hash_to_str(MENU_TEXT_INPUT_USER_BINDS), user)});
}

void write_title_by_type(std::span<char> title, std::string_view path, std::string_view label,
                         unsigned type)
{
    switch (type) {
    case MENU_SETTINGS:
        return write_title(title, {"Menu ", path});
    case MENU_SETTING_ACTION_CORE_DISK_OPTIONS:
        return write_title(title, {menu_hash_to_str(MENU_TEXT_CORE_DISK_OPTIONS)});
    case MENU_SETTINGS_CUSTOM_BIND:
    case MENU_SETTINGS_CUSTOM_BIND_KEYBOARD:
        return write_title(title, {menu_hash_to_str(MENU_TEXT_INPUT)});
    default:
        if (write_row_title(title, path, label))
            return;
        // A file browser, or an archive's actions: the file or folder is named, never a key.
        const bool names_a_file = path.find('/') != path.npos;
        write_title(title, {menu_hash_to_str(MENU_TEXT_SELECT_FILE), names_a_file ? " " : "",
                            names_a_file ? path : ""});
    }
}

int action_get_title(std::string_view path, std::string_view label, unsigned type,
                     std::span<char> title)
{
    if (const titled_screen *browser = find_by_label(BROWSER_TITLES, label))
        write_title(title, {browser_text(*browser), " ", path});
    else if (const titled_screen *named = find_by_label(NAMED_TITLES, label))
        write_sanitized(title, named->text.get());
    else if (const titled_screen *query = find_by_label(DATABASE_TITLES, label))
        write_database_title(title, query->text.get(), path.substr(0, path.rfind('|')));
    else if (label.starts_with(DATABASE_ENTRY_LABEL))
        write_database_title(title, "Database Info ", label.substr(DATABASE_ENTRY_LABEL.size()));
    else if (label == PLAYLIST_ENTRY_ACTIONS_LABEL)
        write_title(title, {path});
    else if (label.starts_with("deferred_archive_action"))
        write_title(title, {path_basename(path)});
    else if (label.starts_with("deferred_archive_open"))
        write_title(title, {path_basename(screen_chosen_archive())});
    else if (label == "deferred_user_binds_list")
        write_user_binds_title(title, path);
    else
        write_title_by_type(title, path, label, type);
    return 0;
}

// The label is the group's name, which is English; the title is what its row shows.
int action_get_title_group_settings(std::string_view, std::string_view label, unsigned,
                                    std::span<char> title)
{
    const kesta_setting_t *group = menu_setting_find(label);
    write_title(title, {group ? group->short_description : label});
    return 0;
}

} // namespace

void menu_cbs_init_bind_title(const menu_ctx_bind_t &row)
{
    const bool is_group = menu_setting_get_type(row.cbs.setting) == ST_GROUP;
    row.cbs.action_get_title = is_group ? action_get_title_group_settings : action_get_title;
}
