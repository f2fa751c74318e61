// Content files, plain or inside a zip or 7z archive ("pack.zip#game.gba"): reading them, and
// extracting them for a core that opens its content itself.
#pragma once

#include "ruzidaze-common/string/string_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The files of a zip or 7z archive that have one of the extensions ("gba|bin"), or all for null.
// Nothing for any other kind of file.
std::optional<string_list> compressed_file_list_new(const std::string &path,
                                                    const char *extensions);

bool content_file_read(const std::string &path, std::vector<uint8_t> &contents);

// Extraction never replaces a file. One that already has the member's name and bytes is used as it
// is; any other makes the member take a numbered name, such as "game.1.gba".
struct extracted_file {
    std::string path;
    bool created = false; // by this call, so that it is the caller's to remove
};

// Extracts the member that `path` names.
std::optional<extracted_file> content_file_extract(const std::string &path,
                                                   const std::string &directory);

// Extracts a zip archive's first member that has one of the extensions.
std::optional<extracted_file> content_file_extract_first(const std::string &zip,
                                                         std::string_view extensions,
                                                         const std::string &directory);
