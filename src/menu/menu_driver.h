// The menu front: the one place through which the rest of the program reaches the on-screen menu.
// It chooses the renderer, creates and destroys the menu, keeps its flags, passes events on to the
// renderer and runs the two steps of a menu frame. Main thread only.
#pragma once

#include "menu/menu_action.h"
#include "menu/menu_driver_interface.h"

#include <cstdint>

struct menu_ctx_iterate_t {
    menu_action action = MENU_ACTION_NOOP;
};

struct menu_ctx_list_t {
    file_list_t *list = nullptr;
    size_t list_size = 0;
    std::string_view path = {};
    std::string_view label = {};
    size_t idx = 0;
    menu_list_type type = MENU_LIST_PLAIN;
    menu_action action = MENU_ACTION_NOOP;

    // Results
    size_t selection = 0;
    size_t size = 0;
    const item_file *entry = nullptr;
};

struct menu_ctx_displaylist_t {
    menu_displaylist_info_t *info = nullptr;
    unsigned type = 0; // a menu_displaylist_ctl_state
};

struct menu_ctx_environment_t {
    menu_environ_cb type = MENU_ENVIRON_NONE;
    void *data = nullptr;
};

struct menu_ctx_load_image_t {
    const texture_image *data = nullptr;
    menu_image_type type = MENU_IMAGE_NONE;
};

// Beside each request: its argument, where it has one. A missing argument gives false. The
// requests that bear the name of a renderer's operation call it, if the renderer has it.
enum kesta_menu_ctl_state {
    KESTA_MENU_CTL_NONE,
    KESTA_MENU_CTL_REFRESH,
    KESTA_MENU_CTL_NAVIGATION_INCREMENT,
    KESTA_MENU_CTL_NAVIGATION_DECREMENT,
    KESTA_MENU_CTL_NAVIGATION_SET,   // bool *: whether to scroll
    KESTA_MENU_CTL_NAVIGATION_CLEAR, // bool *: whether a screen is about to be pushed
    KESTA_MENU_CTL_NAVIGATION_SET_LAST,
    KESTA_MENU_CTL_NAVIGATION_ASCEND_ALPHABET,  // size_t *: the selection
    KESTA_MENU_CTL_NAVIGATION_DESCEND_ALPHABET, // size_t *
    KESTA_MENU_CTL_IS_PENDING_ACTION,           // also clears the flag
    KESTA_MENU_CTL_SET_PENDING_ACTION,
    KESTA_MENU_CTL_UNSET_PENDING_ACTION,
    KESTA_MENU_CTL_IS_PENDING_QUICK_MENU,
    KESTA_MENU_CTL_SET_PENDING_QUICK_MENU,
    KESTA_MENU_CTL_UNSET_PENDING_QUICK_MENU,
    KESTA_MENU_CTL_IS_PENDING_QUIT,
    KESTA_MENU_CTL_SET_PENDING_QUIT,
    KESTA_MENU_CTL_UNSET_PENDING_QUIT,
    KESTA_MENU_CTL_IS_PENDING_SHUTDOWN,
    KESTA_MENU_CTL_SET_PENDING_SHUTDOWN,
    KESTA_MENU_CTL_UNSET_PENDING_SHUTDOWN,
    KESTA_MENU_CTL_DEINIT, // destroys the context and, unless it owns its driver, the menu
    KESTA_MENU_CTL_INIT,   // creates the menu, unless it exists
    KESTA_MENU_CTL_SHADER_DEINIT,
    KESTA_MENU_CTL_SHADER_INIT,
    KESTA_MENU_CTL_SHADER_GET, // video_shader **
    KESTA_MENU_CTL_BLIT_RENDER,
    KESTA_MENU_CTL_RENDER, // the second step of a frame; false without a menu
    KESTA_MENU_CTL_RENDER_MESSAGEBOX,
    KESTA_MENU_CTL_FRAME, // draws the menu inside a video frame; false while it is closed
    KESTA_MENU_CTL_SET_PREVENT_POPULATE,
    KESTA_MENU_CTL_UNSET_PREVENT_POPULATE,
    KESTA_MENU_CTL_IS_PREVENT_POPULATE,
    KESTA_MENU_CTL_SET_TEXTURE,
    KESTA_MENU_CTL_SET_TOGGLE,   // opens the menu
    KESTA_MENU_CTL_UNSET_TOGGLE, // closes it
    KESTA_MENU_CTL_SET_ALIVE,
    KESTA_MENU_CTL_UNSET_ALIVE,
    KESTA_MENU_CTL_IS_ALIVE, // whether it is open
    KESTA_MENU_CTL_DESTROY,  // forgets the flags and the renderer
    KESTA_MENU_CTL_IS_SET_TEXTURE,
    KESTA_MENU_CTL_SET_OWN_DRIVER,
    KESTA_MENU_CTL_UNSET_OWN_DRIVER, // false, and no change, while no content is loaded
    KESTA_MENU_CTL_OWNS_DRIVER,
    KESTA_MENU_CTL_LOAD_NO_CONTENT_GET, // bool **
    KESTA_MENU_CTL_HAS_LOAD_NO_CONTENT,
    KESTA_MENU_CTL_SET_LOAD_NO_CONTENT,
    KESTA_MENU_CTL_UNSET_LOAD_NO_CONTENT,
    KESTA_MENU_CTL_SYSTEM_INFO_DEINIT,
    KESTA_MENU_CTL_SYSTEM_INFO_GET, // zelto_system_info **
    KESTA_MENU_CTL_PLAYLIST_FREE,
    KESTA_MENU_CTL_PLAYLIST_INIT, // const char *: the path; false when it is empty
    KESTA_MENU_CTL_PLAYLIST_GET,  // content_playlist_t **
    KESTA_MENU_CTL_TOGGLE,        // bool *: whether the menu opens
    KESTA_MENU_CTL_CONTEXT_RESET,
    KESTA_MENU_CTL_CONTEXT_DESTROY,
    KESTA_MENU_CTL_SHADER_MANAGER_INIT,
    KESTA_MENU_CTL_POPULATE_ENTRIES,   // menu_displaylist_info_t *
    KESTA_MENU_CTL_FIND_DRIVER,        // chooses the renderer, unless a menu exists
    KESTA_MENU_CTL_LOAD_IMAGE,         // menu_ctx_load_image_t *
    KESTA_MENU_CTL_LIST_FREE,          // menu_ctx_list_t *; also detaches the entry's records
    KESTA_MENU_CTL_LIST_CLEAR,         // file_list_t *
    KESTA_MENU_CTL_LIST_SET_SELECTION, // file_list_t *
    KESTA_MENU_CTL_LIST_GET_SELECTION, // menu_ctx_list_t *, like the next four
    KESTA_MENU_CTL_LIST_GET_SIZE,
    KESTA_MENU_CTL_LIST_GET_ENTRY,
    KESTA_MENU_CTL_LIST_CACHE,
    KESTA_MENU_CTL_LIST_INSERT,
    KESTA_MENU_CTL_LIST_PUSH,       // menu_ctx_displaylist_t *: true when the renderer built it
    KESTA_MENU_CTL_ITERATE,         // menu_ctx_iterate_t *: false when the menu is to close
    KESTA_MENU_CTL_ENVIRONMENT,     // menu_ctx_environment_t *
    KESTA_MENU_CTL_DRIVER_DATA_GET, // menu_handle_t **
    KESTA_MENU_CTL_POINTER_TAP,     // menu_ctx_pointer_t *
    KESTA_MENU_CTL_BIND_INIT,       // menu_ctx_bind_t *
};

bool menu_driver_ctl(kesta_menu_ctl_state state, void *data = nullptr);

// The renderer at `index` of the table, and its name; null past the end.
const void *menu_driver_find_handle(int index);
const char *menu_driver_find_ident(int index);

// The names of all renderers, joined by "|".
std::string config_get_menu_driver_options();

// Null while there is no menu.
menu_handle_t *menu_handle();

// The keyboard's way into the menu while that is open.
void menu_input_key_event(bool down, unsigned keycode, uint32_t character, uint16_t modifiers);
