// Opening a screen: the label and the path that its stack entry gets.
#include "menu/cbs/ok_actions.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screen_state.h"
#include "menu/screens/screens.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "ruzidaze-common/file/file_path.h"

#include <optional>

namespace {

struct stack_entry {
    std::string label;
    std::string path;
    unsigned type = 0;
    size_t return_to = 0; // the row that is selected on coming back
};

// Screens with a label of their own, whose path is the row's.
struct fixed_screen {
    action_ok_dl_type kind;
    const char *label;
    bool remembers_row = true; // else it has no type, and coming back selects the first row
};

constexpr fixed_screen FIXED_SCREENS[] = {
    {ACTION_OK_DL_OPEN_ARCHIVE, "deferred_archive_open", false},
    {ACTION_OK_DL_OPEN_ARCHIVE_DETECT_CORE, "deferred_archive_open_detect_core", false},
    {ACTION_OK_DL_INPUT_SETTINGS_LIST, "deferred_input_settings_list", false},
    {ACTION_OK_DL_INPUT_HOTKEY_BINDS_LIST, "deferred_input_hotkey_binds", false},
    {ACTION_OK_DL_PLAYLIST_SETTINGS_LIST, "deferred_playlist_settings", false},
    {ACTION_OK_DL_ACCOUNTS_LIST, "deferred_accounts_list", false},
    {ACTION_OK_DL_ACCOUNTS_RAZOROV_LIST, "deferred_accounts_razorov_list", false},
    {ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH, "deferred_archive_action"},
    {ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH_DETECT_CORE, "deferred_archive_action_detect_core"},
    {ACTION_OK_DL_CORE_UPDATER_LIST, "core_updater"},
    {ACTION_OK_DL_CORE_CONTENT_LIST, "deferred_core_content_list"},
    {ACTION_OK_DL_MORVA_LIST, "deferred_morva_list"},
};

// Where the browsers start that keep the row's label and type; null for the other kinds.
const std::string *start_directory(action_ok_dl_type kind)
{
    const settings_t &settings = *config_get_ptr();
    switch (kind) {
    case ACTION_OK_DL_SHADER_PASS:
    case ACTION_OK_DL_SHADER_PRESET:
        return &settings.video.shader_dir;
    case ACTION_OK_DL_REMAP_FILE:
        return &settings.input_remapping_directory;
    case ACTION_OK_DL_RECORD_CONFIGFILE:
        return &global_get_ptr()->record.config_dir;
    case ACTION_OK_DL_DISK_IMAGE_APPEND_LIST:
        return &settings.menu_content_directory;
    case ACTION_OK_DL_CONTENT_COLLECTION_LIST:
        return &settings.playlist_directory;
    case ACTION_OK_DL_CHEAT_FILE:
        return &settings.cheat_database;
    case ACTION_OK_DL_CORE_LIST:
        return &settings.ruzidaze_directory;
    default:
        return nullptr;
    }
}

// The kinds whose path is joined from two; nothing when the result does not fit.
std::optional<stack_entry> joined(std::string_view label, std::string_view directory,
                                  const menu_row &row, unsigned type)
{
    std::string path = fill_pathname_join(directory, row.path);
    if (path.empty())
        return std::nullopt;
    return stack_entry{std::string(label), std::move(path), type, row.idx};
}

std::optional<stack_entry> describe_special(const menu_row &row, action_ok_dl_type kind)
{
    const settings_t &settings = *config_get_ptr();
    const item_file &top = *menu_entries_get_last_stack();
    const auto entry = [&](std::string_view label, std::string_view path, unsigned type) {
        return stack_entry{std::string(label), std::string(path), type, row.idx};
    };

    switch (kind) {
    case ACTION_OK_DL_HELP:
        return entry(row.label, "", 0);
    case ACTION_OK_DL_GENERIC:
        return entry(row.label, "", row.type);
    case ACTION_OK_DL_PUSH_DEFAULT:
        return entry(row.label, row.label, row.type);
    case ACTION_OK_DL_SHADER_PARAMETERS:
        return entry(row.label, "", MENU_SETTING_ACTION);
    case ACTION_OK_DL_USER_BINDS_LIST:
        return stack_entry{"deferred_user_binds_list", std::string(row.label)};
    case ACTION_OK_DL_AUDIO_DSP_PLUGIN:
        return entry("audio_dsp_plugin", settings.audio.filter_dir, 0);
    case ACTION_OK_DL_CONTENT_LIST:
        return entry(row.label, settings.menu_content_directory, MENU_FILE_DIRECTORY);
    case ACTION_OK_DL_DOWNLOADS_DIR:
        return entry(row.label, settings.core_assets_directory, MENU_FILE_DIRECTORY);
    case ACTION_OK_DL_CONFIGURATIONS_LIST:
        if (settings.menu_config_directory.empty())
            return entry(row.label, row.label, row.type);
        return entry(row.label, settings.menu_config_directory, row.type);
    case ACTION_OK_DL_DIRECTORY_PUSH:
        return joined(top.label, top.path, row, row.type);
    case ACTION_OK_DL_PARENT_DIRECTORY_PUSH:
        return entry(top.label, fill_pathname_parent_dir(top.path), row.type);
    case ACTION_OK_DL_DEFERRED_CORE_LIST:
        return entry("deferred_core_list", settings.ruzidaze_directory, 0);
    case ACTION_OK_DL_DEFERRED_CORE_LIST_SET:
        return entry("deferred_core_list_set", settings.ruzidaze_directory, 0);
    case ACTION_OK_DL_PLAYLIST_COLLECTION:
        return entry(row.label, row.path, row.type);
    case ACTION_OK_DL_RPL_ENTRY:
        return entry(PLAYLIST_ENTRY_ACTIONS_LABEL, "", 0);
    case ACTION_OK_DL_RDB_ENTRY:
        return entry(std::string(DATABASE_ENTRY_LABEL).append(row.path), row.label, 0);
    case ACTION_OK_DL_RDB_ENTRY_SUBMENU:
        return entry(row.label, row.path, 0);
    case ACTION_OK_DL_DATABASE_MANAGER_LIST:
        return joined("deferred_database_manager_list", settings.content_database, row, 0);
    case ACTION_OK_DL_CURSOR_MANAGER_LIST:
        return joined("deferred_cursor_manager_list", settings.cursor_directory, row, 0);
    default:
        return stack_entry();
    }
}

std::optional<stack_entry> describe(const menu_row &row, action_ok_dl_type kind)
{
    if (const std::string *directory = start_directory(kind))
        return stack_entry{std::string(row.label), *directory, row.type, row.idx};
    for (const fixed_screen &screen : FIXED_SCREENS) {
        if (screen.kind != kind)
            continue;
        if (screen.remembers_row)
            return stack_entry{screen.label, std::string(row.path), row.type, row.idx};
        return stack_entry{screen.label, std::string(row.path)};
    }
    return describe_special(row, kind);
}

// Notes what the new screen and its rows will need to know of this one.
void remember(menu_handle_t &menu, const menu_row &row, action_ok_dl_type kind)
{
    switch (kind) {
    case ACTION_OK_DL_GENERIC:
        menu.deferred_path = row.path;
        break;
    case ACTION_OK_DL_RPL_ENTRY:
        menu.deferred_path = row.label;
        menu_screen_state.rpl_entry_selection_ptr = row.entry_idx;
        break;
    case ACTION_OK_DL_DEFERRED_CORE_LIST_SET:
        menu_screen_state.rdb_entry_start_game_selection_ptr = row.entry_idx;
        break;
    case ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH:
    case ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH_DETECT_CORE:
        menu.scratch_buf = row.path;
        menu.scratch2_buf = ok_browsed_directory();
        break;
    default:
        break;
    }
}

// The quick menu is built at once, since the menu may close before its next refresh.
bool open_quick_menu()
{
    menu_displaylist_info_t info = {.list = menu_entries_get_selection_buf_ptr(0),
                                    .path = menu_hash_to_str(MENU_TEXT_QUICK_MENU),
                                    .label = "quick_menu"};
    menu_entries_push(menu_entries_get_menu_stack_ptr(0), info.path, info.label, 0, 0, 0);
    return menu_displaylist_show(DISPLAYLIST_CONTENT_SETTINGS, info);
}

} // namespace

int ok_open_screen(const menu_row &row, action_ok_dl_type kind)
{
    menu_handle_t *menu = menu_handle();
    if (!menu || !menu_entries_get_last_stack())
        return -1;
    if (kind == ACTION_OK_DL_CONTENT_SETTINGS)
        return open_quick_menu() ? 0 : -1;

    const std::optional<stack_entry> entry = describe(row, kind);
    if (!entry)
        return -1;
    remember(*menu, row, kind);
    menu_displaylist_info_t info = {.list = menu_entries_get_menu_stack_ptr(0),
                                    .path = entry->path,
                                    .label = entry->label,
                                    .type = entry->type,
                                    .directory_ptr = entry->return_to};
    const auto builder = kind == ACTION_OK_DL_HELP ? DISPLAYLIST_HELP : DISPLAYLIST_GENERIC;
    return menu_displaylist_show(builder, info) ? 0 : -1;
}

int generic_action_ok_displaylist_push(std::string_view path, std::string_view label, unsigned type,
                                       size_t idx, size_t entry_idx, action_ok_dl_type action_type)
{
    return ok_open_screen({path, label, type, idx, entry_idx}, action_type);
}

int action_ok_shader_pass(const menu_row &row)
{
    menu_screen_state.hack_shader_pass = row.type - MENU_SETTINGS_SHADER_PASS_0;
    return ok_open_screen(row, ACTION_OK_DL_SHADER_PASS);
}

// The row's label is "key|value|database".
int action_ok_rdb_entry_submenu(const menu_row &row)
{
    const size_t bar = row.label.find('|');
    if (bar == std::string_view::npos)
        return -1;
    const std::string label = std::string(DATABASE_SEARCH_PREFIX).append(row.label.substr(0, bar));
    return generic_action_ok_displaylist_push(row.label.substr(bar + 1), label, row.type, row.idx,
                                              row.entry_idx, ACTION_OK_DL_RDB_ENTRY_SUBMENU);
}

int action_ok_razorov(const menu_row &row)
{
    menu_handle()->help_screen_id = row.type - ACHIEVEMENT_ENTRY_BASE;
    menu_handle()->help_screen_type = MENU_HELP_RAZOROV_DESCRIPTION;
    return generic_action_ok_displaylist_push("", "razorov_description", row.type, row.idx,
                                              row.entry_idx, ACTION_OK_DL_HELP);
}

std::string ok_browsed_directory()
{
    return menu_entries_get_last_stack()->path;
}

std::string ok_browsed_file(const menu_row &row)
{
    return fill_pathname_join(ok_browsed_directory(), row.path);
}
