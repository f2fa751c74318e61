// The list behind every menu screen and behind the menu's navigation stack. This is the container
// only: what the types and the attached records mean is the menu's business.
//
// An empty text stands for an absent one. Indexes are not checked. The attached records are shared
// between an entry and its copies, and go away with the last of them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct item_file {
    std::string path;
    std::string label;
    std::string alt; // stands in for the path in sorting and searching
    unsigned type = 0;
    size_t directory_ptr = 0; // on the stack: the selection to restore when this screen is left
    size_t entry_idx = 0;
    std::shared_ptr<void> userdata;   // the renderer's record
    std::shared_ptr<void> actiondata; // the entry's callbacks
};

struct file_list_t {
    std::vector<item_file> list;
};

// The texts may be views of the list's own entries.
void file_list_push(file_list_t &list, std::string_view path, std::string_view label, unsigned type,
                    size_t directory_ptr, size_t entry_idx);

// Removes the last entry, if any, and stores its `directory_ptr` where a place is given.
void file_list_pop(file_list_t &list, size_t *directory_ptr);

void file_list_clear(file_list_t &list);
void file_list_copy(const file_list_t &source, file_list_t &target);
size_t file_list_get_size(const file_list_t &list);

const item_file &file_list_get_at_offset(const file_list_t &list, size_t index);

// Null for an empty list.
const item_file *file_list_get_last(const file_list_t &list);

// The getters give the path where the entry has no such text.
void file_list_set_label_at_offset(file_list_t &list, size_t index, std::string_view label);
const std::string &file_list_get_label_at_offset(const file_list_t &list, size_t index);
void file_list_set_alt_at_offset(file_list_t &list, size_t index, std::string_view alt);
const std::string &file_list_get_alt_at_offset(const file_list_t &list, size_t index);

// Setting null changes nothing; the "free" functions detach a record.
void file_list_set_userdata(file_list_t &list, size_t index, std::shared_ptr<void> record);
void file_list_set_actiondata(file_list_t &list, size_t index, std::shared_ptr<void> record);
void file_list_free_userdata(file_list_t &list, size_t index);
void file_list_free_actiondata(file_list_t &list, size_t index);
void *file_list_get_userdata_at_offset(const file_list_t &list, size_t index);
void *file_list_get_actiondata_at_offset(const file_list_t &list, size_t index);

// Null for an empty list.
void *file_list_get_last_actiondata(const file_list_t &list);

void file_list_sort_on_alt(file_list_t &list);
void file_list_sort_on_type(file_list_t &list);

// The first entry whose text (alt, else path, else label) begins with the needle, ignoring case;
// failing that, the first that contains it.
std::optional<size_t> file_list_search(const file_list_t &list, std::string_view needle);
