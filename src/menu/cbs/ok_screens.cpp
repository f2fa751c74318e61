// Opening a screen: the label and the path that its stack entry gets.
#include "menu/cbs/ok_actions.h"
#include "menu/menu_entry.h"
#include "menu/menu_navigation.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screen_state.h"
#include "menu/screens/screens.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "ruzidaze-common/file/file_path.h"

#include <optional>

namespace {

// Nothing stands for a path that does not fit.
using maybe_text = std::optional<std::string>;
using text_maker = maybe_text (*)(const menu_row &row);

// ---- Where a screen's label and path come from

maybe_text row_label(const menu_row &row)
{
    return std::string(row.label);
}

maybe_text row_path(const menu_row &row)
{
    return std::string(row.path);
}

maybe_text same_label(const menu_row &)
{
    // A directory that is opened from a browser keeps the browser's label, because the actions of
    // its rows look at that label, for instance to find the setting that a chosen path belongs to.
    return menu_entries_get_last_stack()->label;
}

maybe_text game_label(const menu_row &row)
{
    // The game's name becomes part of the label: a row with path "Duck" gives the prefix followed
    // by "Duck".
    return std::string(DATABASE_ENTRY_LABEL).append(row.path);
}

// Makes a `text_maker` from a member of the settings. The member is read when the screen opens, so
// the table can be constant and still follow changed directories.
template <std::string settings_t::*directory> maybe_text setting(const menu_row &)
{
    return config_get_ptr()->*directory;
}

maybe_text shader_directory(const menu_row &)
{
    return config_get_ptr()->video.shader_dir;
}

maybe_text audio_filter_directory(const menu_row &)
{
    return config_get_ptr()->audio.filter_dir;
}

maybe_text recording_directory(const menu_row &)
{
    return global_get_ptr()->record.config_dir;
}

// While no directory is set, new configurations are saved beside the one in use.
maybe_text config_directory(const menu_row &)
{
    // With no directory set and "/cfg/main.cfg" in use, the result is the folder "/cfg". If both
    // are empty, so is the path, and the screen still opens.
    const std::string &directory = config_get_ptr()->menu_config_directory;
    const std::string &in_use = global_get_ptr()->path.config;
    return directory.empty() && !in_use.empty() ? fill_pathname_basedir(in_use) : directory;
}

maybe_text browsed_file(const menu_row &row)
{
    // An empty join becomes "nothing", which makes `ok_open_screen` give up. An empty text would
    // count as a valid path.
    std::string path = ok_browsed_file(row);
    return path.empty() ? maybe_text() : std::move(path);
}

maybe_text parent_directory(const menu_row &)
{
    // Goes by the top screen's path; the row plays no part.
    return fill_pathname_parent_dir(ok_browsed_directory());
}

// A fixed text or a function that makes one. The constructors are implicit so that the rows of
// OPENINGS can name either without a wrapper.
struct text_source {
    constexpr text_source(const char *text) : fixed(text) {}
    constexpr text_source(text_maker maker) : make(maker) {}

    // The function takes precedence; the fixed text counts only while `make` is null.
    maybe_text get(const menu_row &row) const { return make ? make(row) : fixed; }

    const char *fixed = "";
    text_maker make = nullptr;
};

// ---- The stack entry of each kind

struct opening {
    action_ok_dl_type kind;
    text_source label;
    text_source path;
    // Optional because 0 is a type in its own right: a row with 0 gets that type, while a row that
    // omits it inherits the type of the chosen row.
    std::optional<unsigned> type = {}; // none: the row's
    // Decides whether the row's index or 0 is stored as the new entry's `directory_ptr`.
    bool returns_to_row = true;        // else coming back selects the first row
};

// The first also stands for every kind that is not listed.
constexpr opening OPENINGS[] = {
    {ACTION_OK_DL_DEFAULT, "", "", 0, false},
    {ACTION_OK_DL_HELP, row_label, "", 0},
    {ACTION_OK_DL_GENERIC, row_label, ""},
    {ACTION_OK_DL_PUSH_DEFAULT, row_label, row_label},
    {ACTION_OK_DL_SHADER_PARAMETERS, row_label, "", MENU_SETTING_ACTION},

    {ACTION_OK_DL_INPUT_SETTINGS_LIST, "deferred_input_settings_list", row_path, 0, false},
    {ACTION_OK_DL_INPUT_HOTKEY_BINDS_LIST, "deferred_input_hotkey_binds", row_path, 0, false},
    {ACTION_OK_DL_USER_BINDS_LIST, "deferred_user_binds_list", row_label, 0, false},
    {ACTION_OK_DL_PLAYLIST_SETTINGS_LIST, "deferred_playlist_settings", row_path, 0, false},
    {ACTION_OK_DL_ACCOUNTS_LIST, "deferred_accounts_list", row_path, 0, false},
    {ACTION_OK_DL_ACCOUNTS_RAZOROV_LIST, "deferred_accounts_razorov_list", row_path, 0, false},

    {ACTION_OK_DL_CONTENT_LIST, row_label, setting<&settings_t::menu_content_directory>,
     MENU_FILE_DIRECTORY},
    {ACTION_OK_DL_DOWNLOADS_DIR, row_label, setting<&settings_t::core_assets_directory>,
     MENU_FILE_DIRECTORY},
    {ACTION_OK_DL_DISK_IMAGE_APPEND_LIST, row_label, setting<&settings_t::menu_content_directory>},
    {ACTION_OK_DL_CORE_LIST, row_label, setting<&settings_t::ruzidaze_directory>},
    {ACTION_OK_DL_CHEAT_FILE, row_label, setting<&settings_t::cheat_database>},
    {ACTION_OK_DL_REMAP_FILE, row_label, setting<&settings_t::input_remapping_directory>},
    {ACTION_OK_DL_SHADER_PASS, row_label, shader_directory},
    {ACTION_OK_DL_SHADER_PRESET, row_label, shader_directory},
    {ACTION_OK_DL_AUDIO_DSP_PLUGIN, "audio_dsp_plugin", audio_filter_directory, 0},
    {ACTION_OK_DL_RECORD_CONFIGFILE, row_label, recording_directory},
    {ACTION_OK_DL_CONFIGURATIONS_LIST, row_label, config_directory},
    {ACTION_OK_DL_DIRECTORY_PUSH, same_label, browsed_file},
    {ACTION_OK_DL_PARENT_DIRECTORY_PUSH, same_label, parent_directory},

    {ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH, "deferred_archive_action", row_path},
    {ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH_DETECT_CORE, "deferred_archive_action_detect_core",
     row_path},
    {ACTION_OK_DL_OPEN_ARCHIVE, "deferred_archive_open", row_path, 0, false},
    {ACTION_OK_DL_OPEN_ARCHIVE_DETECT_CORE, "deferred_archive_open_detect_core", row_path, 0,
     false},
    {ACTION_OK_DL_DEFERRED_CORE_LIST, "deferred_core_list",
     setting<&settings_t::ruzidaze_directory>, 0},
    {ACTION_OK_DL_DEFERRED_CORE_LIST_SET, "deferred_core_list_set",
     setting<&settings_t::ruzidaze_directory>, 0},

    {ACTION_OK_DL_CONTENT_COLLECTION_LIST, row_label, setting<&settings_t::playlist_directory>},
    {ACTION_OK_DL_PLAYLIST_COLLECTION, row_label, row_path},
    {ACTION_OK_DL_RPL_ENTRY, PLAYLIST_ENTRY_ACTIONS_LABEL, row_path, 0}, // titled by the game

    {ACTION_OK_DL_DATABASES_DIR, row_label, setting<&settings_t::content_database>},
    {ACTION_OK_DL_CURSORS_DIR, row_label, setting<&settings_t::cursor_directory>},
    {ACTION_OK_DL_DATABASE_MANAGER_LIST, "deferred_database_manager_list", browsed_file, 0},
    {ACTION_OK_DL_CURSOR_MANAGER_LIST, "deferred_cursor_manager_list", browsed_file, 0},
    {ACTION_OK_DL_RDB_ENTRY, game_label, row_label, 0},
    {ACTION_OK_DL_RDB_ENTRY_SUBMENU, row_label, row_path, 0},

    {ACTION_OK_DL_CORE_UPDATER_LIST, "core_updater", row_path},
    {ACTION_OK_DL_CORE_CONTENT_LIST, "deferred_core_content_list", row_path},
    {ACTION_OK_DL_MORVA_LIST, "deferred_morva_list", row_path},
};

// Does not fail for an unlisted kind. The fallback is taken by position, so the default row has to
// stay first in OPENINGS.
const opening &opening_of(action_ok_dl_type kind)
{
    const opening *found = find_in(OPENINGS, &opening::kind, kind);
    return found ? *found : OPENINGS[0];
}

// Notes what the new screen and its rows will need to know of this one.
void remember(menu_handle_t &menu, const menu_row &row, action_ok_dl_type kind)
{
    // Runs while the old screen is still on top of the stack, so `ok_browsed_directory` gives the
    // directory that the row was chosen in.
    switch (kind) {
    case ACTION_OK_DL_GENERIC:
        menu.deferred_path = row.path;
        break;
    case ACTION_OK_DL_PLAYLIST_COLLECTION:
        // A tab has no path of its own.
        menu_screen_state.collection_directory = menu_entries_get_stack_size() > 1
                                                     ? ok_browsed_directory()
                                                     : config_get_ptr()->playlist_directory;
        break;
    case ACTION_OK_DL_RPL_ENTRY:
        // Here the label is kept as the deferred path, unlike the generic case above, which keeps
        // the row's path.
        menu.deferred_path = row.label;
        menu_screen_state.rpl_entry_selection_ptr = row.entry_idx;
        break;
    case ACTION_OK_DL_DEFERRED_CORE_LIST_SET:
        // `action_ok_core_deferred_set` reads this index back to know which playlist entry gets
        // the chosen core. By then the row at hand is that of the core.
        menu_screen_state.rdb_entry_start_game_selection_ptr = row.entry_idx;
        break;
    case ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH:
    case ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH_DETECT_CORE:
        // The new screen's path is just the archive's name, so its directory has to be kept
        // separately. For "set.zip" chosen in "/games", the two buffers hold "set.zip" and
        // "/games".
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
    // The list is the selection buffer, which holds the rows, and not the menu stack that
    // `ok_open_screen` passes. The stack entry is therefore pushed by hand below.
    menu_displaylist_info_t info = {.list = menu_entries_get_selection_buf_ptr(),
                                    .path = menu_hash_to_str(MENU_TEXT_QUICK_MENU),
                                    .label = "quick_menu"};
    menu_entries_push(menu_entries_get_menu_stack_ptr(), info.path, info.label, 0, 0, 0);
    // The new rows replace those of the earlier screen, so its selection must not carry over.
    menu_navigation_set_selection(0);
    return menu_displaylist_show(DISPLAYLIST_CONTENT_SETTINGS, info);
}

} // namespace

int ok_open_screen(const menu_row &row, action_ok_dl_type kind)
{
    menu_handle_t *menu = menu_handle();
    // Checked first because several text makers and `ok_browsed_directory` dereference the top
    // entry without a test of their own.
    if (!menu || !menu_entries_get_last_stack())
        return -1;
    // The quick menu has no row in OPENINGS and would otherwise be opened as the default screen.
    // It does not use the row, which is why callers may pass an empty one.
    if (kind == ACTION_OK_DL_CONTENT_SETTINGS)
        return open_quick_menu() ? 0 : -1;

    const opening &screen = opening_of(kind);
    // Both texts are made before anything is changed, so an opening that fails here leaves the
    // menu's state untouched.
    const maybe_text label = screen.label.get(row);
    const maybe_text path = screen.path.get(row);
    if (!label || !path)
        return -1;
    // Comes before the display list call, which puts the new entry on the stack and may already
    // need the noted values.
    remember(*menu, row, kind);
    menu_displaylist_info_t info = {.list = menu_entries_get_menu_stack_ptr(),
                                    .path = *path,
                                    .label = *label,
                                    .type = screen.type.value_or(row.type),
                                    .directory_ptr = screen.returns_to_row ? row.idx : 0};
    const auto builder = kind == ACTION_OK_DL_HELP ? DISPLAYLIST_HELP : DISPLAYLIST_GENERIC;
    return menu_displaylist_show(builder, info) ? 0 : -1;
}

// For callers whose label or path differs from the chosen row's: the values are packed into a
// temporary row that takes the usual way through `ok_open_screen`.
int generic_action_ok_displaylist_push(std::string_view path, std::string_view label, unsigned type,
                                       size_t idx, size_t entry_idx, action_ok_dl_type action_type)
{
    return ok_open_screen({path, label, type, idx, entry_idx}, action_type);
}

int action_ok_parent_directory_push(const menu_row &row)
{
    // Outside an archive the parent is opened as a new entry on the stack, and not by going back.
    if (!ok_browsing_archive())
        return ok_open_screen(row, ACTION_OK_DL_PARENT_DIRECTORY_PUSH);
    // The archive's directory is on the stack, below the question what to do with the archive.
    menu_entry_go_back();
    // With the stack at directory, question, archive listing, the first step removes the listing
    // and this one the question.
    return menu_entry_go_back();
}

int action_ok_shader_pass(const menu_row &row)
{
    // The row's type encodes the pass: MENU_SETTINGS_SHADER_PASS_0 + 2 gives 2. The type must not
    // be below that base, since the subtraction is unsigned. `action_ok_shader_pass_load` uses the
    // result as an index.
    menu_screen_state.hack_shader_pass = row.type - MENU_SETTINGS_SHADER_PASS_0;
    return ok_open_screen(row, ACTION_OK_DL_SHADER_PASS);
}

// The row's label is "key|value|database".
int action_ok_rdb_entry_submenu(const menu_row &row)
{
    // Only the first bar splits the label. "year|1990|games" gives the search prefix followed by
    // "year" as the new label and "1990|games" as the path, so value and database stay together. A
    // label without a bar is refused.
    const size_t bar = row.label.find('|');
    if (bar == std::string_view::npos)
        return -1;
    const std::string label = std::string(DATABASE_SEARCH_PREFIX).append(row.label.substr(0, bar));
    return generic_action_ok_displaylist_push(row.label.substr(bar + 1), label, row.type, row.idx,
                                              row.entry_idx, ACTION_OK_DL_RDB_ENTRY_SUBMENU);
}

int action_ok_razorov(const menu_row &row)
{
    // The entry's number is the distance of the row's type from the base, so base + 5 gives 5. It
    // is handed over in the menu handle, because the help screen is opened with an empty path.
    menu_handle()->help_screen_id = row.type - ACHIEVEMENT_ENTRY_BASE;
    menu_handle()->help_screen_type = MENU_HELP_RAZOROV_DESCRIPTION;
    return generic_action_ok_displaylist_push("", "razorov_description", row.type, row.idx,
                                              row.entry_idx, ACTION_OK_DL_HELP);
}

bool ok_browsing_archive()
{
    // These are the labels that OPENINGS gives to the two kinds that open an archive, so they have
    // to be changed in both places together. The stack must not be empty.
    const std::string &label = menu_entries_get_last_stack()->label;
    return label == "deferred_archive_open" || label == "deferred_archive_open_detect_core";
}

std::string ok_browsed_directory()
{
    // Returned as a copy, so it stays valid when the stack changes afterwards.
    return menu_entries_get_last_stack()->path;
}

std::string ok_browsed_file(const menu_row &row)
{
    // A row "duck.bin" in "/games" gives "/games/duck.bin". Callers treat an empty result as
    // failure.
    return fill_pathname_join(ok_browsed_directory(), row.path);
}
