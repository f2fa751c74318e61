// The frame of a renderer that shows the screen stack as it is: a list, or a box with a help text,
// a row's information or a bind prompt.
#pragma once

#include "menu/menu_driver_interface.h"

// Performs the action on the top screen and notes in the handle what must be drawn. -1 closes the
// menu.
int generic_menu_iterate(menu_handle_t &menu, void *userdata, menu_action action);

// Pushes and builds the main menu.
bool generic_menu_init_list(menu_handle_t &menu);
