#include "runtime/content_file.h"

#include "runtime/archive_7z.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/file_archive.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned MAX_NUMBERED_NAMES = 1000;

bool has_extension(std::string_view path, std::string_view extension)
{
    return string_is_equal_noncase(path_get_extension(path), extension);
}

struct unpacked_member {
    std::string name; // empty when no member matched
    bool intact = false;
};

// Unpacks the first file whose name `matches`.
template <typename Predicate>
unpacked_member unpack_first(const std::string &zip, Predicate matches,
                             std::vector<uint8_t> &contents)
{
    unpacked_member result;
    file_archive_parse_file(zip, [&](const file_archive_member &member) {
        if (file_archive_member_is_directory(member) || !matches(member.name))
            return true;
        result = {std::string(member.name), file_archive_read_member(member, contents)};
        KESTA_LOG("[deflate] Path: %s, CRC32: 0x%x\n", result.name.c_str(), member.crc32);
        if (!result.intact)
            KESTA_ERR("Inflated checksum did not match CRC32!\n");
        return false;
    });
    return result;
}

// Failing a member of exactly that name, the first whose name contains it.
bool content_zip_file_read(const std::string &zip, std::string_view wanted,
                           std::vector<uint8_t> &contents)
{
    const auto equals = [&](std::string_view name) { return name == wanted; };
    const auto contains = [&](std::string_view name) { return name.find(wanted) != name.npos; };
    const unpacked_member exact = unpack_first(zip, equals, contents);
    return exact.name.empty() ? unpack_first(zip, contains, contents).intact : exact.intact;
}

bool read_member(const std::string &path, std::vector<uint8_t> &contents)
{
    const size_t delimiter = path_find_archive_delimiter(path);
    if (delimiter == std::string::npos)
        return false;
    const std::string archive = path.substr(0, delimiter);
    const std::string member = path.substr(delimiter + 1);
    if (member.empty()) {
        KESTA_ERR("Could not extract string and substring from : %s.\n", path.c_str());
        return false;
    }
    return has_extension(archive, "7z") ? content_7zip_file_read(archive, member, contents)
                                        : content_zip_file_read(archive, member, contents);
}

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
    KESTA_LOG("Extracting file : %s\n", path.c_str());
    const bool written =
        contents.empty() || std::fwrite(contents.data(), contents.size(), 1, file) == 1;
    if (std::fclose(file) == 0 && written)
        return true;
    std::remove(path.c_str());
    return false;
}

std::optional<extracted_file> place(const std::string &directory, std::string_view member,
                                    std::span<const uint8_t> contents)
{
    std::string path;
    for (unsigned number = 0; number < MAX_NUMBERED_NAMES; ++number) {
        path = fill_pathname_join(directory, numbered_name(path_basename(member), number));
        FILE *file = std::fopen(path.c_str(), "wbxe"); // fails when the name is taken
        if (file && fill_new_file(file, path, contents))
            return extracted_file{path, true};
        if (file || errno != EEXIST)
            break;
        if (file_holds(path, contents))
            return extracted_file{path, false};
    }
    KESTA_ERR("Could not open outfilepath %s.\n", path.c_str());
    return std::nullopt;
}

} // namespace

std::optional<string_list> compressed_file_list_new(const std::string &path, const char *extensions)
{
    if (has_extension(path, "7z"))
        return compressed_7zip_file_list_new(path, extensions);
    if (has_extension(path, "zip"))
        return file_archive_get_file_list(path, extensions);
    return std::nullopt;
}

bool content_file_read(const std::string &path, std::vector<uint8_t> &contents)
{
    return read_member(path, contents) || zelto_try_read_file(path, contents);
}

std::optional<extracted_file> content_file_extract(const std::string &path,
                                                   const std::string &directory)
{
    std::vector<uint8_t> contents;
    return read_member(path, contents) ? place(directory, path, contents) : std::nullopt;
}

std::optional<extracted_file> content_file_extract_first(const std::string &zip,
                                                         std::string_view extensions,
                                                         const std::string &directory)
{
    const string_list wanted = string_split(extensions, "|");
    const auto is_wanted = [&](std::string_view name) {
        return string_list_find_elem(wanted, path_get_extension(name)) != 0;
    };
    std::vector<uint8_t> contents;
    const unpacked_member member = unpack_first(zip, is_wanted, contents);
    return member.intact ? place(directory, member.name, contents) : std::nullopt;
}
