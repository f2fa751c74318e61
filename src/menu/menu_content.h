// Starting content from the menu.
#pragma once

#include "frontend/start_parameters.h"

enum menu_content_ctl_state {
    MENU_CONTENT_CTL_NONE,
    MENU_CONTENT_CTL_LOAD, // starts the run loop's content path in place; false on failure
    MENU_CONTENT_CTL_LOAD_PLAYLIST,
    MENU_CONTENT_CTL_FIND_FIRST_CORE,
};

bool menu_content_ctl(menu_content_ctl_state state, void *data = nullptr);

// Fills the parameters of a start that keeps this run's configuration and save directories.
void menu_content_environment_get(int *argc, char **argv, void *args, kesta_main_wrap *params);
