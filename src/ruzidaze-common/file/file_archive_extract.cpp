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
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned MAX_ASIDE_FOLDERS = 1000;
constexpr mode_t NEW_MARK_MODE = 0666;   // less the umask
constexpr mode_t NEW_FOLDER_MODE = 0777; // less the umask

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

// The hidden folder of a copy that cannot take its name, such as ".game.sfc.1".
std::string aside_folder_name(std::string_view name, unsigned number)
{
    return "." + std::string(name) + "." + std::to_string(number);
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
    // A mark tells that its file is ours: one beside the user's own would have it removed.
    if (struct stat taken; lstat(path.c_str(), &taken) == 0) {
        if (file_holds(path, contents))
            return placing::found;
        errno = EEXIST;
        return placing::taken;
    }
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
    const std::string name(path_basename(member_name));
    for (unsigned number = 0; number < MAX_ASIDE_FOLDERS; ++number) {
        const std::string folder =
            number == 0 ? std::string(directory)
                        : fill_pathname_join(directory, aside_folder_name(name, number));
        if (number > 0 && mkdir(folder.c_str(), NEW_FOLDER_MODE) != 0 && errno != EEXIST)
            break;
        const std::string path = fill_pathname_join(folder, name);
        const placing outcome = place_as(path, contents);
        if (outcome != placing::taken)
            return extracted_file{path, outcome == placing::created};
        const int error = errno;
        if (number > 0)
            rmdir(folder.c_str()); // a killed run's, emptied of its leftover, or ours
        if (error != EEXIST && error != ENOTDIR)
            break;
    }
    return std::nullopt;
}

std::optional<std::string> file_archive_aside_home(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = path.substr(slash + 1);
    const std::string_view folder = path.substr(0, slash);
    const size_t folder_slash = folder.rfind('/');
    const std::string_view folder_name =
        folder.substr(folder_slash == std::string_view::npos ? 0 : folder_slash + 1);
    const std::string prefix = "." + std::string(name) + ".";
    if (!folder_name.starts_with(prefix) || folder_name.size() == prefix.size() ||
        !std::all_of(folder_name.begin() + prefix.size(), folder_name.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (folder_slash == std::string_view::npos)
        return ".";
    return folder_slash == 0 ? "/" : std::string(folder.substr(0, folder_slash));
}

bool file_archive_remove_placed(const std::string &path)
{
    const bool removed = std::remove(path.c_str()) == 0;
    const std::lock_guard guard(marks_lock);
    const auto held = held_marks.extract(path); // its lock ends with it, once the mark is gone
    if (held)
        std::remove(mark_of(path).c_str());
    if (file_archive_aside_home(path))
        rmdir(path.substr(0, path.rfind('/')).c_str()); // kept while another run uses it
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
