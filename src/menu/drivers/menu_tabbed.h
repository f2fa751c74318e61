// What voz and vivo share: a bottom screen that changes with the tab, a main menu of their own, and
// rows whose values show as switches.
#pragma once

#include "menu/menu_action.h"
#include "menu/menu_animation.h"
#include "menu/menu_displaylist.h"

#include <cstdint>
#include <span>
#include <string_view>

// The screen at the bottom of the stack while a tab is chosen.
struct menu_tab_screen {
    uint32_t label; // its key
    menu_file_type type;
};

// Makes the bottom screen that of another tab; the next refresh builds it.
void menu_tabbed_set_screen(const menu_tab_screen &screen);

// Stores the window's size as that of the menu.
void menu_tabbed_fit_display();

// The tab to the left for MENU_ACTION_LEFT, otherwise that to the right; the ends are joined.
size_t menu_tabbed_neighbour(size_t tab, size_t tabs, menu_action action);

// Fills the main menu: the actions that start something, as far as they apply, and then `actions`.
void menu_tabbed_build_main_menu(menu_displaylist_info_t &info,
                                 std::span<const std::string_view> actions);

// How a row shows its value. With neither, the value only told the kind of row.
struct menu_value_look {
    uintptr_t icon = 0;
    bool as_text = false;
};

// A switch whose icon is missing shows as text.
menu_value_look menu_tabbed_value_look(std::string_view value, uintptr_t on_icon,
                                       uintptr_t off_icon);

// Moves a renderer's float to a target at the pace of all their transitions.
void menu_tabbed_glide(float &subject, float target, int tag = MENU_ANIMATION_NO_TAG);
