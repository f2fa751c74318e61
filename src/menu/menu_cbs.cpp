// The order of the binders, and the callbacks that are too small for a file of their own.
#include "menu/menu_cbs.h"

#include "menu/cbs/menu_cbs_ok.h"
#include "menu/menu_displaylist.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/file/file_path.h"
#include "tasks/task_database.h"

#include <utility>

namespace {

int action_cancel_pop_default(const menu_row &)
{
    return menu_entry_go_back();
}

int action_info_default(const menu_row &)
{
    menu_displaylist_info_t info = {.list = menu_entries_get_menu_stack_ptr(),
                                    .label = "info_screen",
                                    .directory_ptr = menu_navigation_get_selection()};
    return menu_displaylist_show(DISPLAYLIST_HELP, info) ? 0 : -1;
}

// A held direction takes one row more in a step for every four repeats.
template <menu_navigation_ctl_state direction> int action_move(const menu_row &)
{
    unsigned repeats = 0;
    menu_navigation_ctl(MENU_NAVIGATION_CTL_GET_SCROLL_ACCEL, &repeats);
    // The test for 2 keeps the unsigned subtraction from wrapping at 0 and 1. Up to 5 repeats move
    // one row; 6 repeats give 1 + 4 / 4 = 2 rows, and 10 give 3.
    unsigned rows = repeats >= 2 ? 1 + (repeats - 2) / 4 : 1;
    menu_navigation_ctl(direction, &rows);
    return 0;
}

// ---- Scan

void handle_dbscan_finished(void *, void *, const char *)
{
    // The task's arguments are ignored, so the news goes out however the scan ended.
    menu_ctx_environment_t news = {.type = MENU_ENVIRON_RESET_HORIZONTAL_LIST};
    menu_driver_ctl(KESTA_MENU_CTL_ENVIRONMENT, &news);
}

// The row's path is joined to that of the top screen: "/roms" and "disc" give "/roms/disc".
// Without a screen, or when both paths are empty, there is nothing to scan and the answer is -1.
int scan(const menu_row &row, bool directory)
{
    const item_file *browser = menu_entries_get_last_stack();
    if (!browser)
        return -1;
    const std::string path =
        row.path.empty() ? browser->path : fill_pathname_join(browser->path, row.path);
    if (path.empty())
        return -1;
    kesta_task_push_dbscan(path, directory, handle_dbscan_finished);
    return 0;
}

// An archive is scanned as one file. A row that is neither file nor directory gets no scan
// callback.
menu_row_action_t choose_scan(unsigned type)
{
    if (type == MENU_FILE_PLAIN || type == MENU_FILE_CARCHIVE)
        return action_scan_file;
    return type == MENU_FILE_DIRECTORY ? action_scan_directory : nullptr;
}

// ---- Select: what a tap on the selected row does

// The rows whose value steps on, whatever OK would do to them.
constexpr std::pair<unsigned, unsigned> STEPPED_TYPES[] = {
    {MENU_SETTINGS_SHADER_PARAMETER_0, MENU_SETTINGS_SHADER_PRESET_PARAMETER_LAST},
    {MENU_SETTINGS_CHEAT_BEGIN, MENU_SETTINGS_CHEAT_END},
    {MENU_SETTINGS_INPUT_DESC_BEGIN, MENU_SETTINGS_INPUT_DESC_END},
    {CORE_OPTION_ENTRY_BASE, PLAYLIST_ASSOCIATION_ENTRY_BASE - 1},
};

// The setting's type decides first: a row with a bool or a number moves right even when it has an
// OK callback. START is left for rows that have neither OK nor right.
menu_action natural_action(const menu_file_list_cbs_t &cbs)
{
    switch (menu_setting_get_type(cbs.setting)) {
    case ST_BOOL:
    case ST_INT:
    case ST_UINT:
    case ST_FLOAT:
        return MENU_ACTION_RIGHT;
    default:
        if (cbs.action_ok)
            return MENU_ACTION_OK;
        return cbs.action_right ? MENU_ACTION_RIGHT : MENU_ACTION_START;
    }
}

int action_select_default(const menu_row &row)
{
    const menu_file_list_cbs_t *cbs =
        menu_entries_get_actiondata_at_offset(menu_entries_get_selection_buf_ptr(), row.idx);
    if (!cbs)
        return -1;
    // The action is chosen before the call, because the call may rebuild the list that holds
    // `cbs`. Nothing reads `cbs` afterwards.
    const int result =
        menu_entry_action(menu_entry_get(row.idx, false), row.idx, natural_action(*cbs));
    runloop_ctl(RUNLOOP_CTL_DATA_ITERATE); // a task that it started takes its first step at once
    return result;
}

int action_select_directory(const menu_row &row)
{
    return generic_action_ok_displaylist_push(row.path, row.label, row.type, row.idx, 0,
                                              ACTION_OK_DL_DIRECTORY_PUSH);
}

int action_select_path_use_directory(const menu_row &)
{
    return menu_entry_pathdir_set_value();
}

// The first match wins: driver settings, then stepped types, then the two kinds of directory row.
// The first two hand out whatever the right binder left in `cbs`, which may be null.
menu_row_action_t choose_select(const menu_file_list_cbs_t &cbs, unsigned type)
{
    if (menu_setting_get_flags(cbs.setting) & SD_FLAG_IS_DRIVER)
        return cbs.action_right;
    for (const auto &[first, last] : STEPPED_TYPES) {
        // Both ends belong to the range, which is why the last range stops one short of the next
        // base.
        if (type >= first && type <= last)
            return cbs.action_right;
    }
    if (type == MENU_FILE_DIRECTORY)
        return action_select_directory;
    return type == MENU_FILE_USE_DIRECTORY ? action_select_path_use_directory
                                           : action_select_default;
}

} // namespace

int action_scan_file(const menu_row &row)
{
    return scan(row, false);
}

int action_scan_directory(const menu_row &row)
{
    return scan(row, true);
}

// Without a screen stack nothing is pushed, and the answer is -1 as for a failed push.
int action_refresh_default(file_list_t *list, file_list_t *menu_list)
{
    menu_displaylist_ctx_entry_t request = {.stack = menu_list, .list = list};
    return menu_list && menu_displaylist_ctl(DISPLAYLIST_PUSH_ONTO_STACK, &request) ? 0 : -1;
}

// With no screen on the stack nothing is bound, and `cbs` stays as it came.
void menu_cbs_init(const file_list_t &list, size_t idx, menu_file_list_cbs_t &cbs)
{
    const item_file *screen = menu_entries_get_last_stack();
    if (!screen)
        return;
    const item_file &item = file_list_get_at_offset(list, idx);
    const std::string_view label = item.label;
    // Splits "a|b|c" into "a" and "b|c". Without a bar the position is npos: the first part is
    // then the whole label, and the second has to be set empty, because npos + 1 wraps to 0 and
    // would give the whole label again.
    const size_t bar = label.find('|');
    // The row only views the texts of the item and the screen, so it is good for this call alone,
    // and the lists must stay unchanged while the binders run.
    menu_ctx_bind_t row = {.cbs = cbs,
                           .path = item.path,
                           .label = label,
                           .type = item.type,
                           .idx = idx,
                           .elem0 = label.substr(0, bar),
                           .elem1 = bar == label.npos ? "" : label.substr(bar + 1),
                           .menu_label = screen->label};

    // The defaults go in before the binders, which reach the same `cbs` through `row` and can
    // replace them.
    cbs.action_cancel = action_cancel_pop_default;
    cbs.action_info = action_info_default;
    cbs.action_up = action_move<MENU_NAVIGATION_CTL_DECREMENT>;
    cbs.action_down = action_move<MENU_NAVIGATION_CTL_INCREMENT>;
    cbs.action_scan = choose_scan(row.type);
    cbs.action_refresh = label == "Main Menu" ? nullptr : action_refresh_default;
    cbs.action_content_list_switch = deferred_push_content_list;
    menu_cbs_init_bind_ok(row);
    menu_cbs_init_bind_start(row);
    menu_cbs_init_bind_left(row);
    menu_cbs_init_bind_right(row);
    // Has to follow the right binder, since the choice may copy `action_right`. If the renderer
    // replaces `action_right` below, this copy does not follow.
    cbs.action_select = choose_select(cbs, row.type);
    menu_cbs_init_bind_deferred_push(row);
    menu_cbs_init_bind_get_string_representation(row);
    menu_cbs_init_bind_title(row);
    menu_driver_ctl(KESTA_MENU_CTL_BIND_INIT, &row);
}
