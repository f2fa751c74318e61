// A list of texts, each with an attribute that the list itself never interprets. It is a plain
// vector: create, index, change and walk it as one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

union string_list_elem_attr {
    int i; // directory and archive listings keep a kesta_file_type here
    bool b;
    void *p; // not owned
};

struct string_list_elem {
    std::string data;
    string_list_elem_attr attr = {};
};

using string_list = std::vector<string_list_elem>;

void string_list_append(string_list &list, std::string_view text, string_list_elem_attr attr = {});

// The non-empty pieces between any of the delimiter characters.
[[nodiscard]] string_list string_split(std::string_view text, std::string_view delimiters);

// Appends the elements to `text`, with the delimiter between each two.
void string_list_join_concat(std::string &text, const string_list &list,
                             std::string_view delimiter);

// The position, counted from 1, of the first element equal to the text ignoring case; 0 if none is.
size_t string_list_find_elem(const string_list &list, std::string_view text);

// Whether an element equals the text, with or without the prefix, ignoring case. With the prefix
// "." this finds an extension in a list however the list spells it.
bool string_list_find_elem_prefix(const string_list &list, std::string_view prefix,
                                  std::string_view text);
