#include "ruzidaze-common/file/dir_list.h"

#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vdir.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>

namespace {

kesta_file_type classify_file(std::string_view name, const string_list &filter)
{
    if (string_list_find_elem_prefix(filter, ".", path_get_extension(name)))
        return KESTA_PLAIN_FILE;
    return path_is_compressed_file(name) ? KESTA_COMPRESSED_ARCHIVE : KESTA_FILETYPE_UNSET;
}

size_t shared_prefix_length(const string_list &list)
{
    std::string_view prefix = list.empty() ? std::string_view() : list.front().data;
    for (const string_list_elem &item : list)
        prefix = {prefix.begin(), std::ranges::mismatch(prefix, item.data).in1};
    return prefix.size();
}

} // namespace

std::optional<string_list> dir_list_new(std::string_view dir, const char *extensions,
                                        bool include_dirs, bool include_archives)
{
    VDIR entries = zelto_opendir(dir);
    if (zelto_dirent_error(entries))
        return std::nullopt;

    const string_list filter = string_split(string_or_empty(extensions), "|");
    const auto is_wanted = [&](kesta_file_type type) {
        if (type == KESTA_DIRECTORY)
            return include_dirs;
        return !extensions || type == KESTA_PLAIN_FILE ||
               (type == KESTA_COMPRESSED_ARCHIVE && include_archives);
    };

    string_list list;
    while (zelto_readdir(entries)) {
        const std::string_view name = zelto_dirent_get_name(entries);
        const std::string path = fill_pathname_join(dir, name);
        if (name == "." || name == ".." || path.empty())
            continue;

        const kesta_file_type type =
            zelto_dirent_is_dir(entries, path) ? KESTA_DIRECTORY : classify_file(name, filter);
        if (is_wanted(type))
            string_list_append(list, path, {.i = type});
    }
    return list;
}

void dir_list_sort(string_list &list, bool dirs_first)
{
    // The paths all begin with their directory, which is not worth comparing over and over.
    const size_t skipped = shared_prefix_length(list);
    const auto rest = [&](const string_list_elem &item) {
        return std::string_view(item.data).substr(skipped);
    };
    std::sort(list.begin(), list.end(), [&](const string_list_elem &a, const string_list_elem &b) {
        if (dirs_first && a.attr.i != b.attr.i)
            return a.attr.i > b.attr.i;
        return string_compare_noncase(rest(a), rest(b)) < 0;
    });
}
