/*
 * Reads content into memory, from a plain file or out of a zip or 7z archive, and copies archive
 * members to disk. A path that names a member is split at its delimiter by read_member, and the
 * archive's extension picks the reader. Extraction takes the same way into a buffer, which place
 * then hands to file_archive_place. Nothing is kept between calls. Failures are logged close to
 * where they happen, so callers pass flags along to avoid a second message that contradicts the
 * first.
 */
#include "runtime/content_file.h"

#include "frontend/program_traits.h"
#include "runtime/archive_7z.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/file_archive.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_list.h"

#include <cerrno>
#include <cstring>

namespace {

bool has_extension(std::string_view path, std::string_view extension)
{
    return string_is_equal_noncase(path_get_extension(path), extension);
}

// Tells four outcomes apart: no match (`name` empty), a match that is too large (`fits` false), a
// match whose data failed its check (`intact` false though it fits), and success.
struct unpacked_member {
    std::string name; // empty when no member matched
    bool fits = true; // in the largest game's size, which was said if not
    bool intact = false;
};

// Unpacks the first file whose name `matches`.
template <typename Predicate>
unpacked_member unpack_first(const std::string &zip, Predicate matches,
                             std::vector<uint8_t> &contents)
{
    unpacked_member result;
    file_archive_parse_file(zip, [&](const file_archive_member &member) {
        // True moves on to the next member, false ends the walk, so a match that is refused or
        // damaged is still the last one looked at.
        if (file_archive_member_is_directory(member) || !matches(member.name))
            return true;
        result.name = member.name;
        KESTA_LOG("[deflate] Path: %s, CRC32: 0x%x\n", result.name.c_str(), member.crc32);
        // The size stated by the archive is tested before the member is unpacked, so no memory is
        // spent on one that is refused.
        result.fits = content_member_fits(zip, member.name, member.size);
        if (!result.fits)
            return false;
        result.intact = file_archive_read_member(member, contents);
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
    // With "old/game.gba" stored ahead of "game.gba", a request for "game.gba" passes over the
    // former and takes the latter. The looser search runs just when no exact name exists: an exact
    // match that is damaged or too large fails rather than letting another file take its place.
    const unpacked_member exact = unpack_first(zip, equals, contents);
    return exact.name.empty() ? unpack_first(zip, contains, contents).intact : exact.intact;
}

bool read_member(const std::string &path, std::vector<uint8_t> &contents)
{
    const size_t delimiter = path_find_archive_delimiter(path);
    if (delimiter == std::string::npos)
        return false;
    const std::string archive = path.substr(0, delimiter);
    // In "pack.zip#game.gba" the delimiter is at 8, so the archive is the first 8 characters and
    // the member starts at 9.
    const std::string member = path.substr(delimiter + 1);
    // An empty name has to stop here, because every name contains the empty string and the zip
    // search would settle for the first file.
    if (member.empty()) {
        KESTA_ERR("Could not extract string and substring from : %s.\n", path.c_str());
        return false;
    }
    // Whatever is not named 7z is read as a zip here, while compressed_file_list_new insists on
    // either extension.
    return has_extension(archive, "7z") ? content_7zip_file_read(archive, member, contents)
                                        : content_zip_file_read(archive, member, contents);
}

// Serves the error message in place; the copying itself is given the bare `directory`.
std::string folder_of_copies(const std::string &archive, const std::string &directory)
{
    const std::string home = directory.empty() ? fill_pathname_basedir(archive) : directory;
    return fill_pathname_join(home, ARCHIVE_COPY_FOLDER);
}

std::optional<std::string> place(const std::string &archive, const std::string &member,
                                 const std::vector<uint8_t> &contents, const std::string &directory)
{
    auto file = file_archive_place(archive, member, contents, directory);
    if (!file)
        KESTA_ERR("Could not copy %s out of %s into %s: %s.\n", member.c_str(), archive.c_str(),
                  folder_of_copies(archive, directory).c_str(), std::strerror(errno));
    return file;
}

// A player who gives the other console's game in an archive is told so.
void explain_missing_member(const std::string &archive, std::string_view extensions)
{
    // Null lifts the extension filter, so that files for the other console are listed too.
    const auto names = compressed_file_list_new(archive, nullptr);
    if (!names || names->size() == 0) {
        KESTA_ERR("%s cannot be read as an archive, or holds no file.\n", archive.c_str());
        return;
    }
    const program_identity &other = program_traits.other;
    const string_list theirs = string_split(other.extensions, "|");
    // The first file with one of the other console's extensions settles the message; the rest are
    // not looked at.
    for (const string_list_elem &name : *names)
        if (string_list_find_elem(theirs, path_get_extension(name.data)) != 0) {
            KESTA_ERR("%s holds %s, a %s game, which %s plays.\n", archive.c_str(),
                      name.data.c_str(), other.console, other.name);
            return;
        }
    KESTA_ERR("%s holds no file that %s plays (%.*s).\n", archive.c_str(), program_traits.self.name,
              static_cast<int>(extensions.size()), extensions.data());
}

} // namespace

// The kind of archive is judged by the file's extension alone, not by its contents.
std::optional<string_list> compressed_file_list_new(const std::string &path, const char *extensions)
{
    if (has_extension(path, "7z"))
        return compressed_7zip_file_list_new(path, extensions);
    if (has_extension(path, "zip"))
        return file_archive_get_file_list(path, extensions);
    return std::nullopt;
}

// A member of exactly the largest size still passes.
bool content_member_fits(std::string_view archive, std::string_view member, uint64_t size)
{
    const uint64_t largest = program_traits.largest_content;
    if (size <= largest)
        return true;
    // The views need not end in a null character, hence the explicit lengths, which printf takes
    // as int.
    KESTA_ERR("Failed to extract content from zipped file: %.*s.\n",
              static_cast<int>(archive.size()), archive.data());
    KESTA_ERR("%.*s is %llu bytes, more than the largest game (%llu bytes).\n",
              static_cast<int>(member.size()), member.data(), static_cast<unsigned long long>(size),
              static_cast<unsigned long long>(largest));
    return false;
}

std::optional<std::string> content_extract_first_file(const std::string &archive,
                                                      std::string_view extensions,
                                                      const std::string &directory)
{
    // These three flags choose the closing message. A refused member gets no more words, a damaged
    // zip member gets the general error, and an archive without a match gets the error plus
    // explain_missing_member.
    bool refused = false; // and said why
    bool found = false;
    bool unpacked = false;
    std::optional<std::string> file;
    if (has_extension(archive, "7z")) {
        std::vector<uint8_t> contents;
        const auto member = content_7zip_first_file_read(archive, extensions, contents, refused);
        // A refused member comes back without a name, yet it did match, so it counts as found.
        found = member.has_value() || refused;
        unpacked = member.has_value();
        if (member)
            file = place(archive, *member, contents, directory);
    } else {
        const string_list wanted = string_split(extensions, "|");
        const auto playable = [&](std::string_view name) {
            return string_list_find_elem(wanted, path_get_extension(name)) != 0;
        };
        std::vector<uint8_t> contents;
        const unpacked_member member = unpack_first(archive, playable, contents);
        found = !member.name.empty();
        // `fits` stays true when nothing matched, so an archive without a playable file is not
        // mistaken for a refusal.
        refused = !member.fits;
        unpacked = member.intact;
        if (member.intact)
            file = place(archive, member.name, contents, directory);
    }
    // A copy that could not be made has said why, and that is the player's last word.
    if (!file && !refused && !unpacked) {
        KESTA_ERR("Failed to extract content from zipped file: %s.\n", archive.c_str());
        if (!found)
            explain_missing_member(archive, extensions);
    }
    return file;
}

bool content_file_read(const std::string &path, std::vector<uint8_t> &contents)
{
    // The archive reading comes first; when it fails for whatever reason, the whole path is tried
    // as the name of a plain file.
    return read_member(path, contents) || zelto_try_read_file(path, contents);
}

std::optional<std::string> content_file_extract(const std::string &path,
                                                const std::string &directory)
{
    std::vector<uint8_t> contents;
    if (!read_member(path, contents))
        return std::nullopt;
    // read_member succeeds only for a path with a delimiter, so the position needs no check. The
    // copy is given the name that was asked for, even if the looser search matched a longer one.
    const size_t delimiter = path_find_archive_delimiter(path);
    return place(path.substr(0, delimiter), path.substr(delimiter + 1), contents, directory);
}
