/*
 * Helpers for texts whose case rules touch only the letters A to Z. The caseless equality, prefix,
 * suffix and search functions all come down to string_compare_noncase. The trimming and taking
 * functions return views into the caller's memory, which must outlive them, while the case,
 * replace and hex functions build new strings.
 */
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>

namespace {

constexpr char to_lower(char character)
{
    return character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
}

constexpr char to_upper(char character)
{
    return character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
}

} // namespace

int string_compare_noncase(std::string_view a, std::string_view b)
{
    const size_t shared = std::min(a.size(), b.size());
    for (size_t i = 0; i < shared; i++) {
        // Unsigned bytes make 0x80 and above sort after ASCII even where char is signed.
        const int difference = uint8_t(to_lower(a[i])) - uint8_t(to_lower(b[i]));
        if (difference != 0)
            return difference;
    }
    // With the shared part equal, the longer text is the greater: "ab" against "ABC" shares 2 and
    // gives 0 - 1 = -1.
    return (a.size() > shared) - (b.size() > shared);
}

bool string_is_equal_noncase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && string_compare_noncase(a, b) == 0;
}

bool string_is_equal_noncase(const char *a, const char *b)
{
    // The null checks come first because a view must not be built from a null pointer.
    return a && b && string_compare_noncase(a, b) == 0;
}

bool string_starts_with_noncase(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of the text, so a text shorter than the prefix fails on the size
    // comparison.
    return string_is_equal_noncase(text.substr(0, prefix.size()), prefix);
}

bool string_ends_with_noncase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           string_is_equal_noncase(text.substr(text.size() - suffix.size()), suffix);
}

size_t string_find_noncase(std::string_view text, std::string_view needle)
{
    // Adding on the left avoids the wrap that text.size() - needle.size() would have for a longer
    // needle. An empty needle is found at 0.
    for (size_t position = 0; position + needle.size() <= text.size(); position++) {
        if (string_starts_with_noncase(text.substr(position), needle))
            return position;
    }
    return std::string_view::npos;
}

std::string string_to_upper(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), to_upper);
    return result;
}

std::string string_to_lower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), to_lower);
    return result;
}

std::string_view string_trim_left(std::string_view text)
{
    // A text of whitespace alone gives npos, which substr would reject as out of range; the
    // minimum turns it into an empty view.
    return text.substr(std::min(text.find_first_not_of(STRING_WHITESPACE), text.size()));
}

std::string_view string_trim(std::string_view text)
{
    text = string_trim_left(text);
    // For an empty text npos + 1 wraps to 0, so the result stays empty.
    return text.substr(0, text.find_last_not_of(STRING_WHITESPACE) + 1);
}

std::string_view string_take_until(std::string_view &text, char delimiter)
{
    const std::string_view piece = text.substr(0, text.find(delimiter));
    // "a,b" gives the piece "a" and drops 2 characters. Without a delimiter, size + 1 would pass
    // the end, hence the minimum.
    text.remove_prefix(std::min(piece.size() + 1, text.size()));
    return piece;
}

std::string string_replace_substring(std::string_view text, std::string_view pattern,
                                     std::string_view replacement)
{
    std::string result;
    // An empty pattern would match at 0 for ever.
    while (!pattern.empty()) {
        const size_t match = text.find(pattern);
        if (match == std::string_view::npos)
            break;
        result.append(text.substr(0, match)).append(replacement);
        // Going on behind the match keeps a replacement that contains the pattern from being
        // replaced again.
        text.remove_prefix(match + pattern.size());
    }
    return result.append(text);
}

bool string_copy(std::span<char> target, std::string_view text)
{
    if (target.empty())
        return false;
    // One place is kept for the terminator: "hello" into 4 chars becomes "hel" and returns false.
    const size_t length = text.copy(target.data(), target.size() - 1);
    target[length] = '\0';
    return length == text.size();
}

std::string string_from_hex_bytes(std::span<const uint8_t> bytes)
{
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}
