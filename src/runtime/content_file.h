// Content files, plain or inside a zip or 7z archive ("pack.zip#game.gba"): reading them, and
// extracting them for a core that opens its content itself.
#pragma once

#include "ruzidaze-common/file/file_archive_extract.h"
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

// False, having said why, for a member larger than any game: unpacked, it could take all memory.
bool content_member_fits(std::string_view archive, std::string_view member, uint64_t size);

// For a zip or 7z archive, copies its first file with one of the extensions ("gba|bin") as
// file_archive_place does, into `directory` or beside the archive when that is empty. Nothing,
// having said why, when it cannot.
std::optional<std::string> content_extract_first_file(const std::string &archive,
                                                      std::string_view extensions,
                                                      const std::string &directory);

// Copies the member that `path` names in the same way.
std::optional<std::string> content_file_extract(const std::string &path,
                                                const std::string &directory);
