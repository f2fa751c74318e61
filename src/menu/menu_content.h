// Starting content from the menu.
#pragma once

#include "frontend/start_parameters.h"

#include <string>
#include <string_view>

struct content_playlist_t;
struct core_info_list_t;

struct menu_content_ctx_playlist_info_t {
    const content_playlist_t *data = nullptr;
    size_t idx = 0;
};

struct menu_content_ctx_defer_info_t {
    core_info_list_t *data = nullptr; // the installed cores; may be null
    std::string_view dir = {};        // the directory or archive that holds the file
    std::string_view path = {};
    std::string_view menu_label = {}; // of the screen from which it was chosen
    std::string *s = nullptr; // the content path: made of `dir` and `path` when both are given
};

enum menu_content_ctl_state {
    MENU_CONTENT_CTL_NONE,
    MENU_CONTENT_CTL_LOAD, // starts the run loop's content path in place; false on failure
    // menu_content_ctx_playlist_info_t *: has the entry's core take over with the entry's content
    MENU_CONTENT_CTL_LOAD_PLAYLIST,
    // menu_content_ctx_defer_info_t *: when exactly one core is in question, it and the content
    // become the run loop's; otherwise false
    MENU_CONTENT_CTL_FIND_FIRST_CORE,
};

bool menu_content_ctl(menu_content_ctl_state state, void *data = nullptr);

// Fills the parameters of a start that keeps this run's configuration and save directories.
void menu_content_environment_get(int *argc, char **argv, void *args, kesta_main_wrap *params);
