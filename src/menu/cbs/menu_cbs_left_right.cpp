// What Left, Right and Start do on a row: step or reset its value, scroll quickly through a long
// list, or change the tab of a renderer that has tabs.
#include "menu/cbs/value_rows.h"
#include "menu/menu_cbs.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "runtime/config/settings.h"

#include <algorithm>

namespace {

// ---- Values

template <menu_action action> int act_on_setting(const menu_row &row)
{
    return menu_setting_set(row.type, action);
}

template <int direction> int step_value(const menu_row &row)
{
    const value_row_match value = menu_value_row_find(row.label, row.type);
    return value.kind.step(value.row, direction);
}

int reset_value(const menu_row &row)
{
    const value_row_match value = menu_value_row_find(row.label, row.type);
    return value.kind.reset(value.row);
}

bool has_value_to_step(const menu_ctx_bind_t &row)
{
    return menu_value_row_find(row.label, row.type).kind.step;
}

// A user's pad is listed as an action, but is stepped like a value.
bool has_setting_to_step(const menu_ctx_bind_t &row)
{
    return row.cbs.setting && row.cbs.setting->action_right;
}

// ---- Scrolling

// 8 rows, and 4 more for every 4 steps by which the held button has gathered speed.
size_t fast_scroll_rows()
{
    unsigned acceleration = 0;
    menu_navigation_ctl(MENU_NAVIGATION_CTL_GET_SCROLL_ACCEL, &acceleration);
    return 4 * ((std::max(acceleration, 2u) - 2) / 4 + 2);
}

int action_left_scroll(const menu_row &)
{
    const size_t selection = menu_navigation_get_selection();
    bool pending_push = false;
    if (selection > fast_scroll_rows())
        menu_navigation_scroll_to(selection - fast_scroll_rows());
    else
        menu_navigation_ctl(MENU_NAVIGATION_CTL_CLEAR, &pending_push);
    return 0;
}

int action_right_scroll(const menu_row &)
{
    const size_t target = menu_navigation_get_selection() + fast_scroll_rows();
    if (target < menu_entries_get_size())
        menu_navigation_scroll_to(target);
    else if (menu_entries_get_size() > 0)
        menu_navigation_ctl(MENU_NAVIGATION_CTL_SET_LAST);
    return 0;
}

// ---- Tabs

// 0 from a renderer without tabs.
size_t renderer_list_size(menu_list_type type)
{
    menu_ctx_list_t list = {.type = type};
    menu_driver_ctl(KESTA_MENU_CTL_LIST_GET_SIZE, &list);
    return list.size;
}

bool tabs_are_shown()
{
    return renderer_list_size(MENU_LIST_PLAIN) == 1;
}

// Moves to the neighbouring tab, unless the current one is `outermost` and tabs do not wrap.
int switch_tab(menu_action direction, size_t outermost)
{
    menu_ctx_list_t tabs = {.type = MENU_LIST_HORIZONTAL, .action = direction};
    menu_driver_ctl(KESTA_MENU_CTL_LIST_GET_SELECTION, &tabs);
    menu_navigation_set_selection(0);
    if (tabs.selection == outermost && !config_get_ptr()->menu.navigation.wraparound.enable)
        return 0;

    menu_driver_ctl(KESTA_MENU_CTL_LIST_CACHE, &tabs);
    file_list_t *rows = menu_entries_get_selection_buf_ptr();
    const menu_file_list_cbs_t *cbs = menu_entries_get_actiondata_at_offset(rows, 0);
    if (!cbs || !cbs->action_content_list_switch)
        return 0;
    return cbs->action_content_list_switch(rows, menu_entries_get_menu_stack_ptr());
}

int action_left_mainmenu(const menu_row &row)
{
    return tabs_are_shown() ? switch_tab(MENU_ACTION_LEFT, 0) : action_left_scroll(row);
}

int action_right_mainmenu(const menu_row &row)
{
    if (!tabs_are_shown())
        return action_right_scroll(row);
    const size_t last =
        renderer_list_size(MENU_LIST_TABS) + renderer_list_size(MENU_LIST_HORIZONTAL);
    return switch_tab(MENU_ACTION_RIGHT, last);
}

// ---- Which rows move through their list or to another tab

constexpr unsigned LIST_ITEM_TYPES[] = {
    MENU_FILE_PLAIN,
    MENU_FILE_DIRECTORY,
    MENU_FILE_PARENT_DIRECTORY,
    MENU_FILE_CORE,
    MENU_FILE_PLAYLIST_ENTRY,
    MENU_FILE_CONTENTLIST_ENTRY,
    MENU_FILE_SHADER_PRESET,
    MENU_FILE_SHADER,
    MENU_FILE_VIDEOFILTER,
    MENU_FILE_AUDIOFILTER,
    MENU_FILE_CHEAT,
    MENU_FILE_OVERLAY,
    MENU_FILE_CONFIG,
    MENU_FILE_USE_DIRECTORY,
    MENU_FILE_SCAN_DIRECTORY,
    MENU_FILE_CARCHIVE,
    MENU_FILE_IN_CARCHIVE,
    MENU_FILE_IMAGE,
    MENU_FILE_IMAGEVIEWER,
    MENU_FILE_REMAP,
    MENU_FILE_DOWNLOAD_CORE,
    MENU_FILE_DOWNLOAD_CORE_CONTENT,
    MENU_FILE_RDB,
    MENU_FILE_RDB_ENTRY,
    MENU_FILE_RPL_ENTRY,
    MENU_FILE_CURSOR,
    MENU_FILE_PLAYLIST_COLLECTION,
    MENU_FILE_MOVIE,
    MENU_FILE_MUSIC,
    MENU_SETTING_ACTION,
    MENU_SETTING_GROUP,
    MENU_INFO_MESSAGE,
};

// The notice that stands for the rows of an empty tab, which must not be a dead end.
bool is_notice_of_tab(const menu_ctx_bind_t &row)
{
    const bool on_list_tab = row.menu_label == "Main Menu" || row.menu_label == "Horizontal Menu";
    if (row.type == MENU_SETTING_NO_ITEM)
        return on_list_tab || row.menu_label == "Playlists tab";
    return on_list_tab && row.label == "no_playlist_entries_available";
}

struct side_actions {
    menu_row_action_t setting;
    menu_row_action_t value;
    menu_row_action_t scroll;
    menu_row_action_t tab_or_scroll;
};

constexpr side_actions LEFT = {act_on_setting<MENU_ACTION_LEFT>, step_value<-1>, action_left_scroll,
                               action_left_mainmenu};
constexpr side_actions RIGHT = {act_on_setting<MENU_ACTION_RIGHT>, step_value<1>,
                                action_right_scroll, action_right_mainmenu};

menu_row_action_t choose(const menu_ctx_bind_t &row, const side_actions &side)
{
    if (has_value_to_step(row))
        return side.value;
    if (has_setting_to_step(row))
        return side.setting;
    if (row.label.find("rdb_entry") != std::string_view::npos)
        return side.scroll;
    if (is_notice_of_tab(row) || std::ranges::count(LIST_ITEM_TYPES, row.type))
        return side.tab_or_scroll;
    return side.setting;
}

} // namespace

void menu_cbs_init_bind_left(const menu_ctx_bind_t &row)
{
    row.cbs.action_left = choose(row, LEFT);
}

void menu_cbs_init_bind_right(const menu_ctx_bind_t &row)
{
    row.cbs.action_right = choose(row, RIGHT);
}

void menu_cbs_init_bind_start(const menu_ctx_bind_t &row)
{
    const bool has_reset = menu_value_row_find(row.label, row.type).kind.reset;
    row.cbs.action_start = has_reset ? reset_value : act_on_setting<MENU_ACTION_START>;
}
