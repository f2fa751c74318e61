// Putting one member of an archive among the user's own files, none of which is ever replaced. A
// file that already has the member's name and bytes is used as it is. Beside any other file of that
// name the member goes into a hidden folder of its own, such as ".game.gba.1/game.gba": it keeps
// its name, so that the saves a game names after its file are the member's, in the directory where
// the member was to go (see file_archive_aside_home). Folders in the archive are not recreated.
//
// A member has its name only once it is whole. While the program uses it, a hidden mark beside it,
// ".NAME.unpacked", holds a lock; the mark of a run that was killed is held by nobody, and tells
// the next run that the file is a leftover, which it then removes. So does a file that holds the
// first part of the member and no more, as a kill in the middle of an earlier version's unpack left
// it.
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

// For a member placed in a hidden folder, the directory that holds the folder, where the member
// stands under its name; nothing for any other path.
[[nodiscard]] std::optional<std::string> file_archive_aside_home(std::string_view path);

// Removes a member that file_archive_place created, its mark, and the hidden folder it was put in.
// False when the member could not be removed.
bool file_archive_remove_placed(const std::string &path);
