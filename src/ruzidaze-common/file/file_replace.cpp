#include "ruzidaze-common/file/file_replace.h"

#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/unique_fd.h"
#include "ruzidaze-common/string/stdstring.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace {

constexpr int MAX_LINK_HOPS = 40;
constexpr mode_t NEW_FILE_MODE = 0666; // less the umask
constexpr mode_t OWNER_ONLY_MODE = 0600;
constexpr mode_t PERMISSION_BITS = 07777;
constexpr unsigned RENAME_WITHOUT_REPLACING = 1; // the system's RENAME_NOREPLACE

// With its '/', or empty. These are real files, in whose paths a '#' means nothing.
std::string directory_of(const std::string &path)
{
    return path.substr(0, path.rfind('/') + 1);
}

// Unlike realpath this also follows a link to a file that does not exist yet.
bool follow_links(std::string &path)
{
    for (int hop = 0; hop < MAX_LINK_HOPS; hop++) {
        std::array<char, PATH_MAX_LENGTH> buffer;
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return true;
        const std::string target(buffer.data(), length);
        path = path_is_absolute(target) ? target : directory_of(path) + target;
    }
    errno = ELOOP;
    return false;
}

bool write_all(const unique_fd &file, std::span<const uint8_t> contents)
{
    while (!contents.empty()) {
        const ssize_t written = write(file.get(), contents.data(), contents.size());
        if (written > 0)
            contents = contents.subspan(written);
        else if (written == 0 || errno != EINTR)
            return false;
    }
    return true;
}

// EINVAL comes from a file system that has no such operation.
bool sync_to_storage(const unique_fd &file)
{
    return fsync(file.get()) == 0 || errno == EINVAL;
}

constexpr std::string_view TEMPORARY_PREFIX = ".replace-";

// The name does not grow with the target's, which may be as long as a name can be.
std::string temporary_name(pid_t writer, unsigned serial)
{
    return std::string(TEMPORARY_PREFIX) + std::to_string(writer) + '-' + std::to_string(serial) +
           ".tmp";
}

bool is_temporary_name(std::string_view name)
{
    if (!name.starts_with(TEMPORARY_PREFIX))
        return false;
    const char *end = name.data() + name.size();
    int writer = 0;
    unsigned serial = 0;
    const auto [dash, error] = std::from_chars(name.data() + TEMPORARY_PREFIX.size(), end, writer);
    if (error != std::errc() || dash == end || *dash != '-' ||
        std::from_chars(dash + 1, end, serial).ec != std::errc())
        return false;
    return temporary_name(writer, serial) == name;
}

bool is_same_file(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// True while `name` in the folder still is the open file.
bool still_named(int folder, const char *name, const unique_fd &file)
{
    struct stat named, opened;
    return fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstat(file.get(), &opened) == 0 && is_same_file(named, opened);
}

// A writer holds a lock on its temporary file from its creation on, and the system lets go of it
// when the writer ends, however it ends: a file that nobody holds was left by a writer that was
// killed before its rename. A process id would not tell, as ids come back: on a handheld the
// program has the same one at every start. Where the file system has no locks nothing is removed.
void remove_leftovers(const std::string &directory)
{
    DIR *listing = opendir(directory.empty() ? "." : directory.c_str());
    if (!listing)
        return;
    while (const dirent *entry = readdir(listing)) {
        if (!is_temporary_name(entry->d_name))
            continue;
        const unique_fd file(
            openat(dirfd(listing), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file && flock(file.get(), LOCK_EX | LOCK_NB) == 0 &&
            still_named(dirfd(listing), entry->d_name, file))
            unlinkat(dirfd(listing), entry->d_name, 0);
    }
    closedir(listing);
}

// The lock is taken before anything is written. Should another writer's clean-up have found the
// file in the moment before, and removed it, a new one is made.
unique_fd create_temporary(const std::string &directory, mode_t mode, std::string &path)
{
    static std::atomic<unsigned> serial;
    for (;;) {
        path = directory + temporary_name(getpid(), serial++);
        unique_fd file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!file) {
            if (errno == EEXIST)
                continue;
            return file;
        }
        if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                continue; // a clean-up has it, and is about to remove it
            return file;  // a file system without locks
        }
        if (still_named(AT_FDCWD, path.c_str(), file))
            return file;
    }
}

// A file-size limit sends this signal, which ends the program unless it is caught or ignored; then
// the write fails as on a full card, and the old file stays. A handler of the program's is kept.
void fail_writes_past_the_size_limit()
{
    struct sigaction current = {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

// Gives the temporary file the target's name, replacing a file of that name or, when told not to,
// failing with EEXIST. Where the system cannot rename without replacing, a second name is linked
// instead. A FAT card has neither: there the name is claimed by making an empty file of it, which
// fails where the name exists, and the temporary file then takes the place of that file of its own.
bool rename_into_place(const std::string &temporary, const std::string &target, bool replace)
{
    if (replace)
        return rename(temporary.c_str(), target.c_str()) == 0;
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(),
                RENAME_WITHOUT_REPLACING) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    if (link(temporary.c_str(), target.c_str()) == 0) {
        unlink(temporary.c_str());
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (!unique_fd(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NEW_FILE_MODE)))
        return false;
    if (rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    const int error = errno;
    unlink(target.c_str());
    errno = error;
    return false;
}

// Writes the contents beside their place, in `directory`, and has `place` give them their name.
bool write_and_place(const std::string &directory, std::optional<mode_t> mode,
                     std::span<const uint8_t> contents, bool synced,
                     const std::function<bool(const std::string &temporary)> &place)
{
    fail_writes_past_the_size_limit();
    // First, since on a full card the leftovers may hold the room that this write needs.
    remove_leftovers(directory);
    std::string temporary;
    unique_fd file = create_temporary(directory, mode.value_or(NEW_FILE_MODE), temporary);
    if (!file)
        return false;

    // A FAT card has no modes and may refuse this, which is no reason to lose the data.
    if (mode)
        fchmod(file.get(), *mode);

    // The lock lives as long as the open file, which this keeps open past the close that reports
    // the last write errors, until the file has its name.
    const unique_fd held(fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
    if (!write_all(file, contents) || (synced && !sync_to_storage(file)) || !file.reset() ||
        !place(temporary)) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }

    // The new name lives in the directory. Should this fail, one whole file or the other survives.
    if (synced)
        sync_to_storage(unique_fd(open((directory + ".").c_str(), O_RDONLY | O_CLOEXEC)));
    return true;
}

bool write_and_rename(const std::string &target, std::optional<mode_t> mode,
                      std::span<const uint8_t> contents, bool synced, bool replace = true)
{
    return write_and_place(directory_of(target), mode, contents, synced,
                           [&](const std::string &temporary) {
                               return rename_into_place(temporary, target, replace);
                           });
}

bool write_in_place(const std::string &path, std::span<const uint8_t> contents)
{
    unique_fd file(open(path.c_str(), O_WRONLY | O_CLOEXEC));
    return file && write_all(file, contents) && file.reset();
}

} // namespace

bool file_replace(std::string_view path, std::span<const uint8_t> contents,
                  file_durability durability, file_access permissions)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }

    std::string target(path);
    std::optional<mode_t> mode;
    if (struct stat status; stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return write_in_place(target, contents);
        // A rename would get past the write protection that the player has put on the file.
        if (access(target.c_str(), W_OK) != 0)
            return false;
        mode = status.st_mode & PERMISSION_BITS;
    }
    if (permissions == file_access::owner_only)
        mode = OWNER_ONLY_MODE;
    return follow_links(target) &&
           write_and_rename(target, mode, contents, durability == file_durability::synced);
}

bool file_replace(std::string_view path, std::string_view text, file_access permissions)
{
    return file_replace(path, string_as_bytes(text), file_durability::synced, permissions);
}

bool file_create(std::string_view path, std::span<const uint8_t> contents,
                 file_durability durability)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    return write_and_rename(std::string(path), std::nullopt, contents,
                            durability == file_durability::synced, false);
}

std::optional<std::string> file_create_first_free(const std::function<std::string(unsigned)> &name,
                                                  unsigned count, std::span<const uint8_t> contents,
                                                  file_durability durability)
{
    if (count == 0) {
        errno = EEXIST;
        return std::nullopt;
    }
    std::string placed;
    unsigned number = 0;
    // A name that is seen to be taken costs no try; one taken meanwhile fails the try.
    const auto place = [&](const std::string &temporary) {
        for (; number < count; ++number) {
            const std::string path = name(number);
            if (path_is_valid(path))
                continue;
            if (rename_into_place(temporary, path, false)) {
                placed = path;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        errno = EEXIST;
        return false;
    };
    if (!write_and_place(directory_of(name(0)), std::nullopt, contents,
                         durability == file_durability::synced, place))
        return std::nullopt;
    return placed;
}
