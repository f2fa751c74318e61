// Copies of archive members, for a core that opens its game from a file. A copy is made only in a
// folder of the program's own, ".kestavane-unpacked" beside the archive or in the cache directory,
// where no file of the player's lies: nothing outside it is ever written or removed.
//
// Each run that makes a copy makes it in a folder of its own inside that one, which it keeps
// locked while it lasts. The next run removes every such folder that nobody holds, which is what a
// run that was killed at any step leaves; two runs of one archive never share a copy. A folder of
// another name than a run's, or that holds anything but files, is the player's and stays. The copy
// keeps the member's file name. What it stands for, "DIR/pack.zip#game.sfc" with DIR the archive's
// folder, names the game's saves beside the archive: that name is no other game's, and the same
// however the archive's member was asked for. Folders in the archive are not recreated.
#pragma once

#include "ruzidaze-common/file/file_archive.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The folder of copies inside a directory.
constexpr std::string_view ARCHIVE_COPY_FOLDER = ".kestavane-unpacked";

// Writes a member that has been unpacked, and returns the copy's path. `directory` is the one to
// hold the folder of copies, or empty for the archive's own.
[[nodiscard]] std::optional<std::string> file_archive_place(std::string_view archive,
                                                            std::string_view member_name,
                                                            std::span<const uint8_t> contents,
                                                            std::string_view directory = {});

// Copies a zip archive's first file with one of the extensions ("gba|bin"). A member that
// `may_unpack` refuses is not unpacked, and ends the search.
[[nodiscard]] std::optional<std::string> file_archive_extract_first_content_file(
    std::string_view path, std::string_view extensions, std::string_view directory,
    const std::function<bool(const file_archive_member &member)> &may_unpack =
        [](const file_archive_member &) { return true; });

// What a copy that this process made stands for, "DIR/pack.zip#game.sfc"; any other path as it is.
// A member in a folder of the archive has the folder in its name: "pack.zip#dir#game.sfc".
[[nodiscard]] std::string file_archive_standing_for(std::string_view path);

// The same for a member that is read where it is: "DIR/pack.zip#dir#game.sfc" of "DIR/pack.zip" and
// "dir/game.sfc".
[[nodiscard]] std::string file_archive_member_standing(std::string_view archive,
                                                       std::string_view member_name);

// The name that a game's saves, states and side files take, without their extension: what the
// game stands for less the game's own extension. "DIR/pack.zip#game.sfc" and "DIR/pack.zip#game"
// give "DIR/pack.zip#game", whichever dots the archive's name holds; "DIR/game.sfc" gives
// "DIR/game". Every part of the program that names such a file asks this.
[[nodiscard]] std::string file_archive_saves_name(std::string_view path);

// Removes a copy that file_archive_place made, with its folder. Any other path is left alone.
// False when the copy could not be removed, or the path is none of this process's copies.
bool file_archive_remove_placed(const std::string &path);
