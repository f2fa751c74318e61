/*
 * Answers questions about the setting behind a row and writes its value, looking the setting up
 * again by index on each call. Most functions go through setting_of(), which stands in an empty
 * record for a missing setting, so they need no null test of their own. The ones that set a value
 * from text or open the browser take the pointer itself, because they need the real record.
 */
#include "menu/menu_entry_setting.h"

#include "menu/menu_entries.h"
#include "menu/menu_setting.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::pair<setting_type, menu_entry_type> ENTRY_TYPES[] = {
    {ST_BOOL, MENU_ENTRY_BOOL},     {ST_INT, MENU_ENTRY_INT},
    {ST_UINT, MENU_ENTRY_UINT},     {ST_FLOAT, MENU_ENTRY_FLOAT},
    {ST_PATH, MENU_ENTRY_PATH},     {ST_DIR, MENU_ENTRY_DIR},
    {ST_STRING, MENU_ENTRY_STRING}, {ST_STRING_OPTIONS, MENU_ENTRY_ENUM},
    {ST_HEX, MENU_ENTRY_HEX},       {ST_BIND, MENU_ENTRY_BIND},
};

// A row without a setting reads as one that holds nothing.
const kesta_setting_t &setting_of(size_t i)
{
    // Shared by all rows without a setting and const, so no caller can alter what the others read.
    static const kesta_setting_t none;
    const kesta_setting_t *setting = menu_entries_get_setting(i);
    return setting ? *setting : none;
}

// The field's type is deduced from the member pointer, and the value is converted to it. The
// record is const but the bind it leads to is not; a row that yields no bind is left alone.
template <typename Field> void set_in_bind(size_t i, Field zelto_keybind::*field, int32_t value)
{
    if (auto *bind = setting_get_ptr<zelto_keybind>(setting_of(i)))
        bind->*field = static_cast<Field>(value);
}

} // namespace

menu_entry_type menu_entry_get_type(size_t i)
{
    const kesta_setting_t &setting = setting_of(i);
    // Tested before the table, so a row that takes a path is reported as one whatever its setting
    // type is.
    if (menu_setting_is_of_path_type(&setting))
        return MENU_ENTRY_PATH;
    for (const auto &[type, entry_type] : ENTRY_TYPES) {
        if (type == setting.type)
            return entry_type;
    }
    // Reached by a type that the table does not list, and by the empty record.
    return MENU_ENTRY_ACTION;
}

void menu_entry_set_value(size_t i, std::string_view text)
{
    menu_setting_set_with_string_representation(menu_entries_get_setting(i), text);
}

bool menu_entry_get_bool_value(size_t i)
{
    const bool *value = setting_get_ptr<bool>(setting_of(i));
    return value && *value;
}

string_list menu_entry_enum_values(size_t i)
{
    // For example "low|mid|high" gives three texts. The same field holds the extensions of a row
    // that takes a path.
    return string_split(setting_of(i).values, "|");
}

unsigned menu_entry_bind_index(size_t i)
{
    // Settings count users from 1, and 0 means none: 3 gives 2, while 0 and 1 both give 0. Without
    // the max, 0 would wrap round to the largest unsigned value.
    return std::max(setting_of(i).index, 1u) - 1;
}

void menu_entry_bind_key_set(size_t i, int32_t key)
{
    set_in_bind(i, &zelto_keybind::key, key);
}

void menu_entry_bind_joykey_set(size_t i, int32_t joykey)
{
    set_in_bind(i, &zelto_keybind::joykey, joykey);
}

void menu_entry_bind_joyaxis_set(size_t i, int32_t joyaxis)
{
    set_in_bind(i, &zelto_keybind::joyaxis, joyaxis);
}

bool menu_entry_pathdir_selected(size_t i)
{
    kesta_setting_t *setting = menu_entries_get_setting(i);
    // The type test stands first, so that a row of another kind is not acted on.
    return menu_setting_is_of_path_type(setting) && menu_setting_action_right(setting);
}

bool menu_entry_pathdir_allow_empty(size_t i)
{
    return setting_of(i).flags & SD_FLAG_ALLOW_EMPTY;
}

bool menu_entry_pathdir_for_directory(size_t i)
{
    return setting_of(i).flags & SD_FLAG_PATH_DIR;
}

std::string menu_entry_pathdir_extensions(size_t i)
{
    return setting_of(i).values;
}

bool menu_entry_num_has_range(size_t i)
{
    return setting_of(i).flags & SD_FLAG_HAS_RANGE;
}

float menu_entry_num_min(size_t i)
{
    // Given whether or not the range flag is set; menu_entry_num_has_range() tells whether it
    // counts. A float is exact for whole numbers up to 16777216, so a larger limit may come out
    // rounded.
    return static_cast<float>(setting_of(i).min);
}

float menu_entry_num_max(size_t i)
{
    return static_cast<float>(setting_of(i).max);
}
