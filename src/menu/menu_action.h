// What the player asks of the menu in one frame.
#pragma once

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
    MENU_ACTION_SELECT, // a tap on the selected row; no button gives it
    MENU_ACTION_START,
    MENU_ACTION_SCROLL_DOWN,
    MENU_ACTION_SCROLL_UP,
    MENU_ACTION_TOGGLE,
    MENU_ACTION_POINTER_MOVED,
    MENU_ACTION_POINTER_PRESSED,
};
