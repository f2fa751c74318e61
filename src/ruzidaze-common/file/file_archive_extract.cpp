#include "ruzidaze-common/file/file_archive_extract.h"

#include "ruzidaze-common/file/file_archive.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned MAX_NUMBERED_NAMES = 1000;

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

// Fills and closes a file that has just been created, and removes it again on failure.
bool fill_new_file(FILE *file, const std::string &path, std::span<const uint8_t> contents)
{
    const bool written =
        contents.empty() || std::fwrite(contents.data(), contents.size(), 1, file) == 1;
    if (std::fclose(file) == 0 && written)
        return true;
    std::remove(path.c_str());
    return false;
}

} // namespace

std::optional<extracted_file> file_archive_place(std::string_view directory,
                                                 std::string_view member_name,
                                                 std::span<const uint8_t> contents)
{
    for (unsigned number = 0; number < MAX_NUMBERED_NAMES; ++number) {
        const std::string path =
            fill_pathname_join(directory, numbered_name(path_basename(member_name), number));
        FILE *file = std::fopen(path.c_str(), "wbxe"); // fails when the name is taken
        if (file && fill_new_file(file, path, contents))
            return extracted_file{path, true};
        if (file || errno != EEXIST)
            break;
        if (file_holds(path, contents))
            return extracted_file{path, false};
    }
    return std::nullopt;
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
