// The cursor of the current screen. The renderer is told of every move.
#pragma once

#include <cstddef>

// Beside each request: its argument, where it has one. A missing argument gives false, and so does
// a move that has nowhere to go.
enum menu_navigation_ctl_state {
    MENU_NAVIGATION_CTL_NONE,
    MENU_NAVIGATION_CTL_CLEAR, // bool *: whether a screen is about to be pushed; selects row 0
    MENU_NAVIGATION_CTL_DEINIT,
    MENU_NAVIGATION_CTL_INCREMENT, // unsigned *: rows
    MENU_NAVIGATION_CTL_DECREMENT, // unsigned *: rows
    MENU_NAVIGATION_CTL_SET,       // bool *: whether to scroll; only tells the renderer
    MENU_NAVIGATION_CTL_SET_LAST,
    MENU_NAVIGATION_CTL_DESCEND_ALPHABET, // to the scroll index before the selection
    MENU_NAVIGATION_CTL_ASCEND_ALPHABET,  // to the one after it
    MENU_NAVIGATION_CTL_SET_SELECTION,    // size_t *; does not tell the renderer
    MENU_NAVIGATION_CTL_GET_SELECTION,    // size_t *, out
    MENU_NAVIGATION_CTL_CLEAR_SCROLL_INDICES,
    MENU_NAVIGATION_CTL_ADD_SCROLL_INDEX, // size_t *: a row at which a new letter begins
    MENU_NAVIGATION_CTL_SET_SCROLL_ACCEL, // unsigned *
    MENU_NAVIGATION_CTL_GET_SCROLL_ACCEL, // unsigned *, out
};

bool menu_navigation_ctl(menu_navigation_ctl_state state, void *data = nullptr);

// GET_SELECTION and SET_SELECTION.
size_t menu_navigation_get_selection();
void menu_navigation_set_selection(size_t row);

// Selects a row and has the renderer scroll to it.
void menu_navigation_scroll_to(size_t row);
