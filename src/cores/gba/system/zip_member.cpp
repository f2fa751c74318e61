/*
 * Finds a game image at the front of a ZIP archive and streams it to a sink in pieces of at most
 * 64 KiB. find_zipped_image() reads the local header at offset 0 and turns to the central
 * directory only where that header leaves the unpacked size open. The record it returns is what
 * unpack_zip_member() needs to seek to the data and pick the copying loop. Both move the position
 * of the caller's FILE and leave it open.
 */
#include "cores/gba/system/zip_member.h"

#include "cores/gba/system/port.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/byte_order.h"
#include "ruzidaze-common/utils/scope_guard.h"

#include <algorithm>
#include <vector>
#include <zlib.h>

namespace gba {
namespace {

// Sizes of the records, and offsets of the fields that we read.
constexpr uint32_t LOCAL_SIGNATURE = 0x04034B50;
constexpr size_t LOCAL_SIZE = 30;
constexpr size_t LOCAL_FLAGS = 6;
constexpr size_t LOCAL_METHOD = 8;
constexpr size_t LOCAL_UNPACKED_SIZE = 22;
constexpr size_t LOCAL_NAME_LENGTH = 26;
constexpr size_t LOCAL_EXTRA_LENGTH = 28;

constexpr uint32_t CENTRAL_SIGNATURE = 0x02014B50;
constexpr size_t CENTRAL_SIZE = 46;
constexpr size_t CENTRAL_UNPACKED_SIZE = 24;
constexpr size_t CENTRAL_TAIL_LENGTHS[] = {28, 30, 32}; // name, extra field, comment
constexpr size_t CENTRAL_LOCAL_OFFSET = 42;

constexpr uint32_t END_SIGNATURE = 0x06054B50;
constexpr size_t END_SIZE = 22;
constexpr size_t END_DIRECTORY_OFFSET = 16;
constexpr size_t LONGEST_COMMENT = 0xFFFF;

constexpr uint16_t FLAG_SIZES_FOLLOW_DATA = 0x0008;
constexpr uint32_t SIZE_IS_ELSEWHERE = 0xFFFFFFFF;
constexpr uint16_t METHOD_STORED = 0;
constexpr uint16_t METHOD_DEFLATED = 8;

constexpr uint32_t PIECE_SIZE = 0x10000;

// A short read counts as a failure, so no caller goes on with half a record.
bool read_at(FILE *file, int64_t offset, void *target, size_t size)
{
    return fseeko(file, offset, SEEK_SET) == 0 && std::fread(target, 1, size, file) == size;
}

std::optional<uint32_t> find_central_directory(FILE *archive)
{
    const int64_t length = FILE_LENGTH(archive);
    if (length < int64_t{END_SIZE})
        return std::nullopt;
    std::vector<uint8_t> tail(std::min<int64_t>(length, END_SIZE + LONGEST_COMMENT));
    if (!read_at(archive, length - std::ssize(tail), tail.data(), tail.size()))
        return std::nullopt;

    // Searches backwards, as a comment of up to 65535 bytes may follow the record. The first place
    // tried leaves exactly END_SIZE bytes, which keeps both loads inside the buffer: a tail of 22
    // bytes has only place 0.
    for (size_t place = tail.size() - END_SIZE + 1; place-- > 0;) {
        if (load_le32(&tail[place]) == END_SIGNATURE)
            return load_le32(&tail[place + END_DIRECTORY_OFFSET]);
    }
    return std::nullopt;
}

// The unpacked size of the member at the archive's start; 0 when the directory does not tell.
uint32_t size_from_central_directory(FILE *archive)
{
    const std::optional<uint32_t> directory = find_central_directory(archive);
    if (!directory)
        return 0;

    uint8_t entry[CENTRAL_SIZE];
    int64_t place = *directory;
    while (read_at(archive, place, entry, sizeof entry) && load_le32(entry) == CENTRAL_SIGNATURE) {
        // The directory need not list members in file order, so a local header offset of 0
        // identifies the entry.
        if (load_le32(entry + CENTRAL_LOCAL_OFFSET) == 0)
            return load_le32(entry + CENTRAL_UNPACKED_SIZE);
        place += CENTRAL_SIZE;
        for (const size_t length : CENTRAL_TAIL_LENGTHS)
            place += load_le16(entry + length);
    }
    return 0;
}

bool has_image_name(FILE *archive, size_t length)
{
    if (length >= PATH_MAX_LENGTH)
        return false;
    std::string name(length, '\0');
    return read_at(archive, LOCAL_SIZE, name.data(), length) &&
           (string_ends_with_noncase(name, ".gba") || string_ends_with_noncase(name, ".bin"));
}

bool copy_stored(FILE *archive, uint32_t wanted, const zip_sink &sink)
{
    std::vector<uint8_t> piece(PIECE_SIZE);
    while (wanted > 0) {
        const uint32_t size = std::min(wanted, PIECE_SIZE);
        if (std::fread(piece.data(), 1, size, archive) != size || !sink({piece.data(), size}))
            return false;
        wanted -= size;
    }
    return true;
}

// With `must_end`, the stream has to end exactly at the last byte wanted.
bool copy_deflated(FILE *archive, uint32_t wanted, bool must_end, const zip_sink &sink)
{
    // The negative window size makes zlib expect raw deflate data, which is what a ZIP member
    // holds, with no zlib header or checksum.
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    const scope_guard release([&] { inflateEnd(&stream); });

    std::vector<uint8_t> input(PIECE_SIZE);
    std::vector<uint8_t> output(PIECE_SIZE);
    int status = Z_OK;
    while (status == Z_OK && (wanted > 0 || must_end)) {
        // At the end of the file this leaves no input; inflate() then reports Z_BUF_ERROR once it
        // is stuck, which ends the loop.
        if (stream.avail_in == 0) {
            stream.next_in = input.data();
            stream.avail_in = std::fread(input.data(), 1, PIECE_SIZE, archive);
        }
        // For a whole member of 70000 bytes the room is 65536, then 4464, then 0 if the end mark
        // is still unread. With no room inflate() can only reach that mark or get stuck on surplus
        // data, and the sink may receive an empty piece.
        const uint32_t room = std::min(wanted, PIECE_SIZE);
        stream.next_out = output.data();
        stream.avail_out = room;
        status = inflate(&stream, Z_SYNC_FLUSH); // an error as soon as it can make no progress
        const uint32_t size = room - stream.avail_out;
        if (!sink({output.data(), size}))
            return false;
        wanted -= size;
    }
    return wanted == 0 && (status == Z_STREAM_END || !must_end);
}

} // namespace

bool is_zip_signature(std::span<const uint8_t, 4> bytes)
{
    return load_le32(bytes.data()) == LOCAL_SIGNATURE;
}

std::optional<zip_member> find_zipped_image(FILE *archive)
{
    uint8_t header[LOCAL_SIZE];
    if (!read_at(archive, 0, header, sizeof header))
        return std::nullopt;
    const uint16_t method = load_le16(header + LOCAL_METHOD);
    const uint32_t name_length = load_le16(header + LOCAL_NAME_LENGTH);
    if ((method != METHOD_STORED && method != METHOD_DEFLATED) ||
        !has_image_name(archive, name_length))
        return std::nullopt;

    uint32_t size = load_le32(header + LOCAL_UNPACKED_SIZE);
    if ((load_le16(header + LOCAL_FLAGS) & FLAG_SIZES_FOLLOW_DATA) || size == SIZE_IS_ELSEWHERE)
        size = size_from_central_directory(archive);
    // Catches an empty member as well as a size that was not found.
    if (size == 0)
        return std::nullopt;
    // The lengths come from the local header, as the directory's extra field may differ: a name of
    // 8 and an extra field of 28 bytes put the data at 66.
    return zip_member{
        .data_offset = uint32_t{LOCAL_SIZE} + name_length + load_le16(header + LOCAL_EXTRA_LENGTH),
        .size = size,
        .is_deflated = method == METHOD_DEFLATED,
    };
}

bool unpack_zip_member(FILE *archive, const zip_member &member, uint32_t wanted,
                       const zip_sink &sink)
{
    if (fseeko(archive, member.data_offset, SEEK_SET) != 0)
        return false;
    // `wanted` must not exceed `member.size`: stored data has no end mark to stop the copy. A
    // shorter request leaves a deflated stream midway, so its end is checked only for the whole
    // member.
    return member.is_deflated ? copy_deflated(archive, wanted, wanted == member.size, sink)
                              : copy_stored(archive, wanted, sink);
}

} // namespace gba
