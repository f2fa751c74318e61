// Putting one member of an archive among the user's own files, none of which is ever replaced. A
// file that already has the member's name and bytes is used as it is; any other of that name makes
// the member take a numbered one, such as "game.1.gba". Folders in the archive are not recreated.
#pragma once

#include "ruzidaze-common/file/file_archive.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct extracted_file {
    std::string path;
    bool created = false; // by this call, so that it is the caller's to remove
};

// For a member that has been unpacked already.
[[nodiscard]] std::optional<extracted_file> file_archive_place(std::string_view directory,
                                                               std::string_view member_name,
                                                               std::span<const uint8_t> contents);

// Extracts a zip archive's first file with one of the extensions ("gba|bin") into the directory, or
// beside the archive when that is empty. A member that `may_unpack` refuses is not unpacked, and
// ends the search.
[[nodiscard]] std::optional<extracted_file> file_archive_extract_first_content_file(
    std::string_view path, std::string_view extensions, std::string_view directory,
    const std::function<bool(const file_archive_member &member)> &may_unpack =
        [](const file_archive_member &) { return true; });
