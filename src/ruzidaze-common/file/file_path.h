// Building paths and taking them apart, and a few questions to the file system.
//
// A path may name a member of an archive, as in "/roms/pack.zip#game.gba". The archive delimiter is
// the first '#' that directly follows ".zip" or ".7z" in any case; any other '#' is an ordinary
// character. The base name is what follows the last '/' or the delimiter, whichever comes later.
//
// A builder whose result would not fit PATH_MAX_LENGTH returns an empty path, never a cut one,
// which could name another file. The expansion of "~" and ":" belongs to the runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The limit on a path's bytes, its terminator included.
constexpr size_t PATH_MAX_LENGTH = 4096;

// ---- Parts of a path. The views are tails of the argument.

// The position of the archive delimiter, or npos.
size_t path_find_archive_delimiter(std::string_view path);

[[nodiscard]] std::string_view path_basename(std::string_view path);

// What follows the last '.' of the base name; empty when it has none.
[[nodiscard]] std::string_view path_get_extension(std::string_view path);

bool path_is_absolute(std::string_view path);

// Whether a name from outside could leave the directory that it is joined to: it is absolute or
// has a ".." component.
bool path_leads_outside(std::string_view name);

// Whether the path names a member of an archive.
bool path_contains_compressed_file(std::string_view path);

// Whether the extension is exactly "zip" or "7z".
bool path_is_compressed_file(std::string_view path);

// ---- Changes in place

// Cuts at the last '.' of the base name; false when it has none.
bool path_remove_extension(std::string &path);

// Reduces to the directory, with its '/', that holds the file or its archive; "./" when the path
// names none. A path of one character stays.
void path_basedir(std::string &path);

// As path_basedir, after dropping one trailing '/': "/a/b/" gives "/a/", and "/" gives "".
void path_parent_dir(std::string &path);

// Drops every '/' at the end, but leaves "/" as it is: "/a/b//" gives "/a/b".
void path_remove_trailing_slashes(std::string &path);

// Makes the path absolute and canonical; it stays as it is when it does not exist.
void path_resolve_realpath(std::string &path);

// ---- Builders

// The path with its extension, dot included, replaced: ("/a/b.gba", ".srm") gives "/a/b.srm".
[[nodiscard]] std::string fill_pathname(std::string_view path, std::string_view suffix);

// The path followed by the suffix.
[[nodiscard]] std::string fill_pathname_noext(std::string_view path, std::string_view suffix);

// The path with a trailing '/'.
[[nodiscard]] std::string fill_pathname_slash(std::string_view path);

// The base name of `path` put into `dir`: ("/out", "/a/b.c", ".s") gives "/out/b.c.s".
[[nodiscard]] std::string fill_pathname_dir(std::string_view dir, std::string_view path,
                                            std::string_view suffix);

// Copies of the path reduced by path_basename, path_basedir and path_parent_dir.
[[nodiscard]] std::string fill_pathname_base(std::string_view path);
[[nodiscard]] std::string fill_pathname_basedir(std::string_view path);
[[nodiscard]] std::string fill_pathname_parent_dir(std::string_view dir);

// `path` when it is absolute, else `path` seen from the directory of the file `reference`.
[[nodiscard]] std::string fill_pathname_resolve_relative(std::string_view reference,
                                                         std::string_view path);

// The two with a '/' between them, unless `dir` is empty or already ends with one.
[[nodiscard]] std::string fill_pathname_join(std::string_view dir, std::string_view path);

// The same join, onto the end of `text`.
void fill_string_join(std::string &text, std::string_view tail);

// The two with exactly this character between them.
[[nodiscard]] std::string fill_pathname_join_delim(std::string_view first, std::string_view second,
                                                   char delimiter);

// The name to show for a path: its base name without the extension.
[[nodiscard]] std::string fill_short_pathname_representation(std::string_view path);

// "Kestavane-YYYYMMDD-HHMMSS." in local time, followed by the extension.
[[nodiscard]] std::string fill_dated_filename(std::string_view extension);

// ---- The file system

// Whether the path can be opened for reading.
bool path_file_exists(std::string_view path);

// Whether anything exists at the path.
bool path_is_valid(std::string_view path);

bool path_is_directory(std::string_view path);
// An ordinary file: not a folder, device, pipe or socket; a link is followed.
bool path_is_regular_file(std::string_view path);
bool path_is_character_special(std::string_view path);

// True when both exist and are one file, under whatever names and links.
bool path_is_same(std::string_view first, std::string_view second);

// -1 when nothing exists at the path.
int64_t path_get_size(std::string_view path);

// Create one directory, or one with all its missing parents. An existing directory is a success;
// after a failure `errno` tells why, and the caller decides whether the user is told.
bool mkdir_norecurse(std::string_view dir);
bool path_mkdir(std::string_view dir);
