// One row of the current screen, seen from outside the lists, and what can be done to it. Reading
// and writing the setting behind a row is in menu_entry_setting.h.
#pragma once

#include "menu/menu_action.h"
#include "ruzidaze-common/file/file_list.h"

#include <string>

struct menu_entry_t {
    std::string path = {}; // as it is stored, or as it is shown
    std::string label = {};
    std::string value = {}; // shown beside it
    size_t entry_idx = 0;
    size_t idx = 0;
    unsigned type = 0;
    unsigned spacing = 0; // the width asked for the value's column; 0 leaves it to the renderer
};

// Row `i` of `list`, or else of the selection list; empty when there is no such row. With
// `use_representation` it holds the texts to show.
menu_entry_t menu_entry_get(size_t i, bool use_representation = true,
                            const file_list_t *list = nullptr);

// Performs an action on row `i`, which `entry` was read from, and then rebuilds the screen if that
// has been asked for. Gives the result of the row's callback, or 0. Going back, searching and the
// rebuild need no row.
int menu_entry_action(const menu_entry_t &entry, size_t i, menu_action action);

// Moves to a row and acts on it as a tap does.
int menu_entry_select(size_t i);

// Puts a row's value back to its default.
void menu_entry_reset(size_t i);

// Leaves the top screen and returns to the row that opened it. Gives 0.
int menu_entry_go_back();

bool menu_entry_is_currently_selected(size_t i);

// Gives the directory being browsed to the setting that opened the browser, and leaves the browser.
// -1 when that is no directory setting.
int menu_entry_pathdir_set_value();
