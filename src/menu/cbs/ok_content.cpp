// Starting content: with the running core, which loads it in place, or with a detected or stored
// core, whose program then takes this one's place.
#include "frontend/frontend_driver.h"
#include "library/playlist.h"
#include "menu/cbs/ok_actions.h"
#include "menu/menu_content.h"
#include "menu/menu_entry.h"
#include "menu/menu_setting.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screen_state.h"
#include "runtime/command_event.h"
#include "runtime/runloop.h"
#include "runtime/task_messages.h"
#include "ruzidaze-common/file/file_path.h"

namespace {

// The directory or archive that holds the top screen's files.
std::string content_container()
{
    return ok_browsing_archive() ? screen_chosen_archive() : ok_browsed_directory();
}

// Empty when it does not fit.
std::string content_path_of(const menu_row &row)
{
    if (ok_browsing_archive() || row.type == MENU_FILE_IN_CARCHIVE)
        return fill_pathname_join_delim(content_container(), row.path, '#');
    return ok_browsed_file(row);
}

int load_in_place(const std::string &content, kesta_core_type type)
{
    if (content.empty())
        return -1;
    kesta_task_push_content_load_default(nullptr, content.c_str(), true, type);
    return 0;
}

// A null path stands for the run loop's.
int load_in_new_process(const char *core, const char *content)
{
    kesta_task_push_content_load_default(core, content, false, CORE_TYPE_PLAIN);
    return 0;
}

// Starts the content when exactly one core supports it, and otherwise lists the cores that do.
int detect_core_and_load(const menu_row &row, const std::string &content)
{
    if (content.empty())
        return -1;
    menu_screen_state.detect_content_path = menu_handle()->deferred_path = content;
    menu_content_ctx_defer_info_t detection = {.data = core_info_installed_cores(),
                                               .menu_label = menu_entries_get_last_stack()->label,
                                               .s = &menu_handle()->deferred_path};
    if (!menu_content_ctl(MENU_CONTENT_CTL_FIND_FIRST_CORE, &detection))
        return ok_open_screen(row, ACTION_OK_DL_DEFERRED_CORE_LIST);
    event_cmd_ctl(EVENT_CMD_LOAD_CORE);
    return load_in_new_process(nullptr, nullptr);
}

// ---- Playlists

void store_core(content_playlist_t &playlist, size_t index, const std::string &core_path,
                const std::string &core_name)
{
    content_playlist_update(playlist, index, {.core_path = core_path, .core_name = core_name});
    content_playlist_write_file(playlist);
}

// The installed core that is chosen for the whole playlist, or null.
const core_info_t *associated_core(const content_playlist_t &playlist)
{
    const std::optional<std::string> path =
        menu_playlist_find_associated_core(path_basename(playlist.conf_path));
    if (!path)
        return nullptr;
    core_info_ctx_find_t search = {.path = *path};
    return core_info_ctl(CORE_INFO_CTL_FIND, &search) ? search.inf : nullptr;
}

// A collection keeps the core that the player chooses; elsewhere the choice starts the content.
int ask_for_core(const menu_row &row, const std::string &content)
{
    if (row.label != "collection")
        return detect_core_and_load(row, content);
    menu_handle()->deferred_path = content;
    return ok_open_screen(row, ACTION_OK_DL_DEFERRED_CORE_LIST_SET);
}

int start_entry(const menu_row &row, content_playlist_t *playlist, size_t index)
{
    const content_playlist_entry_t *entry = content_playlist_get_index(playlist, index);
    if (!entry)
        return -1;
    if (entry->core_path == PLAYLIST_DETECT_CORE && entry->core_name == PLAYLIST_DETECT_CORE) {
        const core_info_t *core = associated_core(*playlist);
        if (!core)
            return ask_for_core(row, entry->path);
        store_core(*playlist, index, core->path, core->display_name);
    }

    const bool from_history = playlist == g_defaults.history;
    menu_content_ctx_playlist_info_t request = {.data = playlist, .idx = index};
    // What cannot start has been said, and the menu stays open over the game that runs.
    if (!menu_content_ctl(MENU_CONTENT_CTL_LOAD_PLAYLIST, &request))
        return 0;
    if (from_history) {
        menu_entries_flush_stack(nullptr, MENU_SETTINGS);
        ok_open_screen({}, ACTION_OK_DL_CONTENT_SETTINGS);
    }
    return -1;
}

} // namespace

int action_ok_file_load(const menu_row &row)
{
    // A path setting without a browser of its own borrows this one.
    if (menu_setting_get_type(menu_setting_find(menu_entries_get_last_stack()->label)) == ST_PATH)
        return action_ok_set_path(row);
    return load_in_place(content_path_of(row), CORE_TYPE_PLAIN);
}

int action_ok_file_load_imageviewer(const menu_row &row)
{
    return load_in_place(content_path_of(row), CORE_TYPE_IMAGEVIEWER);
}

int action_ok_file_load_with_detect_core(const menu_row &row)
{
    return detect_core_and_load(row, content_path_of(row));
}

int action_ok_file_load_detect_core(const menu_row &row)
{
    return load_in_new_process(std::string(row.path).c_str(),
                               menu_screen_state.detect_content_path.c_str());
}

int action_ok_core_load_deferred(const menu_row &row)
{
    return load_in_new_process(std::string(row.path).c_str(), menu_handle()->deferred_path.c_str());
}

int action_ok_load_archive(const menu_row &)
{
    const std::string archive = screen_chosen_archive();
    if (archive.empty())
        return -1;
    event_cmd_ctl(EVENT_CMD_LOAD_CORE);
    return load_in_new_process(nullptr, archive.c_str());
}

int action_ok_load_archive_detect_core(const menu_row &row)
{
    return detect_core_and_load(row, screen_chosen_archive());
}

int action_ok_start_core(const menu_row &)
{
    if (!menu_driver_ctl(KESTA_MENU_CTL_HAS_LOAD_NO_CONTENT))
        return 0;
    runloop_ctl(RUNLOOP_CTL_CLEAR_CONTENT_PATH);
    return load_in_new_process(nullptr, nullptr);
}

int action_ok_playlist_entry(const menu_row &row)
{
    const bool from_database = row.label == "rdb_entry_start_content";
    if (!from_database && row.label != "collection")
        return start_entry(row, g_defaults.history, row.entry_idx);

    const size_t index =
        from_database ? menu_screen_state.rdb_entry_start_game_selection_ptr : row.entry_idx;
    if (content_playlist_t *open = screen_playlist())
        return start_entry(row, open, index);
    const auto playlist = content_playlist_init(menu_handle()->db_playlist_file, COLLECTION_SIZE);
    return start_entry(row, playlist.get(), index);
}

int action_ok_core_deferred_set(const menu_row &row)
{
    if (content_playlist_t *playlist = screen_playlist()) {
        store_core(*playlist, menu_screen_state.rdb_entry_start_game_selection_ptr,
                   std::string(row.path), core_info_get_name(row.path));
        menu_entry_go_back();
    }
    return -1;
}
