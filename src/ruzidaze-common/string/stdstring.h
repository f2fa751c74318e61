// Small predicates and transforms on texts. "Case" always means ASCII case, whatever the locale.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// A view of a C text that may be null, as texts from a core or the system may be.
constexpr std::string_view string_or_empty(const char *text)
{
    return text ? text : "";
}

// True for null too.
constexpr bool string_is_empty(const char *text)
{
    return !text || *text == '\0';
}

// False when either text is null. Strings and views are compared with ==.
constexpr bool string_is_equal(const char *a, const char *b)
{
    return a && b && std::string_view(a) == b;
}

// Negative, zero or positive, ordering by lower-cased unsigned bytes.
int string_compare_noncase(std::string_view a, std::string_view b);

bool string_is_equal_noncase(std::string_view a, std::string_view b);

// False when either text is null.
bool string_is_equal_noncase(const char *a, const char *b);

bool string_starts_with_noncase(std::string_view text, std::string_view prefix);
bool string_ends_with_noncase(std::string_view text, std::string_view suffix);

// The position of the first occurrence, or npos.
size_t string_find_noncase(std::string_view text, std::string_view needle);

[[nodiscard]] std::string string_to_upper(std::string_view text);
[[nodiscard]] std::string string_to_lower(std::string_view text);

// The characters that isspace() accepts in the C locale.
constexpr std::string_view STRING_WHITESPACE = " \t\n\v\f\r";

[[nodiscard]] std::string_view string_trim_left(std::string_view text);
[[nodiscard]] std::string_view string_trim(std::string_view text);

// Takes what comes before the first delimiter, or everything, off the front of `text`, and drops
// the delimiter.
std::string_view string_take_until(std::string_view &text, char delimiter);

// Replaces every occurrence, left to right. An empty pattern gives a plain copy.
[[nodiscard]] std::string string_replace_substring(std::string_view text, std::string_view pattern,
                                                   std::string_view replacement);

// Copies as much as fits, with a terminator (an empty target stays untouched). True if all fitted.
bool string_copy(std::span<char> target, std::string_view text);

// The number that the whole text spells; nothing when it holds anything else or does not fit.
template <typename Integer>
std::optional<Integer> string_to_integer(std::string_view text, int base = 10)
{
    Integer value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Two hexadecimal digits for each byte, in lower case.
[[nodiscard]] std::string string_from_hex_bytes(std::span<const uint8_t> bytes);

// The same memory seen as bytes or as text.
inline std::span<const uint8_t> string_as_bytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

inline std::string_view bytes_as_string(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}
