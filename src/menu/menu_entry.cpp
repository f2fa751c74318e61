/*
 * Turns a list index into a copy of that row, and an action into a call of the callback bound to
 * the row. menu_entry_get() copies the row's texts; menu_entry_action() takes that copy with the
 * same index, runs the callback and then rebuilds the screen if a refresh is pending. The callback
 * of an action is looked up in the selection list, whichever list the row was read from. Nothing
 * is kept here between calls.
 */
#include "menu/menu_entry.h"

#include "menu/menu_entries.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"

namespace {

struct row_action {
    menu_action action;
    menu_row_action_t menu_file_list_cbs_t::*callback;
};

// An action without a line here, such as MENU_ACTION_NOOP, reaches no callback and gives 0.
constexpr row_action ROW_ACTIONS[] = {
    {MENU_ACTION_UP, &menu_file_list_cbs_t::action_up},
    {MENU_ACTION_DOWN, &menu_file_list_cbs_t::action_down},
    {MENU_ACTION_LEFT, &menu_file_list_cbs_t::action_left},
    {MENU_ACTION_RIGHT, &menu_file_list_cbs_t::action_right},
    {MENU_ACTION_OK, &menu_file_list_cbs_t::action_ok},
    {MENU_ACTION_SCAN, &menu_file_list_cbs_t::action_scan},
    {MENU_ACTION_CANCEL, &menu_file_list_cbs_t::action_cancel},
    {MENU_ACTION_INFO, &menu_file_list_cbs_t::action_info},
    {MENU_ACTION_SELECT, &menu_file_list_cbs_t::action_select},
    {MENU_ACTION_START, &menu_file_list_cbs_t::action_start},
};

// What can still be done on a screen that has no rows.
constexpr menu_file_list_cbs_t WITHOUT_A_ROW = {
    .action_cancel = [](const menu_row &) { return menu_entry_go_back(); },
    .action_refresh = action_refresh_default,
};

// The reference may lead to data bound to a row, so whatever is needed from it has to be taken out
// before the list is rebuilt.
const menu_file_list_cbs_t &callbacks_of(size_t i)
{
    const menu_file_list_cbs_t *cbs =
        menu_entries_get_actiondata_at_offset(menu_entries_get_selection_buf_ptr(), i);
    return cbs ? *cbs : WITHOUT_A_ROW;
}

// The entry is the caller's own copy, so its texts outlive a callback that clears the list.
int call_row(const menu_entry_t &entry, size_t i, menu_action action)
{
    for (const row_action &known : ROW_ACTIONS) {
        const menu_row_action_t callback = callbacks_of(i).*known.callback;
        if (known.action == action && callback)
            return callback({entry.path, entry.label, entry.type, i, entry.entry_idx});
    }
    return 0;
}

void refresh_if_needed(size_t i)
{
    // Looked up afresh after the action, since the callback may have emptied or replaced the list.
    // For an index past the end WITHOUT_A_ROW supplies action_refresh_default, so a screen with no
    // rows can still be built.
    const menu_rebuild_t rebuild = callbacks_of(i).action_refresh;
    if (!rebuild || !menu_entries_ctl(MENU_ENTRIES_CTL_NEEDS_REFRESH))
        return;
    rebuild(menu_entries_get_selection_buf_ptr(), menu_entries_get_menu_stack_ptr());
    // False picks the request to rebuild, not the flag that holds rebuilds back. It is cleared
    // once the rebuild is done, or the next action would build the same screen again.
    bool nonblocking = false;
    menu_entries_ctl(MENU_ENTRIES_CTL_UNSET_REFRESH, &nonblocking);
}

} // namespace

menu_entry_t menu_entry_get(size_t i, bool use_representation, const file_list_t *list)
{
    if (!list)
        list = menu_entries_get_selection_buf_ptr();
    if (!list || i >= file_list_get_size(*list))
        return {};
    const item_file &item = file_list_get_at_offset(*list, i);
    menu_entry_t entry = {.path = item.path,
                          .label = item.label,
                          .entry_idx = item.entry_idx,
                          .idx = i,
                          .type = item.type};
    const menu_file_list_cbs_t *cbs = menu_entries_get_actiondata_at_offset(list, i);
    // Comes last because the callback works on the filled entry. Without it the path stays as
    // stored and the value stays empty.
    if (use_representation && cbs && cbs->action_get_value)
        cbs->action_get_value(*list, entry);
    return entry;
}

int menu_entry_action(const menu_entry_t &entry, size_t i, menu_action action)
{
    int result = 0;
    switch (action) {
    case MENU_ACTION_SEARCH:
        menu_input_ctl(MENU_INPUT_CTL_SEARCH_START);
        break;
    case MENU_ACTION_SCROLL_DOWN:
        menu_navigation_ctl(MENU_NAVIGATION_CTL_ASCEND_ALPHABET);
        break;
    case MENU_ACTION_SCROLL_UP:
        menu_navigation_ctl(MENU_NAVIGATION_CTL_DESCEND_ALPHABET);
        break;
    default:
        result = call_row(entry, i, action);
    }
    // Follows each kind of action, MENU_ACTION_NOOP too, so a pending rebuild does not wait for a
    // button.
    refresh_if_needed(i);
    return result;
}

int menu_entry_select(size_t i)
{
    menu_navigation_set_selection(i);
    // Read without its representation, so that the callback gets the stored path and not a text
    // made for display.
    return menu_entry_action(menu_entry_get(i, false), i, MENU_ACTION_SELECT);
}

void menu_entry_reset(size_t i)
{
    menu_entry_action(menu_entry_get(i), i, MENU_ACTION_START);
}

int menu_entry_go_back()
{
    // Starts as the current row, so the cursor stays put when the only screen cannot be left.
    size_t selection = menu_navigation_get_selection();
    menu_entries_pop_stack(&selection);
    menu_navigation_set_selection(selection);
    return 0;
}

bool menu_entry_is_currently_selected(size_t i)
{
    return menu_navigation_get_selection() == i;
}

int menu_entry_pathdir_set_value()
{
    const menu_file_list_cbs_t *browser = menu_entries_get_last_stack_actiondata();
    if (!browser || menu_setting_get_type(browser->setting) != ST_DIR)
        return -1;
    kesta_setting_t *setting = browser->setting;
    // Copied, and the setting taken out above, before the flush drops the browser's screen from
    // the stack.
    const std::string directory = menu_entries_get_last_stack()->path;
    menu_setting_set_with_string_representation(setting, directory);
    menu_setting_generic(setting);
    menu_entries_flush_stack(nullptr, MENU_SETTINGS);
    return 0;
}
