// The callbacks of a row or a screen: one for each thing that can be done to it, bound once when it
// is pushed. The binders are in cbs/.
//
// A callback returns 0, or anything else to close the menu. It may rebuild the list that it is
// called from, or the whole menu, so no pointer into a list is kept across a call.
#pragma once

#include "ruzidaze-common/file/file_list.h"

#include <span>
#include <string_view>

struct kesta_setting_t;
struct menu_displaylist_info_t;
struct menu_entry_t;

// The row that is acted on. Its texts outlive whatever the callback does to the list.
struct menu_row {
    std::string_view path = {};
    std::string_view label = {};
    unsigned type = 0;
    size_t idx = 0;       // in the selection list
    size_t entry_idx = 0; // the builder's own number, such as the place in a playlist
};

using menu_row_action_t = int (*)(const menu_row &row);
using menu_rebuild_t = int (*)(file_list_t *list, file_list_t *menu_list);

// Any callback may be null.
struct menu_file_list_cbs_t {
    kesta_setting_t *setting = nullptr; // the one that is named like the row's label

    menu_row_action_t action_ok = nullptr;
    menu_row_action_t action_cancel = nullptr;
    menu_row_action_t action_select = nullptr;
    menu_row_action_t action_scan = nullptr;
    menu_row_action_t action_start = nullptr;
    menu_row_action_t action_info = nullptr;
    menu_row_action_t action_left = nullptr;
    menu_row_action_t action_right = nullptr;
    menu_row_action_t action_up = nullptr;
    menu_row_action_t action_down = nullptr;

    // `entry` arrives as the row stands in `list`. Sets its value and spacing, and may replace its
    // path by the text to show.
    void (*action_get_value)(const file_list_t &list, menu_entry_t &entry) = nullptr;

    menu_rebuild_t action_refresh = nullptr;             // rebuilds the current screen
    menu_rebuild_t action_content_list_switch = nullptr; // the same, after a change of tab

    // For an entry of the screen stack: builds its rows, and writes its title, cut to fit.
    int (*action_deferred_push)(menu_displaylist_info_t &info) = nullptr;
    int (*action_get_title)(std::string_view path, std::string_view label, unsigned type,
                            std::span<char> title) = nullptr;
};

// What the binders decide by.
struct menu_ctx_bind_t {
    menu_file_list_cbs_t &cbs; // its setting is found already
    std::string_view path;
    std::string_view label;
    unsigned type;
    size_t idx;
    std::string_view elem0;      // the label up to its first "|"
    std::string_view elem1;      // what follows that
    std::string_view menu_label; // the label of the top screen
};

// Binds every callback of the entry `idx` of `list`, and lets the renderer have the last word.
void menu_cbs_init(const file_list_t &list, size_t idx, menu_file_list_cbs_t &cbs);

void menu_cbs_init_bind_ok(const menu_ctx_bind_t &row);
void menu_cbs_init_bind_start(const menu_ctx_bind_t &row);
void menu_cbs_init_bind_left(const menu_ctx_bind_t &row);
void menu_cbs_init_bind_right(const menu_ctx_bind_t &row);
void menu_cbs_init_bind_deferred_push(const menu_ctx_bind_t &row);
void menu_cbs_init_bind_get_string_representation(const menu_ctx_bind_t &row);
void menu_cbs_init_bind_title(const menu_ctx_bind_t &row);

// Callbacks that several kinds of action share.

// Queue a database scan of the row's file or directory, or, for a row without a path, of the
// directory being browsed.
int action_scan_file(const menu_row &row);
int action_scan_directory(const menu_row &row);

int action_refresh_default(file_list_t *list, file_list_t *menu_list);
int deferred_push_content_list(file_list_t *list, file_list_t *menu_list);
