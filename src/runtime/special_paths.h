// The two markers that keep stored paths valid when a card moves to another machine: a leading "~"
// for the home directory and a leading ":/" for the program's own directory.
#pragma once

#include <string>
#include <string_view>

/// The path with its leading marker replaced; empty when the result is too long for a path. "~"
/// stays when HOME is not set.
std::string fill_pathname_expand_special(std::string_view path);

/// The path with the program's directory, or else the home directory, replaced by its marker.
/// The result expands to the same path.
std::string fill_pathname_abbreviate_special(std::string_view path);

/// The running program's own path; empty when the system does not tell.
std::string fill_pathname_application_path();
