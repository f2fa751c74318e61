// Turns the held buttons into the menu's actions.
#pragma once

#include <cstdint>

enum menu_action {
    MENU_ACTION_NOOP,
    MENU_ACTION_UP,
    MENU_ACTION_DOWN,
    MENU_ACTION_LEFT,
    MENU_ACTION_RIGHT,
    MENU_ACTION_OK,
    MENU_ACTION_SEARCH,
    MENU_ACTION_SCAN,
    MENU_ACTION_CANCEL,
    MENU_ACTION_INFO,
    MENU_ACTION_SELECT,
    MENU_ACTION_START,
    MENU_ACTION_SCROLL_DOWN,
    MENU_ACTION_SCROLL_UP,
    MENU_ACTION_TOGGLE,
    MENU_ACTION_POINTER_MOVED,
    MENU_ACTION_POINTER_PRESSED,
};

// The action of this pass, from the masks of the held and of the newly pressed binds.
menu_action menu_input_frame_zeltopad(uint64_t input, uint64_t trigger_input);
