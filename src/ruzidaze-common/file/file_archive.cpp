#include "ruzidaze-common/file/file_archive.h"

#include "ruzidaze-common/file/file_archive_zlib.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>

namespace {

// The three records of a zip file: their fixed sizes, and the offsets of the fields in use.
namespace end_record {
constexpr uint32_t SIGNATURE = 0x06054B50;
constexpr size_t DIRECTORY_OFFSET = 16;
constexpr size_t COMMENT_LENGTH = 20;
constexpr size_t SIZE = 22;
} // namespace end_record

namespace central_header {
constexpr uint32_t SIGNATURE = 0x02014B50;
constexpr size_t METHOD = 10;
constexpr size_t CRC32 = 16;
constexpr size_t COMPRESSED_SIZE = 20;
constexpr size_t UNCOMPRESSED_SIZE = 24;
constexpr size_t NAME_LENGTH = 28;
constexpr size_t EXTRA_LENGTH = 30;
constexpr size_t COMMENT_LENGTH = 32;
constexpr size_t LOCAL_HEADER_OFFSET = 42;
constexpr size_t SIZE = 46;
} // namespace central_header

namespace local_header {
constexpr size_t NAME_LENGTH = 26;
constexpr size_t EXTRA_LENGTH = 28;
constexpr size_t SIZE = 30;
} // namespace local_header

// Records that may come between the last header and the end record.
constexpr uint32_t DIGITAL_SIGNATURE = 0x05054B50;
constexpr uint32_t ZIP64_END_SIGNATURE = 0x06064B50;

using bytes = std::span<const uint8_t>;

// Null unless the range lies wholly inside the file.
const uint8_t *locate(bytes file, uint64_t offset, uint64_t size)
{
    return offset + size <= file.size() ? file.data() + offset : nullptr;
}

// An archive without members, whose end record stands at the very start, does not count.
std::optional<size_t> find_end_record(bytes file)
{
    for (size_t comment_length = 0; comment_length <= UINT16_MAX; comment_length++) {
        if (file.size() <= 2 * end_record::SIZE + comment_length)
            break;
        const size_t offset = file.size() - end_record::SIZE - comment_length;
        if (load_le32(&file[offset]) == end_record::SIGNATURE &&
            load_le16(&file[offset + end_record::COMMENT_LENGTH]) == comment_length)
            return offset;
    }
    return std::nullopt;
}

file_archive_transfer_type open_archive(file_archive_transfer_t &state, std::string_view path)
{
    state.handle = mapped_file_open(path);
    const bytes file = mapped_file_bytes(state.handle);
    const std::optional<size_t> footer = find_end_record(file);
    if (!footer)
        return ZLIB_TRANSFER_DEINIT_ERROR;

    state.footer = *footer;
    state.directory_start = load_le32(&file[*footer + end_record::DIRECTORY_OFFSET]);
    state.directory = state.directory_start;
    return ZLIB_TRANSFER_ITERATE;
}

std::optional<file_archive_member> parse_member(bytes file, size_t offset)
{
    const uint8_t *header = locate(file, offset, central_header::SIZE);
    if (!header)
        return std::nullopt;

    const size_t name_length = load_le16(header + central_header::NAME_LENGTH);
    const uint8_t *name = locate(file, offset + central_header::SIZE, name_length);
    const uint64_t local_offset = load_le32(header + central_header::LOCAL_HEADER_OFFSET);
    const uint8_t *local = locate(file, local_offset, local_header::SIZE);
    if (!name || name_length >= PATH_MAX_LENGTH || !local)
        return std::nullopt;

    const uint64_t data_offset = local_offset + local_header::SIZE +
                                 load_le16(local + local_header::NAME_LENGTH) +
                                 load_le16(local + local_header::EXTRA_LENGTH);
    const uint32_t data_size = load_le32(header + central_header::COMPRESSED_SIZE);
    const uint8_t *data = locate(file, data_offset, data_size);
    if (!data)
        return std::nullopt;

    // The name is cut where the system would cut it, so that what is checked is what gets used.
    return file_archive_member{
        .name = bytes_as_string({name, std::find(name, name + name_length, 0)}),
        .data = {data, data_size},
        .method = load_le16(header + central_header::METHOD),
        .size = load_le32(header + central_header::UNCOMPRESSED_SIZE),
        .crc32 = load_le32(header + central_header::CRC32),
    };
}

size_t central_header_size(const uint8_t *header)
{
    return central_header::SIZE + load_le16(header + central_header::NAME_LENGTH) +
           load_le16(header + central_header::EXTRA_LENGTH) +
           load_le16(header + central_header::COMMENT_LENGTH);
}

file_archive_transfer_type visit_member(file_archive_transfer_t &state,
                                        const file_archive_file_cb &callback)
{
    const bytes file = mapped_file_bytes(state.handle);
    const uint8_t *header = locate(file, state.directory, sizeof(uint32_t));
    const uint32_t signature = header ? load_le32(header) : 0;
    if (signature == end_record::SIGNATURE || signature == DIGITAL_SIGNATURE ||
        signature == ZIP64_END_SIGNATURE)
        return ZLIB_TRANSFER_DEINIT;
    if (signature != central_header::SIGNATURE)
        return ZLIB_TRANSFER_DEINIT_ERROR;

    const std::optional<file_archive_member> member = parse_member(file, state.directory);
    if (!member)
        return ZLIB_TRANSFER_DEINIT_ERROR;
    if (!callback(*member))
        return ZLIB_TRANSFER_DEINIT;
    state.directory += central_header_size(header);
    return ZLIB_TRANSFER_ITERATE;
}

bool inflate_member(const file_archive_member &member, std::vector<uint8_t> &output)
{
    if (member.size > member.data.size() * DEFLATE_MAX_RATIO || !try_resize(output, member.size))
        return false;

    const file_archive_file_backend &backend = file_archive_get_default_file_backend();
    const auto stream = backend.stream_decompress_init(deflate_framing::raw, member.data, output);
    if (!stream)
        return false;
    inflate_status status = inflate_status::more;
    while (status == inflate_status::more)
        status = backend.stream_decompress_data_to_file_iterate(*stream);
    return status == inflate_status::end && backend.stream_get_total_out(*stream) == member.size;
}

// The checked contents: in `buffer`, or for a stored member in the archive itself.
std::optional<bytes> unpack(const file_archive_member &member, std::vector<uint8_t> &buffer)
{
    bytes contents;
    if (member.method == ZLIB_MODE_UNCOMPRESSED && member.data.size() == member.size)
        contents = member.data;
    else if (member.method == ZLIB_MODE_DEFLATE && inflate_member(member, buffer))
        contents = buffer;
    else
        return std::nullopt;

    if (file_archive_get_default_file_backend().stream_crc_calculate(0, contents) != member.crc32)
        return std::nullopt;
    return contents;
}

} // namespace

bool file_archive_member_is_directory(const file_archive_member &member)
{
    return member.name.ends_with('/') || member.name.ends_with('\\');
}

bool file_archive_read_member(const file_archive_member &member, std::vector<uint8_t> &contents)
{
    const std::optional<bytes> unpacked = unpack(member, contents);
    if (!unpacked || !try_resize(contents, unpacked->size()))
        return false;
    if (member.method == ZLIB_MODE_UNCOMPRESSED)
        std::ranges::copy(*unpacked, contents.begin());
    return true;
}

bool file_archive_perform_mode(std::string_view path, const file_archive_member &member)
{
    std::vector<uint8_t> buffer;
    const std::optional<bytes> contents = unpack(member, buffer);
    return contents && file_replace(path, *contents, file_durability::cached);
}

int file_archive_parse_file_iterate(file_archive_transfer_t &state, bool &success,
                                    std::string_view path, const file_archive_file_cb &callback)
{
    if (state.type == ZLIB_TRANSFER_INIT)
        state.type = open_archive(state, path);
    else if (state.type == ZLIB_TRANSFER_ITERATE)
        state.type = visit_member(state, callback);

    if (state.type == ZLIB_TRANSFER_NONE || state.type == ZLIB_TRANSFER_ITERATE)
        return 0;
    if (state.type == ZLIB_TRANSFER_DEINIT_ERROR)
        success = false;
    state.handle.reset();
    return -1;
}

void file_archive_parse_file_iterate_stop(file_archive_transfer_t &state)
{
    if (state.handle)
        state.type = ZLIB_TRANSFER_DEINIT;
    state.handle.reset();
}

int file_archive_parse_file_progress(const file_archive_transfer_t &state)
{
    if (state.footer <= state.directory_start)
        return 0;
    const uint64_t walked = std::min(state.directory, state.footer) - state.directory_start;
    return walked * 100 / (state.footer - state.directory_start);
}

bool file_archive_parse_file(std::string_view path, const file_archive_file_cb &callback)
{
    file_archive_transfer_t state;
    bool success = true;
    while (file_archive_parse_file_iterate(state, success, path, callback) == 0)
        continue;
    return success;
}

string_list file_archive_get_file_list(std::string_view path, const char *extensions)
{
    const string_list filter = string_split(string_or_empty(extensions), "|");
    string_list names;
    const bool walked = file_archive_parse_file(path, [&](const file_archive_member &member) {
        if (!extensions)
            string_list_append(names, member.name, {.i = KESTA_FILETYPE_UNSET});
        else if (!file_archive_member_is_directory(member) &&
                 string_list_find_elem_prefix(filter, ".", path_get_extension(member.name)))
            string_list_append(names, member.name, {.i = KESTA_COMPRESSED_FILE_IN_ARCHIVE});
        return true;
    });
    if (!walked)
        names.clear();
    return names;
}
