// Reading zip archives whose members are stored or deflated. ZIP64, encryption and archives in
// several pieces are left out, and 7z is the runtime's business. Nothing here prints.
#pragma once

#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/mapped_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum file_archive_compression_mode : uint16_t {
    ZLIB_MODE_UNCOMPRESSED = 0,
    ZLIB_MODE_DEFLATE = 8,
};

// One member as the central directory describes it. The views last as long as the walk.
struct file_archive_member {
    std::string_view name;         // from outside: it may be absolute or hold ".."
    std::span<const uint8_t> data; // as it lies in the archive
    uint16_t method = ZLIB_MODE_UNCOMPRESSED;
    uint32_t size = 0; // once unpacked
    uint32_t crc32 = 0;
};

bool file_archive_member_is_directory(const file_archive_member &member);

// Unpacks into `contents`. False when the method is unknown, or when the size or the CRC-32 is not
// the one in the directory.
[[nodiscard]] bool file_archive_read_member(const file_archive_member &member,
                                            std::vector<uint8_t> &contents);

// Unpacks into a file. Nothing is written after such a failure.
[[nodiscard]] bool file_archive_perform_mode(std::string_view path,
                                             const file_archive_member &member);

// ---- Walking the members

// True to go on with the next member, false to end the walk without an error.
using file_archive_file_cb = std::function<bool(const file_archive_member &member)>;

enum file_archive_transfer_type {
    ZLIB_TRANSFER_NONE,
    ZLIB_TRANSFER_INIT,
    ZLIB_TRANSFER_ITERATE,
    ZLIB_TRANSFER_DEINIT,
    ZLIB_TRANSFER_DEINIT_ERROR,
};

// The state of a walk; a fresh one is ready for its first step. Dropping it closes the archive.
struct file_archive_transfer_t {
    file_archive_transfer_type type = ZLIB_TRANSFER_INIT;
    mapped_file handle;

    // Offsets in the file: the central directory's start, the next header in it, and its end.
    size_t directory_start = 0;
    size_t directory = 0;
    size_t footer = 0;
};

// One step: the first opens the archive, each later one hands a member to the callback. Returns 0
// while the walk goes on and -1 once it is over; a step that fails also clears `success`.
int file_archive_parse_file_iterate(file_archive_transfer_t &state, bool &success,
                                    std::string_view path, const file_archive_file_cb &callback);

// Ends a walk early and closes the archive.
void file_archive_parse_file_iterate_stop(file_archive_transfer_t &state);

// How much of the central directory has been walked, in percent.
int file_archive_parse_file_progress(const file_archive_transfer_t &state);

// The whole walk in one call; false when it failed.
bool file_archive_parse_file(std::string_view path, const file_archive_file_cb &callback);

// The names of the files with one of the extensions ("gba|bin"), or of all members for null. An
// unreadable archive gives an empty list.
[[nodiscard]] string_list file_archive_get_file_list(std::string_view path, const char *extensions);
