// The browser in which every file is chosen, and the list of the cores that can run a chosen file.
#include "frontend/frontend_driver.h"
#include "menu/menu_setting.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screens.h"
#include "runtime/config/settings.h"
#include "runtime/content_file.h"
#include "runtime/paths.h"
#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/file_path.h"

#include <optional>

namespace {

// What a browser is for, as its request says.
struct browser_mode {
    // The path is itself an archive, and not a directory with a name like "games.zip".
    bool in_archive;
    // Taken from the type of the setting being edited, not from the label. Files are then hidden
    // and directories stay, so that the user can go down into them.
    bool picks_directory;
    bool scans_directory;
    bool scans_file;
    // Lets a file that the listing calls plain still be shown as an archive.
    bool detects_core;
    bool picks_collection;
    bool picks_core;
    // Hides both ".." and the subdirectories.
    bool stays_in_directory;
    // Off for the wallpaper browser, where an image is to be chosen and not viewed.
    bool views_images;
};

browser_mode mode_of(const menu_displaylist_info_t &info, bool is_tab)
{
    const std::string &label = info.label;
    return {
        .in_archive = path_is_compressed_file(info.path) && !path_is_directory(info.path),
        .picks_directory = menu_setting_get_browser_selection_type(info.setting) == ST_DIR,
        .scans_directory = label == "scan_directory",
        .scans_file = label == "scan_file",
        .detects_core = label == "detect_core_list" || label == "downloaded_file_detect_core_list",
        .picks_collection = label == "select_from_collection",
        .picks_core = label == "load_core",
        .stays_in_directory = is_tab || label == "load_core",
        .views_images =
            config_get_ptr()->multimedia.builtin_imageviewer_enable && label != "menu_wallpaper",
    };
}

// Returns nothing when the archive or directory can't be read, which differs from a list without
// items: `browse` has another notice for each.
std::optional<string_list> read_listing(const menu_displaylist_info_t &info,
                                        const browser_mode &mode)
{
    // The extensions always apply inside an archive; the setting below is consulted for
    // directories only.
    if (mode.in_archive)
        return compressed_file_list_new(info.path, info.exts.c_str());
    // Filtering needs the user's setting, and a file scan goes without it, so that every file can
    // be chosen there.
    const bool filtered =
        config_get_ptr()->menu.navigation.browser.filter.supported_extensions_enable &&
        !mode.scans_file;
    return dir_list_new(info.path, filtered ? info.exts.c_str() : nullptr, true, true);
}

// Runs before the listing is read, so these rows are pushed even when the reading fails.
void push_leading_rows(menu_displaylist_info_t &info, const browser_mode &mode)
{
    if (mode.scans_directory) {
        screen_push_row(
            info, {MENU_TEXT_SCAN_THIS_DIRECTORY, "scan_this_directory", MENU_FILE_SCAN_DIRECTORY});
    }
    if (mode.picks_directory) {
        screen_push_row(
            info, {MENU_TEXT_USE_THIS_DIRECTORY, "use_this_directory", MENU_FILE_USE_DIRECTORY});
    }
    // An empty parent means that there is nothing above this directory to go to.
    if (!mode.stays_in_directory && !fill_pathname_parent_dir(info.path).empty())
        screen_push_row(info, "..", info.path, MENU_FILE_PARENT_DIRECTORY);
}

unsigned listed_type(const string_list_elem &item, const browser_mode &mode, unsigned plain_type)
{
    switch (item.attr.i) {
    case KESTA_DIRECTORY:
        return MENU_FILE_DIRECTORY;
    case KESTA_COMPRESSED_ARCHIVE:
        return MENU_FILE_CARCHIVE;
    case KESTA_COMPRESSED_FILE_IN_ARCHIVE:
        return MENU_FILE_IN_CARCHIVE;
    default:
        // A filter that names "zip" lists archives as plain files.
        if (mode.detects_core && path_is_compressed_file(item.data))
            return MENU_FILE_CARCHIVE;
        return plain_type;
    }
}

// Nothing for an item that this browser hides.
std::optional<unsigned> row_type(const string_list_elem &item, const browser_mode &mode,
                                 unsigned plain_type)
{
    // Directories are settled first, since the test below would hide them from the browsers that
    // pick or scan a directory.
    const unsigned type = listed_type(item, mode, plain_type);
    if (type == MENU_FILE_DIRECTORY)
        return mode.stays_in_directory ? std::nullopt : std::optional(type);
    // A browser for directories hides every file, archives included, while the core browser hides
    // only the archives.
    if (mode.picks_directory || mode.scans_directory ||
        (mode.picks_core && type == MENU_FILE_CARCHIVE))
        return std::nullopt;
    // Comes before the two tests below, so an image gets the viewer's type whatever else is being
    // picked.
    if (mode.views_images && kesta_path_is_media_type(item.data) == KESTA_CONTENT_IMAGE)
        return MENU_FILE_IMAGEVIEWER;
    if (mode.picks_collection)
        return MENU_FILE_PLAYLIST_COLLECTION;
    if (mode.picks_core)
        return MENU_FILE_CORE;
    return type;
}

// False when every item was hidden.
bool push_items(menu_displaylist_info_t &info, const browser_mode &mode, const string_list &items)
{
    // Tracked here because the leading rows may already be in the list, so its size doesn't tell
    // whether an item was shown.
    bool pushed = false;
    for (const string_list_elem &item : items) {
        const std::optional<unsigned> type = row_type(item, mode, info.type_default);
        if (!type)
            continue;
        // Inside an archive the whole stored name is shown, which keeps "a/x.bin" and "b/x.bin"
        // apart. In a directory the last part is enough.
        screen_push_row(info, mode.in_archive ? item.data : path_basename(item.data), "", *type);
        pushed = true;
        if (type != MENU_FILE_CORE)
            continue;
        // The lookup needs the full path, not the base name in the row. The alternative text goes
        // to the row pushed last, so no other row may come in between.
        if (const auto name =
                core_info_list_get_display_name(core_info_installed_cores(), item.data))
            screen_set_last_alt(info, *name);
        // The items came in the order of their file names, which need not be that of the display
        // names.
        info.need_sort = true;
    }
    return pushed;
}

// Shared by the browser and the playlists tab. The order matters: leading rows, then listing,
// sorting and items.
void browse(menu_displaylist_info_t &info, bool is_tab)
{
    // An empty path is the level above all drives. Where the platform reports no drives, "/" is
    // the only way in.
    if (info.path.empty()) {
        if (frontend_driver_parse_drive_list(info.list) != 0)
            screen_push_row(info, "/", "", MENU_FILE_DIRECTORY);
        return;
    }

    const browser_mode mode = mode_of(info, is_tab);
    push_leading_rows(info, mode);
    std::optional<string_list> items = read_listing(info, mode);
    if (!items) {
        screen_push_notice(info, mode.in_archive ? MENU_TEXT_UNABLE_TO_READ_COMPRESSED_FILE
                                                 : MENU_TEXT_DIRECTORY_NOT_FOUND);
        return;
    }
    dir_list_sort(*items, true);
    // `push_items` stands on the left so that it always runs. The notice is for a list without
    // items; leading rows don't count as such.
    if (!push_items(info, mode, *items) && !(info.flags & SL_FLAG_ALLOW_EMPTY_LIST))
        screen_push_notice(info, MENU_TEXT_NO_ITEMS, MENU_SETTING_NO_ITEM);
}

// Works on the file in `deferred_path`, which must be set before the screen is built. The two
// callers differ only in `label`.
void push_supporting_cores(menu_displaylist_info_t &info, std::string_view label)
{
    const std::span<const core_info_t> cores = core_info_list_get_supported_cores(
        core_info_installed_cores(), menu_handle()->deferred_path);
    if (cores.empty())
        screen_push_notice(info, MENU_TEXT_NO_CORES_AVAILABLE);
    for (const core_info_t &core : cores) {
        // The path identifies the core, and the display name follows as the alternative text of
        // this same row.
        screen_push_row(info, core.path, label, MENU_FILE_CORE);
        screen_set_last_alt(info, core.display_name);
    }
}

} // namespace

bool screen_file_browser(menu_displaylist_info_t &info)
{
    browse(info, false);
    return true;
}

// As a tab the browser shows neither ".." nor subdirectories, so the user stays in the playlist
// directory.
bool screen_playlists_tab(menu_displaylist_info_t &info)
{
    browse(info, true);
    return true;
}

bool screen_supported_cores(menu_displaylist_info_t &info)
{
    push_supporting_cores(info, "null");
    return true;
}

bool screen_collection_cores(menu_displaylist_info_t &info)
{
    push_supporting_cores(info, "");
    return true;
}
