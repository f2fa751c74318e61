/*
 * Takes paths apart, builds new ones and asks the file system about them, where a path may also
 * name an archive member as "pack.zip#dir/game.sfc". The helpers that cut a path return views into
 * it, and the functions that build one join such views into a new string with a common length
 * limit. Questions about existing files go through stat, except for path_file_exists, which opens
 * the file. Directories are created one level at a time, parents first.
 */
#include "ruzidaze-common/file/file_path.h"

#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/stdstring.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr size_t npos = std::string_view::npos;
// Full access for the owner, read and enter for the group, nothing for others, less whatever the
// umask removes.
constexpr mode_t DIRECTORY_MODE = 0750;

std::string concatenate(std::initializer_list<std::string_view> pieces)
{
    std::string path;
    for (const std::string_view piece : pieces)
        path += piece;
    // A path that is too long becomes empty rather than cut short, since a truncated path could
    // name another file. Callers can tell failure by the empty result.
    if (path.size() >= PATH_MAX_LENGTH)
        path.clear();
    return path;
}

// Both take npos + 1 to be 0.
std::string_view up_to_last_slash(std::string_view path)
{
    return path.substr(0, path.rfind('/') + 1);
}

std::string_view after_archive_delimiter(std::string_view path)
{
    return path.substr(path_find_archive_delimiter(path) + 1);
}

std::string_view without_trailing_slash(std::string_view path)
{
    return path.substr(0, path.size() - path.ends_with('/'));
}

// Only a dot in the last component counts: "/a.b/game" stays whole. The name is a suffix of the
// path, so the cut is found by length: "/r/game.sfc" has 11 characters, less 8 for the name, plus
// 4 for the dot's position, which leaves "/r/game".
std::string_view without_extension(std::string_view path)
{
    const std::string_view name = path_basename(path);
    const size_t dot = name.rfind('.');
    return dot == npos ? path : path.substr(0, path.size() - name.size() + dot);
}

// For an archive member this is the folder that holds the archive: "/r/pack.zip#dir/game.sfc"
// gives "/r/". A bare file name gives "./". A path that ends in a slash is returned whole, which
// is why fill_pathname_parent_dir strips the slash first.
std::string_view basedir(std::string_view path)
{
    if (path.size() < 2)
        return path;
    const std::string_view dir =
        up_to_last_slash(path.substr(0, path_find_archive_delimiter(path)));
    return dir.empty() ? "./" : dir;
}

std::string_view missing_slash(std::string_view dir)
{
    return dir.ends_with('/') ? "" : "/";
}

std::optional<struct stat> path_stat(std::string_view path)
{
    struct stat status;
    if (stat(std::string(path).c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

} // namespace

// A '#' counts only right after an archive's extension, and the first such one wins. In
// "/C#/pack.zip#a#b.sfc" the one at 2 is passed over and 12 is returned; the last belongs to the
// member's name.
size_t path_find_archive_delimiter(std::string_view path)
{
    for (size_t hash = path.find('#'); hash != npos; hash = path.find('#', hash + 1)) {
        const std::string_view before = path.substr(0, hash);
        if (string_ends_with_noncase(before, ".zip") || string_ends_with_noncase(before, ".7z"))
            return hash;
    }
    return npos;
}

std::string_view path_basename(std::string_view path)
{
    const std::string_view member = after_archive_delimiter(path);
    return member.substr(up_to_last_slash(member).size());
}

std::string_view path_get_extension(std::string_view path)
{
    const size_t dot = without_extension(path).size();
    return path.substr(dot < path.size() ? dot + 1 : dot);
}

bool path_is_absolute(std::string_view path)
{
    return path.starts_with('/');
}

bool path_leads_outside(std::string_view name)
{
    if (path_is_absolute(name))
        return true;
    while (!name.empty()) {
        // Whole components are compared, so "a..b" passes, while "dir/../x" is refused although it
        // would end up inside.
        if (string_take_until(name, '/') == "..")
            return true;
    }
    return false;
}

bool path_contains_compressed_file(std::string_view path)
{
    return path_find_archive_delimiter(path) != npos;
}

bool path_is_compressed_file(std::string_view path)
{
    const std::string_view extension = path_get_extension(path);
    return extension == "zip" || extension == "7z";
}

bool path_remove_extension(std::string &path)
{
    const size_t length = without_extension(path).size();
    const bool had_extension = length < path.size();
    path.resize(length);
    return had_extension;
}

void path_basedir(std::string &path)
{
    path = fill_pathname_basedir(path);
}

void path_parent_dir(std::string &path)
{
    path = fill_pathname_parent_dir(path);
}

void path_remove_trailing_slashes(std::string &path)
{
    // The size test keeps the root: "//" becomes "/", not an empty path.
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
}

void path_resolve_realpath(std::string &path)
{
    std::array<char, PATH_MAX> resolved;
    // realpath fails for a path that does not exist, and the text then stays as it was.
    if (realpath(path.c_str(), resolved.data()))
        path = resolved.data();
}

std::string fill_pathname(std::string_view path, std::string_view suffix)
{
    return concatenate({without_extension(path), suffix});
}

std::string fill_pathname_noext(std::string_view path, std::string_view suffix)
{
    return concatenate({path, suffix});
}

std::string fill_pathname_slash(std::string_view path)
{
    return concatenate({path, missing_slash(path)});
}

std::string fill_pathname_dir(std::string_view dir, std::string_view path, std::string_view suffix)
{
    return concatenate({dir, missing_slash(dir), path_basename(path), suffix});
}

// Cuts at the slash before the delimiter, the reverse of path_basename. "/r/a.zip#b/c.zip#d" gives
// "d" here but "c.zip#d" there.
std::string fill_pathname_base(std::string_view path)
{
    return concatenate({after_archive_delimiter(path.substr(up_to_last_slash(path).size()))});
}

std::string fill_pathname_basedir(std::string_view path)
{
    return concatenate({basedir(path)});
}

std::string fill_pathname_parent_dir(std::string_view dir)
{
    return fill_pathname_basedir(without_trailing_slash(dir));
}

std::string fill_pathname_resolve_relative(std::string_view reference, std::string_view path)
{
    return concatenate({path_is_absolute(path) ? "" : basedir(reference), path});
}

std::string fill_pathname_join(std::string_view dir, std::string_view path)
{
    // Without the test for an empty dir, the added slash would turn a relative path into an
    // absolute one.
    return concatenate({dir, dir.empty() ? "" : missing_slash(dir), path});
}

void fill_string_join(std::string &text, std::string_view tail)
{
    text = fill_pathname_join(text, tail);
}

std::string fill_pathname_join_delim(std::string_view first, std::string_view second,
                                     char delimiter)
{
    return concatenate({first, std::string_view(&delimiter, 1), second});
}

std::string fill_short_pathname_representation(std::string_view path)
{
    return std::string(after_archive_delimiter(without_extension(path_basename(path))));
}

std::string fill_dated_filename(std::string_view extension)
{
    const time_t now = std::time(nullptr);
    tm local = {};
    localtime_r(&now, &local);

    std::array<char, 32> name;
    // The text takes 26 characters with a four-digit year, and strftime returns 0 if it does not
    // fit. Two calls within one second give the same name.
    const size_t length =
        std::strftime(name.data(), name.size(), "Kestavane-%Y%m%d-%H%M%S.", &local);
    return std::string(name.data(), length).append(extension);
}

bool path_file_exists(std::string_view path)
{
    return static_cast<bool>(zelto_open_for_reading(path));
}

bool path_is_valid(std::string_view path)
{
    return path_stat(path).has_value();
}

bool path_is_directory(std::string_view path)
{
    const auto status = path_stat(path);
    return status && S_ISDIR(status->st_mode);
}

bool path_is_regular_file(std::string_view path)
{
    const auto status = path_stat(path);
    return status && S_ISREG(status->st_mode);
}

bool path_is_same(std::string_view first, std::string_view second)
{
    // Device and inode identify the file, so links and different spellings compare equal. A path
    // that stat cannot reach equals nothing, not even itself.
    const auto a = path_stat(first), b = path_stat(second);
    return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

bool path_is_character_special(std::string_view path)
{
    const auto status = path_stat(path);
    return status && S_ISCHR(status->st_mode);
}

int64_t path_get_size(std::string_view path)
{
    const auto status = path_stat(path);
    return status ? status->st_size : -1;
}

bool mkdir_norecurse(std::string_view dir)
{
    const std::string name(dir);
    if (mkdir(name.c_str(), DIRECTORY_MODE) == 0)
        return true;

    // Saved before path_is_directory, whose stat may overwrite errno. Checking only after mkdir
    // also accepts a directory that another process has just made.
    const int error = errno;
    if (path_is_directory(dir))
        return true;
    errno = error == EEXIST ? ENOTDIR : error; // a file is in the way
    return false;
}

bool path_mkdir(std::string_view dir)
{
    if (dir.empty() || dir.size() >= PATH_MAX_LENGTH)
        return false;

    // The parent is always shorter than `dir`, so the recursion ends. With only "/a" present,
    // "/a/b/c" first makes "/a/b/", then itself. A failure further down leaves the parents already
    // made in place.
    const std::string_view parent = up_to_last_slash(without_trailing_slash(dir));
    if (!parent.empty() && !path_is_directory(parent) && !path_mkdir(parent))
        return false;
    return mkdir_norecurse(dir);
}
