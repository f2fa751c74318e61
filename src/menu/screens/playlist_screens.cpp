// The history, the collections, and the actions on one of their entries. A row's `entry_idx` is the
// index of its entry in the playlist, however the rows are sorted afterwards.
#include "frontend/frontend_driver.h"
#include "library/playlist.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screen_state.h"
#include "menu/screens/screens.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/kesta.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"

namespace {

constexpr std::string_view HISTORY_FILE = "content_history.lpl";

// Makes the file the menu's playlist; null for an empty path.
content_playlist_t *open_playlist(std::string path)
{
    menu_driver_ctl(KESTA_MENU_CTL_PLAYLIST_FREE);
    menu_driver_ctl(KESTA_MENU_CTL_PLAYLIST_INIT, path.data());
    menu_handle()->db_playlist_file = std::move(path);
    return screen_playlist();
}

// An entry without a label sorts as an empty one, so before every labelled entry.
int menu_displaylist_sort_playlist(const content_playlist_entry_t &a,
                                   const content_playlist_entry_t &b)
{
    return string_compare_noncase(a.label, b.label);
}

std::string entry_text(const content_playlist_entry_t &entry, bool with_core)
{
    std::string text =
        entry.label.empty() ? fill_short_pathname_representation(entry.path) : entry.label;
    if (with_core && !entry.core_name.empty() && entry.core_name != PLAYLIST_DETECT_CORE)
        text += " (" + entry.core_name + ")";
    return text;
}

// An entry without content is started at once, by a row with the label `path_playlist`.
void menu_displaylist_parse_playlist(menu_displaylist_info_t &info,
                                     const content_playlist_t &playlist,
                                     std::string_view path_playlist, bool is_history)
{
    if (playlist.entries.empty())
        screen_push_no_playlist_entries(info, MENU_INFO_MESSAGE);
    for (size_t i = 0; i < playlist.entries.size(); i++) {
        const content_playlist_entry_t &entry = playlist.entries[i];
        if (entry.path.empty())
            screen_push_row(info, entry.core_name, path_playlist, MENU_FILE_PLAYLIST_ENTRY, i);
        else
            screen_push_row(info, entry_text(entry, is_history), entry.path, MENU_FILE_RPL_ENTRY,
                            i);
    }
}

bool push_collection(menu_displaylist_info_t &info, std::string_view directory,
                     std::string_view file_name)
{
    content_playlist_t *playlist = open_playlist(fill_pathname_join(directory, file_name));
    if (!playlist)
        return false;
    content_playlist_qsort(*playlist, menu_displaylist_sort_playlist);
    menu_displaylist_parse_playlist(info, *playlist, "collection", file_name == HISTORY_FILE);
    info.need_sort = true;
    return true;
}

void push_database_link(menu_displaylist_info_t &info, size_t index)
{
    const content_playlist_entry_t *entry = content_playlist_get_index(screen_playlist(), index);
    if (!entry || entry->db_name.empty())
        return;
    const std::string database = fill_pathname_join(config_get_ptr()->content_database,
                                                    fill_pathname(entry->db_name, ".rdb"));
    if (!database.empty())
        screen_push_row(info, entry->label, database, MENU_FILE_RDB_ENTRY, index);
}

} // namespace

void screen_push_no_playlist_entries(menu_displaylist_info_t &info, unsigned type)
{
    screen_push_row(
        info, {MENU_TEXT_NO_PLAYLIST_ENTRIES_AVAILABLE, "no_playlist_entries_available", type});
}

bool screen_history(menu_displaylist_info_t &info)
{
    if (!g_defaults.history)
        event_cmd_ctl(EVENT_CMD_HISTORY_INIT);
    // It is switched off. As a tab it still needs a row, or Left and Right could not leave it.
    if (!g_defaults.history) {
        screen_push_no_playlist_entries(info, MENU_INFO_MESSAGE);
        return true;
    }
    // The file may lag behind the open history, and a row's index must mean the same in both.
    if (content_playlist_t *playlist = open_playlist(config_get_ptr()->content_history_path))
        playlist->entries = g_defaults.history->entries;
    menu_displaylist_parse_playlist(info, *g_defaults.history, "history", true);
    return true;
}

bool screen_collection(menu_displaylist_info_t &info)
{
    if (info.path == HISTORY_FILE)
        return screen_history(info);
    return push_collection(info, menu_screen_state.collection_directory, info.path);
}

bool screen_horizontal_playlist(menu_displaylist_info_t &info)
{
    // The playlists follow the main menu and the fixed tabs.
    menu_ctx_list_t tabs = {.type = MENU_LIST_TABS};
    menu_driver_ctl(KESTA_MENU_CTL_LIST_GET_SELECTION, &tabs);
    menu_driver_ctl(KESTA_MENU_CTL_LIST_GET_SIZE, &tabs);
    menu_ctx_list_t chosen = {.idx = tabs.selection - tabs.size - 1, .type = MENU_LIST_HORIZONTAL};
    menu_driver_ctl(KESTA_MENU_CTL_LIST_GET_ENTRY, &chosen);
    return chosen.entry && push_collection(info, config_get_ptr()->playlist_directory,
                                           std::string(chosen.entry->path));
}

bool screen_playlist_entry_actions(menu_displaylist_info_t &info)
{
    const size_t index = menu_screen_state.rpl_entry_selection_ptr;
    if (!kesta_ctl(KESTA_CTL_IS_DUMMY_CORE) &&
        menu_handle()->deferred_path == runloop_content_path())
        screen_quick_menu(info);
    else
        screen_push_row(info, "Run", "collection", MENU_FILE_PLAYLIST_ENTRY, index);
    push_database_link(info, index);
    return true;
}
