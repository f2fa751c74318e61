// Shell-style wildcards: '*', '?', '[abc]' and a backslash that escapes the next character. Lists
// have no ranges and no negation, and case matters.
#pragma once

#include <string_view>

constexpr int VL_FNM_MATCH = 0;
constexpr int VL_FNM_NOMATCH = 1;

// VL_FNM_MATCH when the whole text matches the pattern.
int vl_fnmatch(std::string_view pattern, std::string_view text);
