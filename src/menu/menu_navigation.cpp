/*
 * Keeps one cursor for the current screen, shared by the request switch and the plain functions,
 * and reports moves to the renderer through menu_driver_ctl. Steps by rows depend on the list size
 * and the wraparound setting, while jumps by letter search a table of rows that is filled through
 * separate requests. Those rows must be added from top to bottom, because the searches are binary.
 */
#include "menu/menu_navigation.h"

#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "runtime/config/settings.h"
#include "runtime/dispatch.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t MAX_SCROLL_INDICES = 57;

struct menu_navigation_t {
    std::vector<size_t> scroll_indices; // ascending
    unsigned acceleration = 0;
    size_t selection_ptr = 0;
};

menu_navigation_t navigation;

bool wraps_around()
{
    return config_get_ptr()->menu.navigation.wraparound.enable;
}

size_t last_row()
{
    // Gives row 0 for an empty list; without the max, 0 - 1 would wrap to the largest size_t.
    return std::max<size_t>(menu_entries_get_size(), 1) - 1;
}

void select_first(bool *pending_push)
{
    menu_navigation_scroll_to(0);
    menu_driver_ctl(KESTA_MENU_CTL_NAVIGATION_CLEAR, pending_push);
}

void select_last()
{
    navigation.selection_ptr = last_row();
    menu_driver_ctl(KESTA_MENU_CTL_NAVIGATION_SET_LAST);
}

bool increment(unsigned rows)
{
    if (navigation.selection_ptr >= last_row() && !wraps_around())
        return false;
    bool pending_push = false;
    // A step past the end does not carry its remainder over: from row 8 of 10, a step of 5 lands
    // on row 0 with wraparound and on row 9 without.
    if (navigation.selection_ptr + rows < menu_entries_get_size())
        menu_navigation_scroll_to(navigation.selection_ptr + rows);
    else if (wraps_around())
        select_first(&pending_push);
    else
        select_last();
    return menu_driver_ctl(KESTA_MENU_CTL_NAVIGATION_INCREMENT);
}

bool decrement(unsigned rows)
{
    if (navigation.selection_ptr == 0 && !wraps_around())
        return false;
    // Tested before subtracting because the values are unsigned and 3 - 5 would wrap. From row 3,
    // a step of 5 goes to the last row or, without wraparound, to row 0.
    if (navigation.selection_ptr >= rows)
        menu_navigation_scroll_to(navigation.selection_ptr - rows);
    else
        menu_navigation_scroll_to(wraps_around() ? last_row() : 0);
    return menu_driver_ctl(KESTA_MENU_CTL_NAVIGATION_DECREMENT);
}

bool descend_alphabet()
{
    // With indices 0, 4 and 9, row 6 goes to 4 and row 4 goes to 0, since lower_bound finds the
    // first index not below the selection. Row 0 has nothing before it and gives false.
    const auto next = std::ranges::lower_bound(navigation.scroll_indices, navigation.selection_ptr);
    if (next == navigation.scroll_indices.begin())
        return false;
    navigation.selection_ptr = *std::prev(next);
    return menu_driver_ctl(KESTA_MENU_CTL_NAVIGATION_DESCEND_ALPHABET, &navigation.selection_ptr);
}

// A screen that is not indexed has the indices of an earlier one, which may have been longer.
bool ascend_alphabet()
{
    const auto next = std::ranges::upper_bound(navigation.scroll_indices, navigation.selection_ptr);
    if (next == navigation.scroll_indices.end())
        return false;
    // An index of 30 left from a longer screen becomes row 9 in a list of 10.
    navigation.selection_ptr = std::min(*next, last_row());
    return menu_driver_ctl(KESTA_MENU_CTL_NAVIGATION_ASCEND_ALPHABET, &navigation.selection_ptr);
}

// In a full table the newest index takes the last place, so that the last row stays in reach.
void add_scroll_index(size_t row)
{
    if (navigation.scroll_indices.size() == MAX_SCROLL_INDICES)
        navigation.scroll_indices.pop_back();
    navigation.scroll_indices.push_back(row);
}

} // namespace

bool menu_navigation_ctl(menu_navigation_ctl_state state, void *data)
{
    switch (state) {
    case MENU_NAVIGATION_CTL_NONE:
        break;
    case MENU_NAVIGATION_CTL_CLEAR:
        select_first(static_cast<bool *>(data));
        break;
    case MENU_NAVIGATION_CTL_DEINIT:
        navigation = {};
        break;
    case MENU_NAVIGATION_CTL_INCREMENT:
        return ctl_with<unsigned>(data, increment);
    case MENU_NAVIGATION_CTL_DECREMENT:
        return ctl_with<unsigned>(data, decrement);
    case MENU_NAVIGATION_CTL_SET:
        menu_driver_ctl(KESTA_MENU_CTL_NAVIGATION_SET, data);
        break;
    case MENU_NAVIGATION_CTL_SET_LAST:
        select_last();
        break;
    case MENU_NAVIGATION_CTL_DESCEND_ALPHABET:
        return descend_alphabet();
    case MENU_NAVIGATION_CTL_ASCEND_ALPHABET:
        return ascend_alphabet();
    case MENU_NAVIGATION_CTL_SET_SELECTION:
        return ctl_take<size_t>(data, navigation.selection_ptr);
    case MENU_NAVIGATION_CTL_GET_SELECTION:
        return ctl_answer(data, navigation.selection_ptr);
    case MENU_NAVIGATION_CTL_CLEAR_SCROLL_INDICES:
        navigation.scroll_indices.clear();
        break;
    case MENU_NAVIGATION_CTL_ADD_SCROLL_INDEX:
        return ctl_with<size_t>(data, add_scroll_index);
    case MENU_NAVIGATION_CTL_SET_SCROLL_ACCEL:
        return ctl_take<unsigned>(data, navigation.acceleration);
    case MENU_NAVIGATION_CTL_GET_SCROLL_ACCEL:
        return ctl_answer(data, navigation.acceleration);
    }
    return true;
}

size_t menu_navigation_get_selection()
{
    return navigation.selection_ptr;
}

void menu_navigation_set_selection(size_t row)
{
    navigation.selection_ptr = row;
}

void menu_navigation_scroll_to(size_t row)
{
    // Stored first, so a renderer that asks for the selection during the call gets the new row.
    // The row is not checked against the list size.
    navigation.selection_ptr = row;
    bool scroll = true;
    menu_driver_ctl(KESTA_MENU_CTL_NAVIGATION_SET, &scroll);
}
