/*
 * Lists and unpacks 7z archives with libarchive, which reads them as a stream from front to back.
 * The three public functions share one loop, walk, and differ in the visitor that they give it:
 * the visitor picks by name or extension, keeps its findings in captured locals and ends the loop
 * by returning false. A visitor that wants a later file must first read the present one to its end
 * with pass_over. Wanted data goes through a size check and then unpack, which fills the caller's
 * buffer.
 */
#include "runtime/archive_7z.h"

#include "runtime/content_file.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/utils/scope_guard.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <memory>
#include <vector>

namespace {

// Serves both as the library's block size for reading the archive and as the size of the buffer
// for passed-over data.
constexpr size_t READ_SIZE = 64 * 1024;

// Hands each file's name and entry to `visit` until that returns false. Returns false when the
// file is not a 7z archive.
template <typename Visitor> bool walk(const std::string &path, Visitor visit)
{
    // The library gives names in the thread's character set, in which "C" has only ASCII.
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    // This changes the locale of the calling thread only. If newlocale failed, utf8 is null, and
    // uselocale then changes nothing and just returns the present locale.
    const locale_t previous = uselocale(utf8);
    // The guard is declared before the reader, so the reader is freed first. The old locale is put
    // back before freelocale, because a locale still in use must not be freed.
    const scope_guard restore_locale([&] {
        uselocale(previous);
        if (utf8)
            freelocale(utf8);
    });

    const std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                        archive_read_free);
    if (!reader || archive_read_support_format_7zip(reader.get()) != ARCHIVE_OK ||
        archive_read_open_filename(reader.get(), path.c_str(), READ_SIZE) != ARCHIVE_OK)
        return false;

    for (archive_entry *entry;;) {
        // A header with a warning is still usable. The end of the archive and a read error both
        // stop the loop with true, since the file did open as 7z.
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return true;
        const char *name = archive_entry_pathname(entry);
        // Directories and entries without a readable name never reach the visitor.
        if (name && archive_entry_filetype(entry) != AE_IFDIR && !visit(name, reader.get(), entry))
            return true;
    }
}

bool unpack(archive *reader, int64_t size, std::vector<uint8_t> &contents)
{
    // Sizing the buffer first lets the data go straight into it. A size of 0 skips the loop and
    // succeeds with empty contents.
    if (!try_resize(contents, static_cast<uint64_t>(size)))
        return false;
    for (std::span<uint8_t> rest = contents; !rest.empty();) {
        // A wrong checksum comes as a negative count, too.
        const la_ssize_t count = archive_read_data(reader, rest.data(), rest.size());
        // A count of 0 here means that the data ended before the size given in the header, which
        // is a failure too.
        if (count <= 0)
            return false;
        rest = rest.subspan(static_cast<size_t>(count));
    }
    return true;
}

// Reads a file that is not wanted to its end. The library cannot skip to a later file of a solid
// block and then read that one: its data would come out truncated.
bool pass_over(archive *reader)
{
    // The data lands in the same scratch buffer each time, so passing over a huge file takes no
    // more memory than a small one.
    std::vector<uint8_t> scratch(READ_SIZE);
    la_ssize_t count;
    while ((count = archive_read_data(reader, scratch.data(), scratch.size())) > 0) {
    }
    return count == 0;
}

} // namespace

std::optional<string_list> compressed_7zip_file_list_new(const std::string &path,
                                                         const char *extensions)
{
    if (!path_file_exists(path)) {
        KESTA_ERR("Could not open %s as 7z archive.\n", path.c_str());
        return std::nullopt;
    }

    // A null pointer becomes an empty list here, so the visitor tests the pointer itself to tell
    // "all files" from a list.
    const string_list wanted = string_split(string_or_empty(extensions), "|");
    string_list names;
    walk(path, [&](const char *name, archive *, archive_entry *) {
        if (!extensions || string_list_find_elem_prefix(wanted, ".", path_get_extension(name)))
            string_list_append(names, name, {.i = KESTA_COMPRESSED_FILE_IN_ARCHIVE});
        return true;
    });
    return names;
}

bool content_7zip_file_read(const std::string &path, const std::string &member,
                            std::vector<uint8_t> &contents)
{
    if (!path_file_exists(path)) {
        KESTA_ERR("Could not open %s as 7z archive\n.", path.c_str());
        return false;
    }

    bool found = false;
    bool damaged = false;
    bool unpacked = false;
    const bool is_archive = walk(path, [&](const char *name, archive *reader,
                                           archive_entry *entry) {
        // The comparison is exact, with folders and letter case included. Once the name matches,
        // the visitor returns false, even if the file is too large or fails to unpack.
        found = name == member;
        if (!found) {
            damaged = !pass_over(reader);
            return !damaged;
        }
        if (content_member_fits(path, name, archive_entry_size(entry))) {
            KESTA_LOG_OUTPUT("Opened archive %s. Now trying to extract %s\n", path.c_str(), name);
            unpacked = unpack(reader, archive_entry_size(entry), contents);
        }
        return !found;
    });

    // Damage before the member is reported as such, because the walk stopped there and cannot tell
    // whether the member exists.
    if (damaged)
        KESTA_ERR("%s is damaged before %s.\n", path.c_str(), member.c_str());
    else if (is_archive && !found)
        KESTA_ERR("File %s not found in %s\n", member.c_str(), path.c_str());
    if (is_archive && !unpacked)
        KESTA_ERR("Failed to open compressed file inside 7zip archive.\n");
    return unpacked;
}

std::optional<std::string> content_7zip_first_file_read(const std::string &path,
                                                        std::string_view extensions,
                                                        std::vector<uint8_t> &contents,
                                                        bool &refused)
{
    const string_list wanted = string_split(extensions, "|");
    std::optional<std::string> first;
    bool unpacked = false;
    walk(path, [&](const char *name, archive *reader, archive_entry *entry) {
        if (string_list_find_elem(wanted, path_get_extension(name)) == 0)
            return pass_over(reader);
        // The first match settles the result: if it is refused or damaged, no later file is tried.
        // Only a match sets `refused`, so the caller must give it a starting value.
        first = name;
        refused = !content_member_fits(path, name, archive_entry_size(entry));
        unpacked = !refused && unpack(reader, archive_entry_size(entry), contents);
        return false;
    });
    if (first && !refused && !unpacked)
        KESTA_ERR("Failed to open compressed file inside 7zip archive.\n");
    return unpacked ? first : std::nullopt;
}
