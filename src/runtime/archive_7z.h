// Reading 7z archives: listing them, and unpacking one member whole.
#pragma once

#include "ruzidaze-common/string/string_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names of the files with one of the extensions ("gba|bin"), or of all files for null. Nothing
// when the file cannot be opened; a file that is no archive gives an empty list.
std::optional<string_list> compressed_7zip_file_list_new(const std::string &path,
                                                         const char *extensions);

// Unpacks the member of exactly this name.
bool content_7zip_file_read(const std::string &path, const std::string &member,
                            std::vector<uint8_t> &contents);

// Unpacks the first file with one of the extensions ("gba|bin") and gives its name. `refused` tells
// that the file was too large for any game.
std::optional<std::string> content_7zip_first_file_read(const std::string &path,
                                                        std::string_view extensions,
                                                        std::vector<uint8_t> &contents,
                                                        bool &refused);
