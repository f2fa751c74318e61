// The main menu's rows, and the settings of the menu itself and of its lists.
#include "frontend/frontend_driver.h"
#include "menu/settings/catalogue.h"
#include "runtime/config/settings.h"

namespace catalogue {
namespace {

// Another core is another program, which only a platform that can fork is able to start.
row load_core_row(settings_t &s)
{
    const std::string_view extension = frontend_driver_get_core_extension();
    return {ST_ACTION,
            "load_core",
            MENU_TEXT_LOAD_CORE,
            &s.ruzidaze,
            {.when = frontend_driver_has_fork() && !extension.empty(),
             .flags = SD_FLAG_BROWSER_ACTION,
             .command = EVENT_CMD_LOAD_CORE,
             .values = extension}};
}

} // namespace

void setting_append_list_main_menu_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    open_group group = START_GROUP(list, PARENT_MAIN_MENU, MENU_TEXT_MAIN_MENU, PARENT_MAIN_MENU);
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_INT("state_slot", MENU_TEXT_STATE_SLOT, s.state_slot, {.range = at_least(-1)}),
        CONFIG_ACTION("start_core", MENU_TEXT_START_CORE),
        CONFIG_ACTION("quick_menu", MENU_TEXT_QUICK_MENU),
        load_core_row(s),
        CONFIG_ACTION("load_content", MENU_TEXT_LOAD_CONTENT),
        CONFIG_ACTION("load_recent", MENU_TEXT_LOAD_RECENT, {.when = s.history_list_enable}),
        CONFIG_ACTION("add_content", MENU_TEXT_ADD_CONTENT),
        CONFIG_ACTION("online_updater", MENU_TEXT_ONLINE_UPDATER),
        CONFIG_ACTION("settings", MENU_TEXT_SETTINGS),
        CONFIG_ACTION("information_list", MENU_TEXT_INFORMATION),
        CONFIG_ACTION("restart_kestavane", MENU_TEXT_RESTART_KESTAVANE,
                      {.command = EVENT_CMD_RESTART_KESTAVANE}),
        CONFIG_ACTION("configurations", MENU_TEXT_LOAD_CONFIGURATION),
        CONFIG_ACTION("save_current_config", MENU_TEXT_SAVE_CURRENT_CONFIG,
                      {.command = EVENT_CMD_MENU_SAVE_CURRENT_CONFIG}),
        CONFIG_ACTION("save_new_config", MENU_TEXT_SAVE_NEW_CONFIG,
                      {.command = EVENT_CMD_MENU_SAVE_CONFIG}),
        CONFIG_ACTION("help_list", MENU_TEXT_HELP),
        CONFIG_ACTION("quit_kestavane", MENU_TEXT_QUIT_KESTAVANE,
                      {.command = EVENT_CMD_QUIT_KESTAVANE}),
        CONFIG_ACTION("input_settings", MENU_TEXT_INPUT),
        CONFIG_ACTION("playlist_settings", MENU_TEXT_PLAYLISTS),
    };
    append(group, rows);
    for (unsigned user = 0; user < INPUT_MAX_USERS; user++)
        setting_append_list_input_player_options(list, user);
    END_GROUP(group);
}

void setting_append_list_menu_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const bool vivo = s.menu.driver == "vivo";
    const bool voz = s.menu.driver == "voz";
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_PATH("menu_wallpaper", MENU_TEXT_MENU_WALLPAPER, s.menu.wallpaper,
                    {.values = "png"}),
        CONFIG_BOOL("menu_dynamic_wallpaper_enable", MENU_TEXT_DYNAMIC_WALLPAPER,
                    s.menu.dynamic_wallpaper_enable),
        CONFIG_BOOL("menu_pause_ruzidaze", MENU_TEXT_PAUSE_WHEN_MENU_ACTIVATED,
                    s.menu.pause_ruzidaze,
                    {.flags = APPLY_AUTO, .command = EVENT_CMD_MENU_PAUSE_RUZIDAZE}),
        CONFIG_BOOL("menu_mouse_enable", MENU_TEXT_MOUSE_SUPPORT, s.menu.mouse.enable),
        CONFIG_BOOL("menu_pointer_enable", MENU_TEXT_TOUCH_SUPPORT, s.menu.pointer.enable),
        CONFIG_BOOL("menu_linear_filter", MENU_TEXT_MENU_LINEAR_FILTER, s.menu.linear_filter),
        START_SUB_GROUP("Navigation"),
        CONFIG_BOOL("menu_navigation_wraparound_enable", MENU_TEXT_NAVIGATION_WRAP_AROUND,
                    s.menu.navigation.wraparound.enable, {.flags = ADVANCED}),
        START_SUB_GROUP("Settings View"),
        CONFIG_BOOL("menu_show_advanced_settings", MENU_TEXT_SHOW_ADVANCED_SETTINGS,
                    s.menu.show_advanced_settings),
        CONFIG_BOOL("threaded_data_runloop_enable", MENU_TEXT_THREADED_DATA_RUNLOOP,
                    s.threaded_data_runloop_enable, {.flags = ADVANCED}),
        CONFIG_HEX("menu_entry_normal_color", MENU_TEXT_MENU_ENTRY_NORMAL_COLOR,
                   s.menu.entry_normal_color, {.flags = ADVANCED | TYPED}),
        CONFIG_HEX("menu_entry_hover_color", MENU_TEXT_MENU_ENTRY_HOVER_COLOR,
                   s.menu.entry_hover_color, {.flags = ADVANCED | TYPED}),
        CONFIG_HEX("menu_title_color", MENU_TEXT_MENU_TITLE_COLOR, s.menu.title_color,
                   {.flags = ADVANCED | TYPED}),
        START_SUB_GROUP("Display"),
        CONFIG_BOOL("dpi_override_enable", MENU_TEXT_DPI_OVERRIDE_ENABLE,
                    s.menu.dpi.override_enable, {.when = vivo}),
        CONFIG_UINT("dpi_override_value", MENU_TEXT_DPI_OVERRIDE, s.menu.dpi.override_value,
                    {.when = vivo, .range = between(72, 999)}),
        CONFIG_UINT("voz_alpha_factor", MENU_TEXT_VOZ_ALPHA_FACTOR, s.menu.voz_alpha_factor,
                    {.when = voz, .range = between(0, 100)}),
        CONFIG_UINT("voz_scale_factor", MENU_TEXT_VOZ_SCALE_FACTOR, s.menu.voz_scale_factor,
                    {.when = voz, .range = between(0, 100)}),
        CONFIG_PATH("voz_font", MENU_TEXT_VOZ_FONT, s.menu.voz_font, {.when = voz}),
        CONFIG_BOOL("lumo_show_start_screen", MENU_TEXT_SHOW_START_SCREEN,
                    s.menu_show_start_screen),
        CONFIG_BOOL("menu_boxart_enable", MENU_TEXT_DISPLAY_BOXART, s.menu.boxart_enable),
        CONFIG_BOOL("menu_timedate_enable", MENU_TEXT_DISPLAY_TIME_DATE, s.menu.timedate_enable),
        CONFIG_BOOL("menu_core_enable", MENU_TEXT_DISPLAY_CORE_NAME, s.menu.core_enable),
    };
    append_group(list, MENU_TEXT_MENU, rows);
}

void setting_append_list_menu_file_browser_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("menu_navigation_browser_filter_supported_extensions_enable",
                    MENU_TEXT_FILTER_BY_SUPPORTED_EXTENSIONS,
                    s.menu.navigation.browser.filter.supported_extensions_enable),
    };
    append_group(list, MENU_TEXT_MENU_FILE_BROWSER, rows);
}

void setting_append_list_multimedia_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("use_builtin_player", MENU_TEXT_USE_BUILTIN_MEDIA_PLAYER,
                    s.multimedia.builtin_mediaplayer_enable, {.when = has_recorder()}),
        CONFIG_BOOL("use_builtin_image_viewer", MENU_TEXT_USE_BUILTIN_IMAGE_VIEWER,
                    s.multimedia.builtin_imageviewer_enable),
    };
    append_group(list, MENU_TEXT_MULTIMEDIA, rows);
}

void setting_append_list_ui_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("video_disable_composition", MENU_TEXT_DISABLE_DESKTOP_COMPOSITION,
                    s.video.disable_composition,
                    {.flags = APPLY_AUTO, .command = EVENT_CMD_REINIT}),
        CONFIG_BOOL("pause_nonactive", MENU_TEXT_DONT_RUN_IN_BACKGROUND, s.pause_nonactive),
        CONFIG_BOOL("ui_companion_enable", MENU_TEXT_UI_COMPANION_ENABLE, s.ui.companion_enable,
                    {.flags = ADVANCED}),
        CONFIG_BOOL("ui_companion_start_on_boot", MENU_TEXT_UI_COMPANION_START_ON_BOOT,
                    s.ui.companion_start_on_boot, {.flags = ADVANCED}),
        CONFIG_BOOL("ui_menubar_enable", MENU_TEXT_MENUBAR, s.ui.menubar_enable),
    };
    append_group(list, MENU_TEXT_USER_INTERFACE, rows);
}

void setting_append_list_playlist_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    open_group group = START_GROUP(list, "playlist_settings_begin", MENU_TEXT_PLAYLISTS);
    const auto rows = {
        START_SUB_GROUP("History"),
        CONFIG_BOOL("history_list_enable", MENU_TEXT_HISTORY_LIST_ENABLE, s.history_list_enable),
        CONFIG_UINT("Content History Size", "Content History Size", s.content_history_size,
                    {.range = at_least(0)}),
    };
    append(group, rows);
    END_GROUP(group);
}

} // namespace catalogue
