// The setting behind a row of the current screen, for a front end that edits values directly
// instead of stepping them. On a row without a setting these do nothing and give false, 0 or
// nothing. A row's texts come from menu_entry_get().
#pragma once

#include "ruzidaze-common/string/string_list.h"

#include <cstdint>
#include <string>
#include <string_view>

enum menu_entry_type {
    MENU_ENTRY_ACTION, // also a group, and a row without a setting
    MENU_ENTRY_BOOL,
    MENU_ENTRY_INT,
    MENU_ENTRY_UINT,
    MENU_ENTRY_FLOAT,
    MENU_ENTRY_PATH,
    MENU_ENTRY_DIR,
    MENU_ENTRY_STRING,
    MENU_ENTRY_HEX,
    MENU_ENTRY_BIND,
    MENU_ENTRY_ENUM,
};

menu_entry_type menu_entry_get_type(size_t i);

// Sets a value of any type, an enumeration's too, from its text.
void menu_entry_set_value(size_t i, std::string_view text);

bool menu_entry_get_bool_value(size_t i);
string_list menu_entry_enum_values(size_t i);

// The user of a bind, counted from 0.
unsigned menu_entry_bind_index(size_t i);
void menu_entry_bind_key_set(size_t i, int32_t key);
void menu_entry_bind_joykey_set(size_t i, int32_t joykey);
void menu_entry_bind_joyaxis_set(size_t i, int32_t joyaxis);

// Opens the file browser of an action that takes a path; false for any other row.
bool menu_entry_pathdir_selected(size_t i);
bool menu_entry_pathdir_allow_empty(size_t i);
bool menu_entry_pathdir_for_directory(size_t i);
std::string menu_entry_pathdir_extensions(size_t i); // joined by "|"

bool menu_entry_num_has_range(size_t i);
float menu_entry_num_min(size_t i);
float menu_entry_num_max(size_t i);
