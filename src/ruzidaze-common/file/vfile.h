// Reading and writing files: whole, or through a handle over a buffered stream or a descriptor.
#pragma once

#include "ruzidaze-common/file/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// ---- Whole files

// Replaces `contents` by the file's; they are empty after a failure. A file that cannot be opened
// is reported on standard error. The size that the file claims is only a hint, as under /sys.
[[nodiscard]] bool zelto_read_file(std::string_view path, std::vector<uint8_t> &contents);
[[nodiscard]] bool zelto_read_file(std::string_view path, std::string &contents);

// The same without the message, for a file that may well be missing; errno says what went wrong.
[[nodiscard]] bool zelto_try_read_file(std::string_view path, std::vector<uint8_t> &contents);
[[nodiscard]] bool zelto_try_read_file(std::string_view path, std::string &contents);

// What a read of a player's saved data found.
enum class saved_data {
    read,
    absent,
    unreadable
};

// Reads at most `limit` bytes of a file that a game keeps its progress in; `contents` are empty
// unless it was read, and errno says why not. Only a missing file counts as absent: one that is
// there but cannot be read must never be replaced, since the game starts without what it holds.
[[nodiscard]] saved_data zelto_read_saved_data(std::string_view path,
                                               std::vector<uint8_t> &contents,
                                               size_t limit = SIZE_MAX);

// The largest file that a game's save memory is kept in, far beyond any cartridge's memory: a
// larger file is something else, and is neither taken for a save nor written over.
constexpr size_t LARGEST_SAVE_FILE = 16 << 20;

// zelto_read_saved_data of a save memory's file: a larger one than that is unreadable, with
// errno EFBIG.
[[nodiscard]] saved_data zelto_read_save_file(std::string_view path,
                                              std::vector<uint8_t> &contents);

// What the player is told when that happens.
constexpr const char *SAVED_DATA_UNREADABLE =
    "The save file cannot be read; nothing will be saved.";

// Writes a whole file through file_replace.
[[nodiscard]] bool zelto_write_file(std::string_view path, const void *data, size_t size);

// ---- Handles

// A descriptor to read the file through; none, with errno set, when it cannot be opened. Unlike a
// plain open it does not hang on a pipe that has no writer.
[[nodiscard]] unique_fd zelto_open_for_reading(std::string_view path);

// One mode, optionally combined with hints.
constexpr unsigned VFILE_MODE_READ = 0;
constexpr unsigned VFILE_MODE_WRITE = 1;
constexpr unsigned VFILE_MODE_READ_WRITE = 2; // a stream creates or truncates, a descriptor neither
constexpr unsigned VFILE_HINT_UNBUFFERED = 1 << 8; // use a descriptor in place of a stream
constexpr unsigned VFILE_HINT_MMAP = 1 << 9;       // accepted and ignored

struct stream_closer {
    void operator()(FILE *stream) const { std::fclose(stream); }
};

using unique_stream = std::unique_ptr<FILE, stream_closer>;

// Exactly one of the two is open. Dropping the handle closes the file.
struct VFILE {
    unique_stream fp;
    unique_fd fd;
};

// Null, with errno set, when the file cannot be opened.
[[nodiscard]] std::unique_ptr<VFILE> zelto_fopen(std::string_view path, unsigned mode);

// Closes and reports whether everything written has reached the system: 0 or -1.
int zelto_fclose(std::unique_ptr<VFILE> file);

// Negative on failure. Ask zelto_ftell for the position.
int64_t zelto_fseek(VFILE &file, int64_t offset, int whence);
int64_t zelto_ftell(VFILE &file);
void zelto_frewind(VFILE &file);

// The size of the file as the system sees it, without what a stream still buffers; -1 on failure.
int64_t zelto_fsize(VFILE &file);

// The number of bytes transferred, which is short at the end of the file; -1 after an error that
// let none through.
ssize_t zelto_fread(VFILE &file, void *buffer, size_t size);
ssize_t zelto_fwrite(VFILE &file, const void *data, size_t size);

int zelto_get_fd(VFILE &file);
