/*
 * Reads whole files into memory and gives stdio streams and bare descriptors one interface. The
 * whole-file readers share read_file, which opens the file, empties the caller's buffer and fills
 * it through read_to_end; after a failure the buffer is empty, and errno tells the saved-data
 * readers whether the file was absent. Whole-file writing goes to file_replace. A VFILE from
 * zelto_fopen holds either a stream or a descriptor, and the calls on it choose by whether `fp` is
 * set.
 */
#include "ruzidaze-common/file/vfile.h"

#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/utils/allocation.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr unsigned VFILE_MODE_MASK = 0xFF;
constexpr mode_t NEW_FILE_MODE = 0666; // less the umask
constexpr size_t UNSIZED_READ_STEP = 4096;

struct open_mode {
    const char *stream;
    int descriptor;
};

// By VFILE_MODE_ value. The 'e' closes the file when the program replaces itself.
constexpr std::array<open_mode, 3> open_modes = {{
    {"rbe", O_RDONLY},
    {"wbe", O_WRONLY | O_CREAT | O_TRUNC},
    {"w+e", O_RDWR},
}};

// Reads up to `limit` bytes.
template <typename Buffer>
bool read_to_end(const unique_fd &file, Buffer &contents, size_t limit = SIZE_MAX)
{
    struct stat status;
    if (fstat(file.get(), &status) != 0)
        return false;
    // A device has no end to read to, and a pipe or socket takes whatever another program writes.
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return true;
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        errno = EINVAL;
        return false;
    }

    // The spare byte lets the read that finds the end do so without growing the buffer.
    uint64_t room = std::min<uint64_t>(limit, S_ISREG(status.st_mode) ? uint64_t(status.st_size) + 1
                                                                      : UNSIZED_READ_STEP);
    size_t length = 0;
    // A 10-byte file gets room for 11: the first read brings 10, the second finds the end in the
    // spare byte, and the buffer is cut to 10. A file that reports size 0 yet has contents starts
    // with room 1 and grows to 4097, then 8194. Reaching `limit` is a success, so a caller learns
    // of a longer file only by asking for a byte more than it accepts.
    for (;;) {
        if (length == limit)
            break;
        if (length == room)
            room = std::min<uint64_t>(limit, room + std::max<uint64_t>(room, UNSIZED_READ_STEP));
        if (!try_resize(contents, room)) {
            errno = ENOMEM;
            return false;
        }
        const ssize_t count = read(file.get(), contents.data() + length, contents.size() - length);
        if (count == 0)
            break;
        if (count > 0)
            length += count;
        else if (errno != EINTR)
            return false;
    }
    contents.resize(length);
    return true;
}

template <typename Buffer>
bool read_file(std::string_view path, Buffer &contents, bool report, size_t limit = SIZE_MAX)
{
    const unique_fd file = zelto_open_for_reading(path);
    if (!file && report) {
        // Printing may change errno, which callers still read.
        const int error = errno;
        std::fprintf(stderr, "%s: Failed to open %s: %s\n", "zelto_read_file",
                     std::string(path).c_str(), std::strerror(error));
        errno = error;
    }

    contents.clear();
    if (file && read_to_end(file, contents, limit))
        return true;
    contents.clear();
    return false;
}

ssize_t stream_result(FILE *stream, size_t transferred)
{
    // A stream's error flag stays set, so it counts only when nothing moved; a partial transfer
    // returns its count.
    return transferred == 0 && std::ferror(stream) ? -1 : static_cast<ssize_t>(transferred);
}

} // namespace

unique_fd zelto_open_for_reading(std::string_view path)
{
    // Without O_NONBLOCK, opening a pipe that nobody writes to would wait for a writer. It changes
    // nothing for regular files.
    return unique_fd(open(std::string(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

bool zelto_read_file(std::string_view path, std::vector<uint8_t> &contents)
{
    return read_file(path, contents, true);
}

bool zelto_read_file(std::string_view path, std::string &contents)
{
    return read_file(path, contents, true);
}

bool zelto_try_read_file(std::string_view path, std::vector<uint8_t> &contents)
{
    return read_file(path, contents, false);
}

bool zelto_try_read_file(std::string_view path, std::string &contents)
{
    return read_file(path, contents, false);
}

saved_data zelto_read_saved_data(std::string_view path, std::vector<uint8_t> &contents,
                                 size_t limit)
{
    if (read_file(path, contents, false, limit))
        return saved_data::read;
    // Only ENOENT counts as absent; a refused permission or a pipe gives unreadable.
    return errno == ENOENT ? saved_data::absent : saved_data::unreadable;
}

saved_data zelto_read_save_file(std::string_view path, std::vector<uint8_t> &contents)
{
    // The extra byte tells a file of exactly the largest size, which passes, from a longer one,
    // which is refused. After a failure the buffer is empty, so `found` goes back as it is.
    const saved_data found = zelto_read_saved_data(path, contents, LARGEST_SAVE_FILE + 1);
    if (contents.size() <= LARGEST_SAVE_FILE)
        return found;
    contents.clear();
    errno = EFBIG;
    return saved_data::unreadable;
}

bool zelto_write_file(std::string_view path, const void *data, size_t size)
{
    return file_replace(path, std::span(static_cast<const uint8_t *>(data), size));
}

std::unique_ptr<VFILE> zelto_fopen(std::string_view path, unsigned mode)
{
    if ((mode & VFILE_MODE_MASK) >= open_modes.size()) {
        errno = EINVAL;
        return nullptr;
    }

    const open_mode &how = open_modes[mode & VFILE_MODE_MASK];
    const std::string name(path);
    auto file = std::make_unique<VFILE>();
    if (mode & VFILE_HINT_UNBUFFERED)
        file->fd.reset(open(name.c_str(), how.descriptor | O_CLOEXEC, NEW_FILE_MODE));
    else
        file->fp.reset(std::fopen(name.c_str(), how.stream));
    if (!file->fp && !file->fd)
        return nullptr;
    return file;
}

int zelto_fclose(std::unique_ptr<VFILE> file)
{
    if (!file)
        return -1;
    // The stream is released first, so that its owner does not close it again. Closing also
    // flushes, so a late write error shows here as -1.
    const bool closed = file->fp ? std::fclose(file->fp.release()) == 0 : file->fd.reset();
    return closed ? 0 : -1;
}

int64_t zelto_fseek(VFILE &file, int64_t offset, int whence)
{
    // On success a stream gives 0 and a descriptor its new offset; on failure both give -1.
    return file.fp ? fseeko(file.fp.get(), offset, whence) : lseek(file.fd.get(), offset, whence);
}

int64_t zelto_ftell(VFILE &file)
{
    return file.fp ? ftello(file.fp.get()) : lseek(file.fd.get(), 0, SEEK_CUR);
}

void zelto_frewind(VFILE &file)
{
    zelto_fseek(file, 0, SEEK_SET);
}

int64_t zelto_fsize(VFILE &file)
{
    // Bytes still waiting in a stream's buffer are not part of this size.
    struct stat status;
    return fstat(zelto_get_fd(file), &status) == 0 ? status.st_size : -1;
}

ssize_t zelto_fread(VFILE &file, void *buffer, size_t size)
{
    // An old error on the stream would otherwise turn an empty request into -1.
    if (size == 0)
        return 0;
    if (!file.fp)
        return read(file.fd.get(), buffer, size);
    return stream_result(file.fp.get(), std::fread(buffer, 1, size, file.fp.get()));
}

ssize_t zelto_fwrite(VFILE &file, const void *data, size_t size)
{
    if (size == 0)
        return 0;
    if (!file.fp)
        return write(file.fd.get(), data, size);
    return stream_result(file.fp.get(), std::fwrite(data, 1, size, file.fp.get()));
}

int zelto_get_fd(VFILE &file)
{
    return file.fp ? fileno(file.fp.get()) : file.fd.get();
}
