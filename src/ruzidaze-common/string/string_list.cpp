/*
 * Builds, splits, joins and searches lists of texts. The elements own copies of their text, so a
 * list does not depend on the text it was split from.
 */
#include "ruzidaze-common/string/string_list.h"

#include "ruzidaze-common/string/stdstring.h"

void string_list_append(string_list &list, std::string_view text, string_list_elem_attr attr)
{
    list.push_back({std::string(text), attr});
}

string_list string_split(std::string_view text, std::string_view delimiters)
{
    string_list pieces;
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::string_view::npos) {
        const size_t end = text.find_first_of(delimiters, start);
        // For the last piece end is npos; the count is then too large, which substr cuts to the
        // rest, and the next search from npos ends the loop. ",a,,b" gives "a" and "b".
        string_list_append(pieces, text.substr(start, end - start));
        start = text.find_first_not_of(delimiters, end);
    }
    return pieces;
}

void string_list_join_concat(std::string &text, const string_list &list, std::string_view delimiter)
{
    for (size_t i = 0; i < list.size(); i++) {
        if (i > 0)
            text += delimiter;
        text += list[i].data;
    }
}

size_t string_list_find_elem(const string_list &list, std::string_view text)
{
    for (size_t i = 0; i < list.size(); i++) {
        if (string_is_equal_noncase(list[i].data, text))
            return i + 1;
    }
    return 0;
}

bool string_list_find_elem_prefix(const string_list &list, std::string_view prefix,
                                  std::string_view text)
{
    // The prefix is only ever added to the text: with ".", "zip" finds "zip" or ".zip", but ".zip"
    // does not find "zip".
    return string_list_find_elem(list, text) != 0 ||
           string_list_find_elem(list, std::string(prefix).append(text)) != 0;
}
