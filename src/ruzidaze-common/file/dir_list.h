// The entries of one directory as a list of full paths, each with its kind in `attr.i`.
#pragma once

#include "ruzidaze-common/string/string_list.h"

#include <optional>
#include <string_view>

// Sorting with directories first goes by these values, from high to low.
enum kesta_file_type {
    KESTA_FILETYPE_UNSET,             // a file, listed without a filter
    KESTA_PLAIN_FILE,                 // a file that the filter names, even if it is an archive
    KESTA_COMPRESSED_FILE_IN_ARCHIVE, // a member of an archive
    KESTA_COMPRESSED_ARCHIVE,
    KESTA_DIRECTORY,
    KESTA_FILE_UNSUPPORTED,
};

// Lists in the system's order; nothing when the directory cannot be opened. `extensions` is a
// filter such as "gba|bin", or null to list every file. `include_archives` lets zip and 7z files
// through a filter that does not name them.
[[nodiscard]] std::optional<string_list> dir_list_new(std::string_view dir, const char *extensions,
                                                      bool include_dirs, bool include_archives);

// Sorts by path ignoring case; with `dirs_first`, by kind before that.
void dir_list_sort(string_list &list, bool dirs_first);
