/*
 * Turns a request for a kind of screen into rows in a list and, as a second step, puts that list
 * on display. A request is offered to the renderer first and otherwise looked up in two tables:
 * one reduces the file browsers to a single kind, the other names the builder and the steps due
 * after it. Those steps travel as the need_ flags of the shared request, which the process step
 * carries out in the order sort, refresh, push. Rebuilding goes the other way: it reads the top of
 * the screen stack and finds from its label or its stored callback how to fill the list again.
 */
#include "menu/menu_displaylist.h"

#include "frontend/frontend_driver.h"
#include "menu/menu_cbs.h"
#include "menu/menu_navigation.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screens.h"
#include "runtime/config/settings.h"
#include "ui/ui_companion_driver.h"

namespace {

// ---- Pushing onto the screen stack

bool push_request(menu_displaylist_info_t &info)
{
    menu_entries_push(info.list, info.path, info.label, info.type, info.directory_ptr, 0);
    return true;
}

// Lowers the request that the menu driver raises for its welcome and extraction screens, so that
// one request gives one push. The handle is not null here, since `build` has checked it.
bool push_help_screen(menu_displaylist_info_t &info)
{
    menu_handle()->push_help_screen = false;
    return push_request(info);
}

// Pushes only the stack entry and asks for a refresh; the rows come when that refresh rebuilds the
// top screen. The renderer caches its list before the push, while the old screen is still on top.
bool push_deferred_screen(menu_displaylist_info_t &info)
{
    menu_ctx_list_t cache = {.type = MENU_LIST_PLAIN};
    menu_driver_ctl(KESTA_MENU_CTL_LIST_CACHE, &cache);
    push_request(info);
    bool pending_push = true;
    menu_navigation_ctl(MENU_NAVIGATION_CTL_CLEAR, &pending_push);
    menu_entries_request_refresh();
    return true;
}

// ---- The kinds of screen

enum screen_flags : unsigned {
    // The values are cumulative: REPLACES is 1, REFRESHES is 3 and SORTS is 7. A test therefore
    // has to compare all the bits of a value, because a plain `&` with SORTS is nonzero for a
    // screen that only replaces.
    APPENDS = 0,
    REPLACES = 1 << 0, // the list is cleared first and shown afterwards
    REFRESHES = REPLACES | 1 << 1,
    SORTS = REFRESHES | 1 << 2,
};

// Ties a kind to its builder. A builder that returns false keeps `build` from adding the flags,
// and the screen from being shown by menu_displaylist_show.
struct screen_kind {
    menu_displaylist_ctl_state kind;
    bool (*build)(menu_displaylist_info_t &info);
    screen_flags flags;
};

// A new kind needs a row here or in BROWSERS, or a renderer that takes it; otherwise `build`
// answers true without adding anything. Kinds may share a builder, as DISPLAYLIST_DEFAULT and
// DISPLAYLIST_CORES_DETECTED do.
constexpr screen_kind SCREENS[] = {
    {DISPLAYLIST_INFO, push_request, APPENDS},
    {DISPLAYLIST_HELP, push_help_screen, APPENDS},
    {DISPLAYLIST_GENERIC, push_deferred_screen, APPENDS},

    {DISPLAYLIST_HELP_SCREEN_LIST, screen_help_topics, REFRESHES},
    {DISPLAYLIST_LOAD_CONTENT_LIST, screen_load_content, REFRESHES},
    {DISPLAYLIST_INFORMATION_LIST, screen_information, REFRESHES},
    {DISPLAYLIST_ADD_CONTENT_LIST, screen_add_content, REFRESHES},
    {DISPLAYLIST_SCAN_DIRECTORY_LIST, screen_scan_directory, REFRESHES},
    {DISPLAYLIST_ARCHIVE_ACTION, screen_archive_action, REPLACES},
    {DISPLAYLIST_ARCHIVE_ACTION_DETECT_CORE, screen_archive_action_detect_core, REPLACES},

    {DISPLAYLIST_MAIN_MENU, screen_main_menu, REPLACES},
    {DISPLAYLIST_SETTINGS_ALL, screen_settings_groups, REPLACES},
    {DISPLAYLIST_SETTINGS, screen_settings_group, REPLACES},
    {DISPLAYLIST_INPUT_SETTINGS_LIST, screen_input_settings, REFRESHES},
    {DISPLAYLIST_INPUT_HOTKEY_BINDS_LIST, screen_hotkey_binds, REPLACES},
    {DISPLAYLIST_USER_BINDS_LIST, screen_user_binds, REFRESHES},
    {DISPLAYLIST_ACCOUNTS_LIST, screen_accounts, REFRESHES},
    {DISPLAYLIST_ACCOUNTS_RAZOROV_LIST, screen_razorov_account, REFRESHES},
    {DISPLAYLIST_PLAYLIST_SETTINGS_LIST, screen_playlist_settings, REPLACES},

    {DISPLAYLIST_CONTENT_SETTINGS, screen_quick_menu, REFRESHES},
    {DISPLAYLIST_CORE_OPTIONS, screen_core_options, REPLACES},
    {DISPLAYLIST_OPTIONS_CHEATS, screen_cheats, REPLACES},
    {DISPLAYLIST_OPTIONS_REMAPPINGS, screen_remappings, REPLACES},
    {DISPLAYLIST_OPTIONS_DISK, screen_disk_options, REPLACES},
    {DISPLAYLIST_OPTIONS_SHADERS, screen_shader_options, REPLACES},
    {DISPLAYLIST_SHADER_PARAMETERS, screen_running_shader_parameters, REPLACES},
    {DISPLAYLIST_SHADER_PARAMETERS_PRESET, screen_preset_shader_parameters, REPLACES},
    {DISPLAYLIST_ACHIEVEMENT_LIST, screen_achievements, REFRESHES},

    {DISPLAYLIST_CORE_INFO, screen_core_information, REPLACES},
    {DISPLAYLIST_SYSTEM_INFO, screen_system_information, REFRESHES},
    {DISPLAYLIST_NETWORK_INFO, screen_network_information, REFRESHES},
    {DISPLAYLIST_DEBUG_INFO, screen_debug_information, REFRESHES},
    {DISPLAYLIST_PERFCOUNTERS_CORE, screen_core_counters, REPLACES},
    {DISPLAYLIST_PERFCOUNTERS_FRONTEND, screen_frontend_counters, REPLACES},

    {DISPLAYLIST_DEFAULT, screen_file_browser, REFRESHES},
    {DISPLAYLIST_CORES_DETECTED, screen_file_browser, REFRESHES},
    {DISPLAYLIST_DATABASE_PLAYLISTS_HORIZONTAL, screen_playlists_tab, REFRESHES},
    {DISPLAYLIST_CORES_SUPPORTED, screen_supported_cores, SORTS},
    {DISPLAYLIST_CORES_COLLECTION_SUPPORTED, screen_collection_cores, SORTS},

    {DISPLAYLIST_HISTORY, screen_history, REFRESHES},
    {DISPLAYLIST_PLAYLIST_COLLECTION, screen_collection, REFRESHES},
    {DISPLAYLIST_HORIZONTAL, screen_horizontal_playlist, SORTS},
    {DISPLAYLIST_HORIZONTAL_CONTENT_ACTIONS, screen_playlist_entry_actions, REFRESHES},

    {DISPLAYLIST_DATABASE_QUERY, screen_database_query, SORTS},
    {DISPLAYLIST_DATABASE_ENTRY, screen_database_entry, REPLACES},

    {DISPLAYLIST_OPTIONS, screen_online_updater, REPLACES},
    {DISPLAYLIST_CORES_UPDATER, screen_core_downloads, REFRESHES},
    {DISPLAYLIST_CORE_CONTENT, screen_content_downloads, REFRESHES},
    {DISPLAYLIST_MORVA, screen_morva_downloads, REFRESHES},
};

// The file browser, for one kind of file.
struct browser_kind {
    menu_displaylist_ctl_state kind;
    menu_file_type file_type;
    const char *extensions;
};

// These kinds differ only in the type given to a file's row and in the extensions shown. The table
// is a constant expression, so frontend_driver_get_core_extension has to stay constexpr.
constexpr browser_kind BROWSERS[] = {
    {DISPLAYLIST_CORES, MENU_FILE_PLAIN, frontend_driver_get_core_extension()},
    {DISPLAYLIST_SHADER_PASS, MENU_FILE_SHADER, "cg|glsl|slang"},
    {DISPLAYLIST_SHADER_PRESET, MENU_FILE_SHADER_PRESET, "cgp|glslp|slangp"},
    {DISPLAYLIST_DATABASES, MENU_FILE_RDB, "rdb"},
    {DISPLAYLIST_DATABASE_CURSORS, MENU_FILE_CURSOR, "dbc"},
    {DISPLAYLIST_DATABASE_PLAYLISTS, MENU_FILE_PLAIN, "lpl"},
    {DISPLAYLIST_CONTENT_HISTORY, MENU_FILE_PLAIN, "lpl"},
    {DISPLAYLIST_AUDIO_FILTERS, MENU_FILE_AUDIOFILTER, "dsp"},
    {DISPLAYLIST_VIDEO_FILTERS, MENU_FILE_VIDEOFILTER, "filt"},
    {DISPLAYLIST_CHEAT_FILES, MENU_FILE_CHEAT, "cht"},
    {DISPLAYLIST_REMAP_FILES, MENU_FILE_REMAP, "rmp"},
    {DISPLAYLIST_RECORD_CONFIG_FILES, MENU_FILE_RECORD_CONFIG, "cfg"},
    {DISPLAYLIST_CONFIG_FILES, MENU_FILE_CONFIG, "cfg"},
    {DISPLAYLIST_IMAGES, MENU_FILE_IMAGE, "png"},
    {DISPLAYLIST_FONTS, MENU_FILE_FONT, "ttf"},
    {DISPLAYLIST_OVERLAYS, MENU_FILE_OVERLAY, "cfg"},
};

bool build(menu_displaylist_ctl_state kind, menu_displaylist_info_t &info)
{
    if (!menu_handle() || !info.list)
        return false;
    // The renderer sees the kind as the caller named it, before a browser kind is reduced below.
    // When it accepts, neither table is used, and any need_ flags must have come from the renderer
    // or the caller.
    menu_ctx_displaylist_t offer = {.info = &info, .type = kind};
    if (menu_driver_ctl(KESTA_MENU_CTL_LIST_PUSH, &offer))
        return true;

    // For example, DISPLAYLIST_IMAGES sets the row type MENU_FILE_IMAGE and the extensions "png",
    // then goes on as DISPLAYLIST_DEFAULT, whose row clears, refreshes and shows the list.
    if (const browser_kind *browser = find_in(BROWSERS, &browser_kind::kind, kind)) {
        info.type_default = browser->file_type;
        info.exts = browser->extensions;
        kind = DISPLAYLIST_DEFAULT;
    }
    const screen_kind *screen = find_in(SCREENS, &screen_kind::kind, kind);
    if (!screen)
        return true;

    // All the bits must match: for a REFRESHES screen, 3 & 7 is 3 and not 7, so it is not sorted,
    // while 3 & 1 is 1, so it is cleared and shown.
    const auto has = [&](screen_flags flags) { return (screen->flags & flags) == flags; };
    if (has(REPLACES))
        menu_entries_ctl(MENU_ENTRIES_CTL_CLEAR, info.list);
    // The list was cleared before this call, so a failing builder of a replacing kind does not
    // leave the previous screen's rows behind.
    if (!screen->build(info))
        return false;
    // The flags are added and never lowered, so a builder or caller can ask for more than the
    // table does.
    info.need_push |= has(REPLACES);
    info.need_refresh |= has(REFRESHES);
    info.need_sort |= has(SORTS);
    return true;
}

// The order matters: the rows are sorted before the refresh, and both come before the renderer is
// told, so that it sees the list in its final order. The flags are not lowered here; processing
// the same request again repeats its steps.
bool menu_displaylist_push_list_process(menu_displaylist_info_t &info)
{
    if (info.need_sort)
        file_list_sort_on_alt(*info.list);
    if (info.need_refresh)
        menu_entries_ctl(MENU_ENTRIES_CTL_REFRESH, info.list);
    if (info.need_push) {
        menu_driver_ctl(KESTA_MENU_CTL_POPULATE_ENTRIES, &info);
        ui_companion_driver_notify_list_loaded(info.list, info.menu_list);
    }
    return true;
}

// ---- Rebuilding the top screen

// The bottom screens of the renderers; these labels read the same in every language.
struct tab_screen {
    std::string_view label;
    menu_displaylist_ctl_state kind;
};

// "Playlists tab" is left out because its path and extensions must be set before it can be built.
constexpr tab_screen TABS[] = {
    {"Main Menu", DISPLAYLIST_MAIN_MENU},        {"Settings tab", DISPLAYLIST_SETTINGS_ALL},
    {"History tab", DISPLAYLIST_HISTORY},        {"Add tab", DISPLAYLIST_SCAN_DIRECTORY_LIST},
    {"Horizontal Menu", DISPLAYLIST_HORIZONTAL},
};

// Replaces the tab's own path, label and type with those of a browser over the playlist directory.
// Without a configured directory there is nothing to browse, and a notice takes its place.
bool show_playlists_tab(menu_displaylist_info_t &info)
{
    info.type = MENU_SETTING_NO_ITEM;
    info.exts = "lpl";
    info.label = "select_from_collection";
    info.path = config_get_ptr()->playlist_directory;
    if (!info.path.empty())
        return menu_displaylist_show(DISPLAYLIST_DATABASE_PLAYLISTS_HORIZONTAL, info);

    // This branch does not go through `build`, so the clearing and the flags that a table row
    // would bring are done by hand.
    menu_entries_ctl(MENU_ENTRIES_CTL_CLEAR, info.list);
    screen_push_no_playlist_entries(info, MENU_INFO_MESSAGE);
    info.need_refresh = info.need_push = true;
    return menu_displaylist_push_list_process(info);
}

bool rebuild_top_screen(const menu_displaylist_ctx_entry_t &request)
{
    const item_file *top = menu_entries_get_last_stack();
    if (!top || !request.list)
        return false;
    // The path and label are copied into the request, so changing them later does not alter the
    // stack entry.
    menu_displaylist_info_t info = {.list = request.list,
                                    .menu_list = request.stack,
                                    .path = top->path,
                                    .label = top->label,
                                    .type = top->type};
    if (const tab_screen *tab = find_by_label(TABS, info.label))
        return menu_displaylist_show(tab->kind, info);
    if (info.label == "Playlists tab")
        return show_playlists_tab(info);

    // Any other screen is filled by the callback stored with its stack entry, which answers 0 on
    // success. The result is true even when that fails, since the emptied list is then a valid
    // outcome; without a callback the list stays as it was.
    const menu_file_list_cbs_t *cbs = menu_entries_get_last_stack_actiondata();
    // A screen that cannot be built must not keep the rows of the one before it.
    if (cbs && cbs->action_deferred_push && cbs->action_deferred_push(info) != 0)
        menu_entries_ctl(MENU_ENTRIES_CTL_CLEAR, request.list);
    return true;
}

// Goes past the tables: nothing is cleared and no flag is set here, so a caller can gather several
// settings in one list before showing it.
bool push_setting(const menu_displaylist_ctx_parse_entry_t &request)
{
    return request.info &&
           menu_displaylist_parse_settings(*request.info, request.info_label, request.parse_type,
                                           request.add_empty_entry);
}

} // namespace

// `data` is cast by the kind alone, so a request must come with the struct that its kind names.
// Three kinds have a handler of their own; the rest go to `build`.
bool menu_displaylist_ctl(menu_displaylist_ctl_state type, void *data)
{
    if (!data)
        return false;
    switch (type) {
    case DISPLAYLIST_PROCESS:
        return menu_displaylist_push_list_process(*static_cast<menu_displaylist_info_t *>(data));
    case DISPLAYLIST_PUSH_ONTO_STACK:
        return rebuild_top_screen(*static_cast<menu_displaylist_ctx_entry_t *>(data));
    case DISPLAYLIST_SETTING:
        return push_setting(*static_cast<menu_displaylist_ctx_parse_entry_t *>(data));
    default:
        return build(type, *static_cast<menu_displaylist_info_t *>(data));
    }
}

bool menu_displaylist_show(menu_displaylist_ctl_state type, menu_displaylist_info_t &info)
{
    // A failed build stops here, so a half-filled list is not sorted or shown.
    return build(type, info) && menu_displaylist_push_list_process(info);
}
