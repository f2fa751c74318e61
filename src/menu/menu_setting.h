// The settings model: one record for every value that the menu can change and for every fixed row
// of the main menu. A record points straight at the field that it edits. All records stand in one
// flat list, in which markers open and close the groups; settings/ holds the catalogue that fills
// it and the handlers. Main thread only.
#pragma once

#include "input/input_binds.h"
#include "menu/intl/menu_keys.h"
#include "menu/menu_file_type.h"
#include "menu/menu_input.h"
#include "runtime/command_event.h"

#include <span>
#include <string>
#include <string_view>
#include <variant>

enum setting_type {
    ST_NONE, // ends the list
    ST_ACTION,
    ST_BOOL,
    ST_INT,
    ST_UINT,
    ST_FLOAT,
    ST_PATH,
    ST_DIR,
    ST_STRING,
    ST_STRING_OPTIONS,
    ST_HEX,
    ST_BIND,
    ST_GROUP,
    ST_SUB_GROUP,
    ST_END_GROUP,
    ST_END_SUB_GROUP,
};

enum setting_flags : unsigned {
    SD_FLAG_PATH_DIR = 1 << 0,
    SD_FLAG_PATH_FILE = 1 << 1,
    SD_FLAG_ALLOW_EMPTY = 1 << 2,
    SD_FLAG_HAS_RANGE = 1 << 3,
    SD_FLAG_ALLOW_INPUT = 1 << 4, // OK opens the line entry
    SD_FLAG_IS_DRIVER = 1 << 5,
    SD_FLAG_EXIT = 1 << 6,           // a switch that runs its command, springs back and gives -1
    SD_FLAG_CMD_APPLY_AUTO = 1 << 7, // the command follows every change, however it was made
    SD_FLAG_BROWSER_ACTION = 1 << 8,
    SD_FLAG_ADVANCED = 1 << 9,
    SD_FLAG_SECRET = 1 << 10, // shown, and typed, as asterisks
};

// For the `flags` of a screen-building request.
enum setting_list_flags : unsigned {
    SL_FLAG_ALLOW_EMPTY_LIST = 1u << 31,
};

struct kesta_setting_t;

using change_handler_t = void (*)(kesta_setting_t &setting);
// 0 when it acted, else -1.
using action_handler_t = int (*)(kesta_setting_t &setting);
using get_string_representation_t = std::string (*)(const kesta_setting_t &setting);

using setting_target = std::variant<std::monostate, bool *, int *, unsigned *, float *,
                                    std::string *, zelto_keybind *>;

struct kesta_setting_t {
    setting_type type = ST_NONE;

    // The label of the setting's row, and what it is found by. Names are the same in every
    // language: a group is named by its US English text.
    std::string name = {};
    std::string short_description = {}; // what the player reads
    std::string group = {};
    std::string subgroup = {};
    std::string_view parent_group = {}; // "Main Menu" or "Settings"

    setting_target value = {};
    std::variant<std::monostate, bool, int, unsigned, float, std::string> default_value = {};
    size_t size = 0;         // a text is kept shorter than this
    std::string values = {}; // a driver's choices or a path's extensions, joined by "|"
    unsigned flags = 0;

    // The range of a number.
    double min = 0;
    double max = 0;
    float step = 0;
    bool enforce_minrange = false;
    bool enforce_maxrange = false;

    const char *rounding_fraction = nullptr;      // the format of a float
    menu_text_key empty_path = MENU_TEXT_DEFAULT; // what an empty directory shows
    setting_type browser_selection_type = ST_NONE;

    unsigned index = 0;        // the user, counted from 1; 0 for a hotkey
    unsigned index_offset = 0; // the user, counted from 0
    unsigned bind_type = 0;    // MENU_SETTINGS_BIND_BEGIN plus the bind's id

    struct {
        event_command idx = EVENT_CMD_NONE; // follows a change
        bool triggered = false;
    } cmd_trigger = {};

    // Any of these may be null.
    change_handler_t change_handler = nullptr;
    change_handler_t read_handler = nullptr; // runs when the setting is looked up
    action_handler_t action_start = nullptr;
    action_handler_t action_left = nullptr;
    action_handler_t action_right = nullptr;
    action_handler_t action_ok = nullptr;
    action_handler_t action_select = nullptr;
    get_string_representation_t get_string_representation = nullptr;
};

// The setting's field; null when it has none of this type.
template <typename T> T *setting_get_ptr(const kesta_setting_t &setting)
{
    T *const *field = std::get_if<T *>(&setting.value);
    return field ? *field : nullptr;
}

// The list

// Builds the list anew. Which records it holds depends on the settings, the drivers and the core
// as they are now; its shape then stays, and its records stay where they are, until it is freed.
void menu_setting_new();
void menu_setting_free();

// Puts every description into the language that is chosen now.
void menu_setting_translate();

// All records in order, the closing ST_NONE one included; empty while there is no list.
std::span<kesta_setting_t> menu_settings_list();

// The setting or group of that name, with its value brought up to date; null when there is none.
kesta_setting_t *menu_setting_find(std::string_view label);

// The name of the group with this title, and of the group of a user's binds (counted from 0).
const char *menu_setting_group_name(menu_text_key title);
std::string menu_setting_user_binds_group_name(unsigned user);

// Changing a setting

// Runs the setting's handler for the action and then the change step. OK on a path opens the file
// browser, as a screen of type `type`. -1 without a setting or a handler, and when that failed.
int menu_action_handle_setting(kesta_setting_t *setting, unsigned type, menu_action action);

// The same for the setting of the selected row. The result is always 0: the menu stays open.
int menu_setting_set(unsigned type, menu_action action);

// The change step alone, which puts a new value to use. -1 without a setting or with SD_FLAG_EXIT.
int menu_setting_generic(kesta_setting_t *setting);

// Stores a value given as text, within the setting's range, and runs its change handler. Text that
// spells no value changes nothing. A colour is hexadecimal, with or without "#". -1 without a
// setting.
int menu_setting_set_with_string_representation(kesta_setting_t *setting, std::string_view value);

// Runs the Right handler alone; false when there is none.
bool menu_setting_action_right(kesta_setting_t *setting);

// Describing a setting. Each takes null for a row without one.

std::string setting_get_string_representation(const kesta_setting_t *setting);

// The type of the setting's row.
menu_file_type menu_setting_set_flags(const kesta_setting_t *setting);

// Whether it is an action that takes a path from the file browser.
bool menu_setting_is_of_path_type(const kesta_setting_t *setting);

inline setting_type menu_setting_get_type(const kesta_setting_t *setting)
{
    return setting ? setting->type : ST_NONE;
}

inline setting_type menu_setting_get_browser_selection_type(const kesta_setting_t *setting)
{
    return setting ? setting->browser_selection_type : ST_NONE;
}

inline unsigned menu_setting_get_flags(const kesta_setting_t *setting)
{
    return setting ? setting->flags : 0;
}
