/*
 * Keeps menu entries in a vector that is used both as an indexed list and as a stack. Entries are
 * pushed with their texts and numbers, while the alt text and the attached records are set
 * afterwards by index. Sorting and searching share one rule for an entry's text, the alt before
 * the path. Popping, clearing and sorting change what an index refers to, so indexes must be
 * looked up again after them.
 */
#include "ruzidaze-common/file/file_list.h"

#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>

namespace {

const std::string &alt_or_path(const item_file &item)
{
    return item.alt.empty() ? item.path : item.alt;
}

} // namespace

void file_list_push(file_list_t &list, std::string_view path, std::string_view label, unsigned type,
                    size_t directory_ptr, size_t entry_idx)
{
    // The entry is complete before the vector is touched: push_back may reallocate and free the
    // very strings that `path` and `label` view.
    item_file item;
    item.path = path;
    item.label = label;
    item.type = type;
    item.directory_ptr = directory_ptr;
    item.entry_idx = entry_idx;
    list.list.push_back(std::move(item));
}

// On an empty list `*directory_ptr` keeps its old value.
void file_list_pop(file_list_t &list, size_t *directory_ptr)
{
    if (list.list.empty())
        return;
    if (directory_ptr)
        *directory_ptr = list.list.back().directory_ptr;
    list.list.pop_back();
}

void file_list_clear(file_list_t &list)
{
    list.list.clear();
}

void file_list_copy(const file_list_t &source, file_list_t &target)
{
    target = source;
}

size_t file_list_get_size(const file_list_t &list)
{
    return list.list.size();
}

const item_file &file_list_get_at_offset(const file_list_t &list, size_t index)
{
    return list.list[index];
}

const item_file *file_list_get_last(const file_list_t &list)
{
    return list.list.empty() ? nullptr : &list.list.back();
}

void file_list_set_label_at_offset(file_list_t &list, size_t index, std::string_view label)
{
    list.list[index].label = label;
}

const std::string &file_list_get_label_at_offset(const file_list_t &list, size_t index)
{
    const item_file &item = list.list[index];
    return item.label.empty() ? item.path : item.label;
}

void file_list_set_alt_at_offset(file_list_t &list, size_t index, std::string_view alt)
{
    list.list[index].alt = alt;
}

const std::string &file_list_get_alt_at_offset(const file_list_t &list, size_t index)
{
    return alt_or_path(list.list[index]);
}

void file_list_set_userdata(file_list_t &list, size_t index, std::shared_ptr<void> record)
{
    if (record)
        list.list[index].userdata = std::move(record);
}

void file_list_set_actiondata(file_list_t &list, size_t index, std::shared_ptr<void> record)
{
    if (record)
        list.list[index].actiondata = std::move(record);
}

void file_list_free_userdata(file_list_t &list, size_t index)
{
    list.list[index].userdata.reset();
}

void file_list_free_actiondata(file_list_t &list, size_t index)
{
    list.list[index].actiondata.reset();
}

// The pointer does not own the record. It dangles once the last entry that shares the record is
// gone or has been given another.
void *file_list_get_userdata_at_offset(const file_list_t &list, size_t index)
{
    return list.list[index].userdata.get();
}

void *file_list_get_actiondata_at_offset(const file_list_t &list, size_t index)
{
    return list.list[index].actiondata.get();
}

void *file_list_get_last_actiondata(const file_list_t &list)
{
    return list.list.empty() ? nullptr : list.list.back().actiondata.get();
}

void file_list_sort_on_alt(file_list_t &list)
{
    // Stable, so entries whose texts differ only in case keep their order. An entry with path "/z"
    // and alt "Alpha" sorts as "Alpha".
    std::stable_sort(list.list.begin(), list.list.end(),
                     [](const item_file &a, const item_file &b) {
                         return string_compare_noncase(alt_or_path(a), alt_or_path(b)) < 0;
                     });
}

// Ascending, and entries of one type keep their order, so sorting on alt first and then on type
// gives groups that are each sorted by text.
void file_list_sort_on_type(file_list_t &list)
{
    std::stable_sort(list.list.begin(), list.list.end(),
                     [](const item_file &a, const item_file &b) { return a.type < b.type; });
}

// One pass is enough: a match at the start returns at once, while the first match further in is
// only remembered. For "mar" in "Super Mario", "Mario Kart", index 0 matches at 6 and is kept,
// then index 1 matches at 0 and is returned.
std::optional<size_t> file_list_search(const file_list_t &list, std::string_view needle)
{
    std::optional<size_t> first_containing;
    for (size_t index = 0; index < list.list.size(); index++) {
        const item_file &item = list.list[index];
        const std::string &text = alt_or_path(item).empty() ? item.label : alt_or_path(item);
        // An entry without any text is never a result, whatever the needle.
        if (text.empty())
            continue;

        const size_t position = string_find_noncase(text, needle);
        if (position == 0)
            return index;
        if (position != std::string_view::npos && !first_containing)
            first_containing = index;
    }
    return first_containing;
}
