// The builders behind menu_displaylist_ctl, one source file for each family of screens. Each
// appends to `info.list`, may count on the menu handle, and is false when its screen cannot be
// built.
#pragma once

#include "menu/menu_displaylist.h"

#include <span>
#include <string_view>

// The label of a game's database screen is this followed by the game's name.
constexpr std::string_view DATABASE_ENTRY_LABEL = "deferred_rdb_entry_detail|";

// The label of a search for one field's value is this followed by the field's key.
constexpr std::string_view DATABASE_SEARCH_PREFIX = "deferred_cursor_manager_list_";

// The actions on a playlist entry have no label of their own.
constexpr char PLAYLIST_ENTRY_ACTIONS_LABEL[] = "null";

// ---- link_screens.cpp: rows that lead to other screens or start a command

bool screen_help_topics(menu_displaylist_info_t &info);
bool screen_load_content(menu_displaylist_info_t &info);
void screen_push_file_choices(menu_displaylist_info_t &info); // its rows that open a browser
bool screen_information(menu_displaylist_info_t &info);
bool screen_add_content(menu_displaylist_info_t &info);
bool screen_scan_directory(menu_displaylist_info_t &info);
bool screen_archive_action(menu_displaylist_info_t &info);
bool screen_archive_action_detect_core(menu_displaylist_info_t &info);

// ---- settings_screens.cpp: rows out of the settings catalogue

// The actions that start something, as far as they apply, and then `actions`.
void screen_push_main_menu(menu_displaylist_info_t &info,
                           std::span<const std::string_view> actions);

bool screen_main_menu(menu_displaylist_info_t &info);
bool screen_settings_groups(menu_displaylist_info_t &info);
bool screen_settings_group(menu_displaylist_info_t &info);
bool screen_input_settings(menu_displaylist_info_t &info);
bool screen_hotkey_binds(menu_displaylist_info_t &info);
bool screen_user_binds(menu_displaylist_info_t &info);
bool screen_accounts(menu_displaylist_info_t &info);
bool screen_razorov_account(menu_displaylist_info_t &info);
bool screen_playlist_settings(menu_displaylist_info_t &info);

// ---- quick_menu_screens.cpp: the running game

bool screen_quick_menu(menu_displaylist_info_t &info);
bool screen_core_options(menu_displaylist_info_t &info);
bool screen_cheats(menu_displaylist_info_t &info);
bool screen_remappings(menu_displaylist_info_t &info);
bool screen_disk_options(menu_displaylist_info_t &info);
bool screen_shader_options(menu_displaylist_info_t &info);
bool screen_running_shader_parameters(menu_displaylist_info_t &info);
bool screen_preset_shader_parameters(menu_displaylist_info_t &info);
bool screen_achievements(menu_displaylist_info_t &info);

// ---- information_screens.cpp

bool screen_core_information(menu_displaylist_info_t &info);
bool screen_system_information(menu_displaylist_info_t &info);
bool screen_network_information(menu_displaylist_info_t &info);
bool screen_debug_information(menu_displaylist_info_t &info);
bool screen_core_counters(menu_displaylist_info_t &info);
bool screen_frontend_counters(menu_displaylist_info_t &info);

// ---- file_browser.cpp

// Lists the directory or archive `info.path`. The label selects the special modes: scanning,
// choosing a core or a collection.
bool screen_file_browser(menu_displaylist_info_t &info);

// The same without a way into other directories, for a tab.
bool screen_playlists_tab(menu_displaylist_info_t &info);

// The cores that support the handle's `deferred_path`: to start it, or to store one in a playlist.
bool screen_supported_cores(menu_displaylist_info_t &info);
bool screen_collection_cores(menu_displaylist_info_t &info);

// ---- playlist_screens.cpp. A playlist's screen makes it the menu's playlist.

bool screen_history(menu_displaylist_info_t &info);
bool screen_collection(menu_displaylist_info_t &info);
bool screen_horizontal_playlist(menu_displaylist_info_t &info);
bool screen_playlist_entry_actions(menu_displaylist_info_t &info);
void screen_push_no_playlist_entries(menu_displaylist_info_t &info, unsigned type);

// ---- playlist_associations.cpp

// A row for each playlist file. Each also gets a place in the two association settings.
void menu_displaylist_parse_playlist_associations(menu_displaylist_info_t &info);

// ---- database_screens.cpp

bool screen_database_query(menu_displaylist_info_t &info);
bool screen_database_entry(menu_displaylist_info_t &info);

// Whether a line of the entry screen with this label key leads to the games that share its value.
bool database_field_is_searchable(std::string_view key);

// ---- updater_screens.cpp

bool screen_online_updater(menu_displaylist_info_t &info);
bool screen_core_downloads(menu_displaylist_info_t &info);
bool screen_content_downloads(menu_displaylist_info_t &info);
bool screen_morva_downloads(menu_displaylist_info_t &info);
