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

/// The entry named `ident`; when there is none, logs the choices and gives the first entry.
/// `family` is the word that the log uses, such as "audio".
template <typename Table>
auto driver_table_choose(const Table &table, const char *family, const std::string &ident)
{
    if (const auto driver = driver_table_find(table, ident))
        return driver;

    KESTA_ERR("Couldn't find any %s driver named \"%s\"\n", family, ident.c_str());
    KESTA_LOG_OUTPUT("Available %s drivers are:\n", family);
    for (const auto driver : table)
        KESTA_LOG_OUTPUT("\t%s\n", driver->ident);
    KESTA_WARN("Going to default to first %s driver...\n", family);
    return table[0];
}
