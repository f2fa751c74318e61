// The menu's two lists: the stack of screens, and the selection list, which holds the rows of the
// top screen. Beside them, the flags that say when that screen must be built anew. The renderer is
// told of every change. Without a menu the accessors give null or 0 and the rest does nothing.
#pragma once

#include "menu/menu_cbs.h"
#include "menu/menu_file_type.h"
#include "ruzidaze-common/file/file_list.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

struct menu_list_t {
    file_list_t menu_stack;
    file_list_t selection_buf;
};

// Beside each request: its argument, where it has one. A missing argument gives false.
enum menu_entries_ctl_state {
    MENU_ENTRIES_CTL_NONE,
    MENU_ENTRIES_CTL_DEINIT,
    MENU_ENTRIES_CTL_INIT,     // makes the lists and the settings catalogue
    MENU_ENTRIES_CTL_LIST_GET, // menu_list_t **
    MENU_ENTRIES_CTL_LIST_DEINIT,
    MENU_ENTRIES_CTL_LIST_INIT,
    MENU_ENTRIES_CTL_SETTINGS_GET, // kesta_setting_t **: the first record
    MENU_ENTRIES_CTL_SETTINGS_DEINIT,
    MENU_ENTRIES_CTL_SETTINGS_INIT,
    // bool *: false for the request to rebuild; true for the flag that holds every rebuild back
    // while a download is awaited.
    MENU_ENTRIES_CTL_SET_REFRESH,
    MENU_ENTRIES_CTL_UNSET_REFRESH,
    MENU_ENTRIES_CTL_NEEDS_REFRESH,
    MENU_ENTRIES_CTL_SET_START, // size_t *: the first visible row
    MENU_ENTRIES_CTL_START_GET, // size_t *, out
    MENU_ENTRIES_CTL_REFRESH,   // file_list_t *, just rebuilt: indexes it and repairs the selection
    MENU_ENTRIES_CTL_CLEAR,     // file_list_t *
    MENU_ENTRIES_CTL_SHOW_BACK, // whether there is a screen to go back to
};

bool menu_entries_ctl(menu_entries_ctl_state state, void *data = nullptr);

// Has the current screen rebuilt on the next iteration.
void menu_entries_request_refresh();

file_list_t *menu_entries_get_menu_stack_ptr();
file_list_t *menu_entries_get_selection_buf_ptr();

size_t menu_entries_get_stack_size(); // in screens
size_t menu_entries_get_size();       // in rows

// The top screen and its callbacks.
const item_file *menu_entries_get_last_stack();
menu_file_list_cbs_t *menu_entries_get_last_stack_actiondata();

// Null past the end of the list.
menu_file_list_cbs_t *menu_entries_get_actiondata_at_offset(const file_list_t *list, size_t idx);

// The setting behind a row of the current screen, or null.
kesta_setting_t *menu_entries_get_setting(size_t i);

// Appends a row or a screen and binds its callbacks.
void menu_entries_push(file_list_t *list, std::string_view path, std::string_view label,
                       unsigned type, size_t directory_ptr, size_t entry_idx);

// Leaves the top screen, unless it is the only one. The selection from which it was opened is
// stored in `selection`, if given; the cursor itself is the caller's to move.
void menu_entries_pop_stack(size_t *selection);

// Goes back to the screen labelled `needle` or, when that is null, to the one of `final_type`; at
// most to the first screen.
void menu_entries_flush_stack(const char *needle, unsigned final_type);

// Writes the title of the top screen, cut to fit; -1 without a screen.
int menu_entries_get_title(std::span<char> title);
std::string menu_entries_title();

// The core's name and version.
std::string menu_entries_core_name();

// The same after the program's version; nothing when that is switched off.
std::optional<std::string> menu_entries_get_core_title();
