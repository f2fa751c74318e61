#include "ruzidaze-common/file/file_archive_extract.h"

#include "ruzidaze-common/file/file_archive.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/unique_fd.h"
#include "ruzidaze-common/file/vfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>

namespace {

constexpr unsigned MAX_NUMBERED_NAMES = 1000;
constexpr mode_t NEW_MARK_MODE = 0666; // less the umask

// Piece by piece: the handheld has no room for a second copy of a large game.
bool file_holds(const std::string &path, std::span<const uint8_t> contents)
{
    if (path_get_size(path) != static_cast<int64_t>(contents.size()))
        return false;
    const unique_stream file(std::fopen(path.c_str(), "rbe"));
    uint8_t piece[16 * 1024];
    while (file && !contents.empty()) {
        const size_t count =
            std::fread(piece, 1, std::min(sizeof piece, contents.size()), file.get());
        if (count == 0 || std::memcmp(piece, contents.data(), count) != 0)
            return false;
        contents = contents.subspan(count);
    }
    return file != nullptr;
}

std::string numbered_name(std::string_view name, unsigned number)
{
    std::string stem(name);
    if (number == 0)
        return stem;
    path_remove_extension(stem);
    return stem + "." + std::to_string(number) + std::string(name.substr(stem.size()));
}

std::string mark_of(const std::string &path)
{
    const size_t slash = path.rfind('/') + 1;
    return path.substr(0, slash) + '.' + path.substr(slash) + ".unpacked";
}

// The marks that this process holds, by the member's path.
std::mutex marks_lock;
std::map<std::string, unique_fd> held_marks;

// A mark that nobody holds belongs to a run that was killed.
void remove_leftover(const std::string &path)
{
    const std::string mark = mark_of(path);
    const unique_fd held(open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!held || flock(held.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    std::remove(path.c_str());
    std::remove(mark.c_str());
}

// The mark is made before the member, and locked from its creation on. Nothing without one.
unique_fd make_mark(const std::string &path)
{
    const std::string mark = mark_of(path);
    unique_fd held(open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NEW_MARK_MODE));
    if (held && flock(held.get(), LOCK_EX | LOCK_NB) != 0) {
        std::remove(mark.c_str());
        held.reset();
    }
    return held;
}

// What a member's unpack that was killed in its middle left, when it wrote in place.
bool holds_a_part_of(const std::string &path, std::span<const uint8_t> contents)
{
    const int64_t size = path_get_size(path);
    return size >= 0 && size < static_cast<int64_t>(contents.size()) &&
           file_holds(path, contents.first(size));
}

enum class placing {
    created,
    found,
    taken
};

placing place_as(const std::string &path, std::span<const uint8_t> contents)
{
    remove_leftover(path);
    if (holds_a_part_of(path, contents))
        std::remove(path.c_str());
    unique_fd mark = make_mark(path);
    if (file_create(path, contents, file_durability::cached)) {
        if (mark) {
            const std::lock_guard guard(marks_lock);
            held_marks[path] = std::move(mark);
        }
        return placing::created;
    }
    const int error = errno;
    if (mark)
        std::remove(mark_of(path).c_str());
    if (error == EEXIST && file_holds(path, contents))
        return placing::found;
    errno = error;
    return placing::taken;
}

} // namespace

std::optional<extracted_file> file_archive_place(std::string_view directory,
                                                 std::string_view member_name,
                                                 std::span<const uint8_t> contents)
{
    for (unsigned number = 0; number < MAX_NUMBERED_NAMES; ++number) {
        const std::string path =
            fill_pathname_join(directory, numbered_name(path_basename(member_name), number));
        const placing outcome = place_as(path, contents);
        if (outcome != placing::taken)
            return extracted_file{path, outcome == placing::created};
        if (errno != EEXIST)
            break;
    }
    return std::nullopt;
}

bool file_archive_remove_placed(const std::string &path)
{
    const bool removed = std::remove(path.c_str()) == 0;
    const std::lock_guard guard(marks_lock);
    const auto held = held_marks.extract(path); // its lock ends with it, once the mark is gone
    if (held)
        std::remove(mark_of(path).c_str());
    return removed;
}

std::optional<extracted_file> file_archive_extract_first_content_file(
    std::string_view path, std::string_view extensions, std::string_view directory,
    const std::function<bool(const file_archive_member &member)> &may_unpack)
{
    const string_list wanted = string_split(extensions, "|");
    const std::string target =
        directory.empty() ? fill_pathname_basedir(path) : std::string(directory);
    std::optional<extracted_file> file;
    file_archive_parse_file(path, [&](const file_archive_member &member) {
        if (file_archive_member_is_directory(member) ||
            string_list_find_elem(wanted, path_get_extension(member.name)) == 0)
            return true;
        if (std::vector<uint8_t> contents;
            may_unpack(member) && file_archive_read_member(member, contents))
            file = file_archive_place(target, member.name, contents);
        return false;
    });
    return file;
}
