/*
 * Matches a text against a wildcard pattern from left to right, one pattern element per character.
 * After a mismatch it returns to the latest '*' and lets that take one more character.
 */
#include "ruzidaze-common/compat/fnmatch.h"

#include <optional>

namespace {

// The length of the pattern's first element if that accepts the character, else 0.
size_t match_element(std::string_view pattern, char character)
{
    if (pattern.empty())
        return 0;

    switch (pattern.front()) {
    case '?':
        return 1;
    case '\\':
        // The pair "\*" accepts only a literal '*'. A lone backslash at the end accepts nothing.
        return pattern.size() >= 2 && pattern[1] == character ? 2 : 0;
    case '[': {
        const size_t close = pattern.find(']');
        // The character must occur between the brackets: for "[abc]" and 'b' it is found at 2,
        // before the close at 4, so 5 is returned. An unclosed list accepts nothing, and ']'
        // cannot be listed.
        return close != std::string_view::npos && pattern.find(character, 1) < close ? close + 1
                                                                                     : 0;
    }
    default:
        return pattern.front() == character ? 1 : 0;
    }
}

} // namespace

// Only the latest '*' ever has to take more characters, so no pattern needs exponential time.
int vl_fnmatch(std::string_view pattern, std::string_view text)
{
    // Optional, because an empty rest after a final '*' differs from having met no '*'.
    std::optional<std::string_view> pattern_after_star;
    std::string_view text_after_star;

    while (!text.empty()) {
        // Tested before match_element, which would treat '*' as an ordinary character. The star
        // takes nothing at first.
        if (pattern.starts_with('*')) {
            pattern.remove_prefix(1);
            pattern_after_star = pattern;
            text_after_star = text;
        } else if (const size_t length = match_element(pattern, text.front())) {
            pattern.remove_prefix(length);
            text.remove_prefix(1);
        } else if (pattern_after_star) {
            // With "*ab" and "aab", 'b' fails on the second 'a'. The star then takes the first
            // 'a', and "ab" matches the rest.
            text_after_star.remove_prefix(1);
            pattern = *pattern_after_star;
            text = text_after_star;
        } else {
            return VL_FNM_NOMATCH;
        }
    }
    // The text is used up, and only stars can match nothing: "a**" accepts "a", "a?" does not.
    return pattern.find_first_not_of('*') == std::string_view::npos ? VL_FNM_MATCH : VL_FNM_NOMATCH;
}
