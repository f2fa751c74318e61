// Look-ups in a driver family's table, the same for every front.
//
// A table is an array of pointers to records that have an `ident` text, with no null at its end:
//
//     const audio_driver_t *const audio_drivers[] = {&audio_alsa, &audio_oss, &audio_null};
#pragma once

#include "runtime/log.h"
#include "ruzidaze-common/string/stdstring.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

/// The entry at `index`, or null past the end: the body of a family's `_find_handle`.
template <typename Table> auto driver_table_handle(const Table &table, size_t index)
{
    return index < std::size(table) ? table[index] : nullptr;
}

/// The ident at `index`, or null past the end: the body of a family's `_find_ident`.
template <typename Table> const char *driver_table_ident(const Table &table, size_t index)
{
    return index < std::size(table) ? table[index]->ident : nullptr;
}

/// The entry named `ident`, ignoring case, or null.
template <typename Table> auto driver_table_find(const Table &table, std::string_view ident)
{
    size_t index = 0;
    while (index < std::size(table) && !string_is_equal_noncase(table[index]->ident, ident))
        index++;
    return driver_table_handle(table, index);
}

/// Tells the user, at any verbosity, that no driver of the family has the name, which one is
/// taken instead, and which there are. `family` is the word to use, such as "audio".
template <typename Table>
void driver_table_report_unknown(const Table &table, const char *family, std::string_view ident,
                                 const char *taken)
{
    std::string names;
    for (const auto driver : table)
        names.append(names.empty() ? "" : ", ").append(driver->ident);
    kesta_notice(
        "There is no %s driver named \"%.*s\": %s is used instead. The %s drivers are %s.\n",
        family, static_cast<int>(ident.size()), ident.data(), taken, family, names.c_str());
}

/// The entry named `ident`; when there is none, says so and gives the first entry.
template <typename Table>
auto driver_table_choose(const Table &table, const char *family, const std::string &ident)
{
    if (const auto driver = driver_table_find(table, ident))
        return driver;
    driver_table_report_unknown(table, family, ident, table[0]->ident);
    return table[0];
}
