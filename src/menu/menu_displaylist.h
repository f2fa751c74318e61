// The screen builder: fills a list with the rows of one kind of screen. A caller fills a request,
// builds it with its kind and then shows it with DISPLAYLIST_PROCESS. Missing content gives a row
// that says so, never an error screen. The builders themselves are in screens/.
#pragma once

#include "menu/menu_file_type.h"
#include "ruzidaze-common/file/file_list.h"

#include <optional>
#include <string>
#include <string_view>

struct kesta_setting_t;

struct menu_displaylist_info_t {
    // Set by the builder, carried out by DISPLAYLIST_PROCESS.
    bool need_sort = false;
    bool need_refresh = false;
    bool need_push = false;

    file_list_t *list = nullptr;      // the list to fill
    file_list_t *menu_list = nullptr; // the screen stack, for the UI companion
    std::string path = {};            // the directory or file that the screen is about
    std::string path_b = {};          // database screens: a game's name, or the path to show after
    std::string path_c = {};          // database screens: the query
    std::string label = {};
    std::string exts = {}; // file browsers: the extensions shown, separated by "|"
    unsigned type = 0;
    unsigned type_default = 0;                // file browsers: the type of a plain file's row
    size_t directory_ptr = 0;                 // the selection that the screen was opened from
    unsigned flags = 0;                       // only SL_FLAG_ALLOW_EMPTY_LIST is read
    const kesta_setting_t *setting = nullptr; // the setting that opened a file browser
};

// What menu_displaylist_parse_settings pushes, starting at the named setting.
enum menu_displaylist_parse_type {
    PARSE_NONE,   // the settings of a group, without its markers
    PARSE_GROUP,  // the head of every group from there on
    PARSE_ACTION, // this and the next five: the one setting, when it is of that type
    PARSE_ONLY_INT,
    PARSE_ONLY_UINT,
    PARSE_ONLY_BOOL,
    PARSE_ONLY_FLOAT,
    PARSE_ONLY_BIND,
    PARSE_ONLY_GROUP, // the head of the one group
    PARSE_SUB_GROUP,  // every record from there on
};

struct menu_displaylist_ctx_entry_t {
    file_list_t *stack = nullptr;
    file_list_t *list = nullptr;
};

struct menu_displaylist_ctx_parse_entry_t {
    menu_displaylist_info_t *info = nullptr;
    std::string_view info_label = {};
    menu_displaylist_parse_type parse_type = PARSE_NONE;
    bool add_empty_entry = false;
};

// The argument is a menu_displaylist_info_t * unless another is named.
enum menu_displaylist_ctl_state {
    DISPLAYLIST_NONE,
    DISPLAYLIST_INFO, // appends the row that the request itself describes
    DISPLAYLIST_HELP, // the same, for a help screen on the stack
    DISPLAYLIST_HELP_SCREEN_LIST,
    DISPLAYLIST_MAIN_MENU,
    DISPLAYLIST_GENERIC, // pushes a screen onto the stack; the next refresh builds it
    DISPLAYLIST_SETTING, // menu_displaylist_ctx_parse_entry_t *
    DISPLAYLIST_SETTINGS,
    DISPLAYLIST_SETTINGS_ALL,
    DISPLAYLIST_HORIZONTAL,
    DISPLAYLIST_HORIZONTAL_CONTENT_ACTIONS,
    DISPLAYLIST_HISTORY,
    DISPLAYLIST_PLAYLIST_COLLECTION,
    DISPLAYLIST_DEFAULT,
    DISPLAYLIST_CORES,
    DISPLAYLIST_CORES_SUPPORTED,
    DISPLAYLIST_CORES_COLLECTION_SUPPORTED,
    DISPLAYLIST_CORES_UPDATER,
    DISPLAYLIST_MORVA,
    DISPLAYLIST_CORES_DETECTED,
    DISPLAYLIST_CORE_OPTIONS,
    DISPLAYLIST_CORE_INFO,
    DISPLAYLIST_PERFCOUNTERS_CORE,
    DISPLAYLIST_PERFCOUNTERS_FRONTEND,
    DISPLAYLIST_SHADER_PASS,
    DISPLAYLIST_SHADER_PRESET,
    DISPLAYLIST_DATABASES,
    DISPLAYLIST_DATABASE_CURSORS,
    DISPLAYLIST_DATABASE_PLAYLISTS,
    DISPLAYLIST_DATABASE_PLAYLISTS_HORIZONTAL,
    DISPLAYLIST_DATABASE_QUERY,
    DISPLAYLIST_DATABASE_ENTRY,
    DISPLAYLIST_AUDIO_FILTERS,
    DISPLAYLIST_VIDEO_FILTERS,
    DISPLAYLIST_CHEAT_FILES,
    DISPLAYLIST_REMAP_FILES,
    DISPLAYLIST_RECORD_CONFIG_FILES,
    DISPLAYLIST_CONFIG_FILES,
    DISPLAYLIST_CONTENT_HISTORY,
    DISPLAYLIST_IMAGES,
    DISPLAYLIST_FONTS,
    DISPLAYLIST_OVERLAYS,
    DISPLAYLIST_SHADER_PARAMETERS,
    DISPLAYLIST_SHADER_PARAMETERS_PRESET,
    DISPLAYLIST_NETWORK_INFO,
    DISPLAYLIST_SYSTEM_INFO,
    DISPLAYLIST_DEBUG_INFO,
    DISPLAYLIST_ACHIEVEMENT_LIST,
    DISPLAYLIST_USER_BINDS_LIST,
    DISPLAYLIST_ACCOUNTS_LIST,
    DISPLAYLIST_INPUT_SETTINGS_LIST,
    DISPLAYLIST_INPUT_HOTKEY_BINDS_LIST,
    DISPLAYLIST_PLAYLIST_SETTINGS_LIST,
    DISPLAYLIST_ACCOUNTS_RAZOROV_LIST,
    DISPLAYLIST_LOAD_CONTENT_LIST,
    DISPLAYLIST_INFORMATION_LIST,
    DISPLAYLIST_CONTENT_SETTINGS,
    DISPLAYLIST_OPTIONS,
    DISPLAYLIST_OPTIONS_CHEATS,
    DISPLAYLIST_OPTIONS_REMAPPINGS,
    DISPLAYLIST_OPTIONS_MANAGEMENT,
    DISPLAYLIST_OPTIONS_DISK,
    DISPLAYLIST_OPTIONS_SHADERS,
    DISPLAYLIST_ADD_CONTENT_LIST,
    DISPLAYLIST_SCAN_DIRECTORY_LIST,
    DISPLAYLIST_ARCHIVE_ACTION,
    DISPLAYLIST_ARCHIVE_ACTION_DETECT_CORE,
    DISPLAYLIST_CORE_CONTENT,
    DISPLAYLIST_PROCESS,         // sorts, refreshes and shows a built screen, as its flags ask
    DISPLAYLIST_PUSH_ONTO_STACK, // menu_displaylist_ctx_entry_t *: rebuilds the top screen
};

// False for a null argument, without a menu, and when the screen could not be built. The renderer
// is offered every kind first.
bool menu_displaylist_ctl(menu_displaylist_ctl_state type, void *data);

// Builds a screen and, when that succeeded, shows it.
bool menu_displaylist_show(menu_displaylist_ctl_state type, menu_displaylist_info_t &info);

// Pushes a row for each chosen setting that is not hidden as advanced; with `add_empty_entry`, a
// notice when that is none. False, with nothing pushed, when no setting has the name.
bool menu_displaylist_parse_settings(menu_displaylist_info_t &info, std::string_view info_label,
                                     menu_displaylist_parse_type parse_type, bool add_empty_entry);

// The core path, or "DETECT", that is chosen for the playlist with this file name.
std::optional<std::string> menu_playlist_find_associated_core(std::string_view playlist_name);

// Changes that choice. Nothing happens for a playlist that the association settings do not list.
void menu_playlist_associate_core(std::string_view playlist_name, std::string_view core_path);
