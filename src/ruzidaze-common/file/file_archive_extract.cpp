#include "ruzidaze-common/file/file_archive_extract.h"

#include "ruzidaze-common/file/file_archive.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/unique_fd.h"
#include "ruzidaze-common/file/vdir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr mode_t NEW_FOLDER_MODE = 0777; // less the umask
constexpr int FOLDER_ATTEMPTS = 8;       // each lost to a run that removed the folder meanwhile
constexpr std::string_view RUN_FOLDER_STEM = "run-";
constexpr char RUN_FOLDER_TEMPLATE[] = "run-XXXXXX"; // the stem, and what mkdtemp fills in

// The folder that holds a file; an archive's name may hold a '#' in any of its folders.
std::string folder_of(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

struct placed_copy {
    unique_fd run_lock; // held while the copy is in use
    std::string standing_for;
};

// The copies that this process made, by their paths.
std::mutex copies_lock;
std::map<std::string, placed_copy, std::less<>> copies;

unique_fd open_folder(const std::string &path)
{
    return unique_fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool names_this_folder(const unique_fd &held, const std::string &path)
{
    struct stat opened, named;
    return fstat(held.get(), &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The folder of copies, locked against runs that make or remove a folder in it. Made first when
// `make` is set; nothing when it is missing, or is not a folder (a link is not followed).
unique_fd lock_copy_folder(const std::string &folder, bool make)
{
    for (int attempt = 0; attempt < FOLDER_ATTEMPTS; ++attempt) {
        if (make && mkdir(folder.c_str(), NEW_FOLDER_MODE) != 0 && errno != EEXIST)
            return {};
        unique_fd held = open_folder(folder);
        if (!held) {
            if (errno == ENOENT && make)
                continue;
            return {};
        }
        if (flock(held.get(), LOCK_EX) != 0)
            return {};
        // A run that found it empty may have removed it before the lock came.
        if (names_this_folder(held, folder))
            return held;
        if (!make)
            return {};
    }
    return {};
}

// Whether a name is one that mkdtemp gave from the template: a folder of the program's own
// folder that is named otherwise is the player's.
bool is_run_folder_name(std::string_view name)
{
    const auto generated = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    return name.size() == sizeof RUN_FOLDER_TEMPLATE - 1 && name.starts_with(RUN_FOLDER_STEM) &&
           std::ranges::all_of(name.substr(RUN_FOLDER_STEM.size()), generated);
}

// The entries of a held folder, read through a descriptor of their own; null when it cannot be
// listed.
std::unique_ptr<DIR, directory_closer> list_folder(const unique_fd &held)
{
    const int listed = dup(held.get());
    DIR *entries = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!entries && listed >= 0)
        close(listed);
    return std::unique_ptr<DIR, directory_closer>(entries);
}

// The names in a run's folder: the copy, and what a writer killed on its way left. Nothing when
// it holds anything but plain files, which no run makes there.
std::optional<std::vector<std::string>> files_of_run(const unique_fd &held)
{
    const auto entries = list_folder(held);
    if (!entries)
        return std::nullopt;
    std::optional<std::vector<std::string>> files(std::in_place);
    while (const dirent *entry = readdir(entries.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status;
        if (fstatat(held.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode)) {
            files.reset();
            break;
        }
        files->emplace_back(name);
    }
    return files;
}

// Removes the files in a run's folder, and the folder.
void remove_run_folder(const std::string &path, const unique_fd &held)
{
    if (const auto files = files_of_run(held)) {
        for (const std::string &name : *files)
            unlinkat(held.get(), name.c_str(), 0);
        rmdir(path.c_str());
    }
}

// What runs that were killed left: their folders, which nobody holds. The folder of copies is
// locked, so no run is between making its folder and taking the folder's lock. Only folders that
// bear a run's name are taken for runs'.
void remove_leftovers(const std::string &folder, const unique_fd &held)
{
    const auto entries = list_folder(held);
    if (!entries)
        return;
    while (const dirent *entry = readdir(entries.get())) {
        const std::string_view name = entry->d_name;
        if (!is_run_folder_name(name))
            continue;
        const std::string run = fill_pathname_join(folder, name);
        const unique_fd run_lock = open_folder(run);
        if (run_lock && flock(run_lock.get(), LOCK_EX | LOCK_NB) == 0)
            remove_run_folder(run, run_lock);
    }
}

void remove_copy_folder_if_empty(const std::string &folder)
{
    if (const unique_fd held = lock_copy_folder(folder, false))
        rmdir(folder.c_str()); // fails while another run has a folder in it
}

// A folder of its own for this run, locked before the folder of copies is let go.
struct run_folder {
    std::string path;
    unique_fd lock;
};

std::optional<run_folder> make_run_folder(const std::string &folder)
{
    const unique_fd held = lock_copy_folder(folder, true);
    if (!held)
        return std::nullopt;
    remove_leftovers(folder, held);
    std::string path = fill_pathname_join(folder, RUN_FOLDER_TEMPLATE);
    if (!mkdtemp(path.data()))
        return std::nullopt;
    unique_fd lock = open_folder(path);
    if (!lock || flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        rmdir(path.c_str());
        return std::nullopt;
    }
    return run_folder{std::move(path), std::move(lock)};
}

} // namespace

std::string file_archive_member_standing(std::string_view archive, std::string_view member_name)
{
    std::string name(member_name);
    std::ranges::replace(name, '/', '#');
    std::ranges::replace(name, '\\', '#');
    const size_t slash = archive.rfind('/');
    const std::string_view archive_name =
        slash == std::string_view::npos ? archive : archive.substr(slash + 1);
    return fill_pathname_join(folder_of(archive), std::string(archive_name) + "#" + name);
}

std::optional<std::string> file_archive_place(std::string_view archive,
                                              std::string_view member_name,
                                              std::span<const uint8_t> contents,
                                              std::string_view directory)
{
    const std::string name(path_basename(member_name));
    if (name.empty() || name == "." || name == "..") {
        errno = EINVAL;
        return std::nullopt;
    }
    const std::string folder =
        fill_pathname_join(directory.empty() ? folder_of(archive) : directory, ARCHIVE_COPY_FOLDER);
    std::optional<run_folder> run = make_run_folder(folder);
    if (!run) {
        const int error = errno;
        remove_copy_folder_if_empty(folder);
        errno = error;
        return std::nullopt;
    }

    const std::string path = fill_pathname_join(run->path, name);
    if (!file_create(path, contents, file_durability::cached)) {
        const int error = errno;
        remove_run_folder(run->path, run->lock);
        run->lock.reset();
        remove_copy_folder_if_empty(folder);
        errno = error;
        return std::nullopt;
    }
    const std::lock_guard guard(copies_lock);
    copies[path] = {std::move(run->lock), file_archive_member_standing(archive, member_name)};
    return path;
}

std::string file_archive_standing_for(std::string_view path)
{
    const std::lock_guard guard(copies_lock);
    const auto copy = copies.find(path);
    return copy != copies.end() ? copy->second.standing_for : std::string(path);
}

std::string file_archive_saves_name(std::string_view path)
{
    return fill_pathname(file_archive_standing_for(path), "");
}

bool file_archive_remove_placed(const std::string &path)
{
    placed_copy copy;
    {
        const std::lock_guard guard(copies_lock);
        auto held = copies.extract(path);
        if (!held)
            return false;
        copy = std::move(held.mapped());
    }
    // Relative to the run's own folder, which the lock holds open: whatever the path's folders
    // have become meanwhile, only the copy goes.
    const std::string run = folder_of(path);
    const std::string name = path.substr(path.rfind('/') + 1);
    const bool removed = unlinkat(copy.run_lock.get(), name.c_str(), 0) == 0 || errno == ENOENT;
    remove_run_folder(run, copy.run_lock);
    copy.run_lock.reset();
    remove_copy_folder_if_empty(folder_of(run));
    return removed;
}

std::optional<std::string> file_archive_extract_first_content_file(
    std::string_view path, std::string_view extensions, std::string_view directory,
    const std::function<bool(const file_archive_member &member)> &may_unpack)
{
    const string_list wanted = string_split(extensions, "|");
    std::optional<std::string> file;
    file_archive_parse_file(path, [&](const file_archive_member &member) {
        if (file_archive_member_is_directory(member) ||
            string_list_find_elem(wanted, path_get_extension(member.name)) == 0)
            return true;
        if (std::vector<uint8_t> contents;
            may_unpack(member) && file_archive_read_member(member, contents))
            file = file_archive_place(path, member.name, contents, directory);
        return false;
    });
    return file;
}
