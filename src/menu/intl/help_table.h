// What the help tables of all languages have in common.
//
// A driver setting has a general row and one for each driver that is described. All analog axes
// share the row of "l_x_plus", and both state-slot binds that of "state_slot_increase". In the
// four screens that point the way through the menu, each "%s" stands for a menu text.
#pragma once

#include "intl/text_table.h"
#include "menu/intl/help_keys.h"

#include <span>

constexpr uint32_t help_for(std::string_view name)
{
    return djb2_calculate(name);
}

constexpr uint32_t help_for(std::string_view setting, std::string_view driver)
{
    return djb2_calculate(setting) ^ djb2_calculate(driver);
}

// Writes the table's help for a key and returns 0, or leaves the buffer alone and returns -1.
// An empty row counts as held and writes nothing.
int help_table_write(text_finder table, uint32_t key, std::span<char> buffer);
