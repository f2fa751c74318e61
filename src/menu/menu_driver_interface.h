// What a renderer offers the menu front, and the menu handle that the two share.
#pragma once

#include "menu/menu_action.h"
#include "ruzidaze-common/file/file_list.h"

#include <bitset>
#include <string>
#include <string_view>

struct menu_ctx_bind_t;
struct menu_displaylist_info_t;
struct menu_entry_t;
struct menu_file_list_cbs_t;
struct texture_image;

// What the current frame must do.
enum menu_state_changes {
    MENU_STATE_RENDER_FRAMEBUFFER,
    MENU_STATE_RENDER_MESSAGEBOX,
    MENU_STATE_BLIT,         // run the renderer's `render`
    MENU_STATE_POP_STACK,    // leave the screen after the iteration
    MENU_STATE_POST_ITERATE, // look at the mouse and the pointer after the iteration
    MENU_STATE_COUNT,
};

enum menu_help_type {
    MENU_HELP_NONE,
    MENU_HELP_WELCOME,
    MENU_HELP_EXTRACT,
    MENU_HELP_CONTROLS,
    MENU_HELP_RAZOROV_DESCRIPTION,
    MENU_HELP_LOADING_CONTENT,
    MENU_HELP_WHAT_IS_A_CORE,
    MENU_HELP_CHANGE_VIRTUAL_GAMEPAD,
    MENU_HELP_AUDIO_VIDEO_TROUBLESHOOTING,
    MENU_HELP_SCANNING_CONTENT,
    MENU_HELP_LAST,
};

struct menu_handle_t {
    bool push_help_screen = false; // on the next iteration of an ordinary screen
    unsigned help_screen_id = 0;   // the achievement that is described
    menu_help_type help_screen_type = MENU_HELP_NONE;

    std::string deferred_path; // the content for which a core is being chosen
    std::string scratch_buf;   // the archive that was chosen last
    std::string scratch2_buf;  // and its directory

    std::bitset<MENU_STATE_COUNT> state; // cleared by each render
    struct {
        std::string msg; // the text of the message box
    } menu_state;

    std::string db_playlist_file; // the playlist of the database screen being browsed
};

enum menu_list_type {
    MENU_LIST_PLAIN,      // the screen stack
    MENU_LIST_HORIZONTAL, // a renderer's row of playlists
    MENU_LIST_TABS,
};

enum menu_image_type {
    MENU_IMAGE_NONE,
    MENU_IMAGE_WALLPAPER,
    MENU_IMAGE_BOXART,
};

enum menu_environ_cb {
    MENU_ENVIRON_NONE,
    MENU_ENVIRON_RESET_HORIZONTAL_LIST, // the playlists have changed
    MENU_ENVIRON_LAST,
};

// A click or a touch.
struct menu_ctx_pointer_t {
    unsigned x = 0;
    unsigned y = 0;
    unsigned ptr = 0;                          // the row under it, as the renderer reported
    const menu_file_list_cbs_t *cbs = nullptr; // of the selected row; null without one
    menu_entry_t *entry = nullptr;             // the selected row
    menu_action action = MENU_ACTION_NOOP;     // of this frame
    int retcode = 0;                           // the result of `pointer_tap`
};

// Any operation may be null. `userdata` is the renderer's own record.
struct menu_ctx_driver_t {
    void (*set_texture)() = nullptr; // hands its framebuffer to the video driver
    void (*render_messagebox)(void *userdata, const std::string &message) = nullptr;
    // -1 closes the menu.
    int (*iterate)(menu_handle_t &menu, void *userdata, menu_action action) = nullptr;
    void (*render)(void *userdata) = nullptr;
    void (*frame)(void *userdata) = nullptr; // draws inside a video frame

    // Makes the record, or fails with null; `free` deletes it. The lists do not exist yet.
    void *(*init)() = nullptr;
    void (*free)(void *userdata) = nullptr;
    void (*context_reset)(void *userdata) = nullptr;
    void (*context_destroy)(void *userdata) = nullptr;

    void (*populate_entries)(void *userdata, std::string_view path, std::string_view label,
                             unsigned type) = nullptr;
    void (*toggle)(void *userdata, bool menu_on) = nullptr;

    // Each follows a move of the selection.
    void (*navigation_clear)(void *userdata, bool pending_push) = nullptr;
    void (*navigation_decrement)(void *userdata) = nullptr;
    void (*navigation_increment)(void *userdata) = nullptr;
    void (*navigation_set)(void *userdata, bool scroll) = nullptr;
    void (*navigation_set_last)(void *userdata) = nullptr;
    void (*navigation_descend_alphabet)(void *userdata, size_t selection) = nullptr;
    void (*navigation_ascend_alphabet)(void *userdata, size_t selection) = nullptr;

    bool (*lists_init)(menu_handle_t &menu) = nullptr; // pushes and builds the first screen
    void (*list_insert)(void *userdata, file_list_t &list, std::string_view path,
                        std::string_view label, size_t idx) = nullptr;
    void (*list_free)(file_list_t &list, size_t idx, size_t list_size) = nullptr;
    void (*list_clear)(file_list_t &list) = nullptr;
    void (*list_cache)(void *userdata, menu_list_type type, menu_action action) = nullptr;
    // True when the renderer has built this kind of screen (a menu_displaylist_ctl_state) itself.
    bool (*list_push)(void *userdata, menu_displaylist_info_t &info, unsigned kind) = nullptr;
    size_t (*list_get_selection)(void *userdata) = nullptr;
    size_t (*list_get_size)(void *userdata, menu_list_type type) = nullptr;
    const item_file *(*list_get_entry)(void *userdata, menu_list_type type, size_t idx) = nullptr;
    void (*list_set_selection)(void *userdata, file_list_t &list) = nullptr;

    // May replace the callbacks that a new row was given.
    void (*bind_init)(const menu_ctx_bind_t &row) = nullptr;
    bool (*load_image)(void *userdata, const texture_image *image, menu_image_type type) = nullptr;
    const char *ident = nullptr;
    // True when it was handled.
    bool (*environ_cb)(menu_environ_cb type, void *data, void *userdata) = nullptr;
    // The result counts as that of a row's callback.
    int (*pointer_tap)(void *userdata, const menu_ctx_pointer_t &tap) = nullptr;
};

extern const menu_ctx_driver_t menu_ctx_vorerezaza;
extern const menu_ctx_driver_t menu_ctx_voz;
extern const menu_ctx_driver_t menu_ctx_lumo;
extern const menu_ctx_driver_t menu_ctx_nuvex;
