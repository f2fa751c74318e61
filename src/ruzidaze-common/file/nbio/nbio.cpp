/*
 * Moves a file between a stdio stream and one buffer, a step per call. Beginning an operation
 * rewinds the stream and resets the progress, and each nbio_iterate then moves the next piece. The
 * state in `op` decides what is allowed: while it is reading or writing, the buffer is withheld,
 * and a new operation, a resize or a free aborts.
 */
#include "ruzidaze-common/file/nbio/nbio.h"

#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sys/stat.h>

namespace {

enum class operation {
    none, // before the first one, and after one that failed
    reading,
    writing,
    complete,
};

// By nbio_mode.
constexpr std::array stream_modes = {"rbe", "wbe", "r+be", "rbe", "wbe", "r+be"};

} // namespace

struct nbio_t {
    unique_stream f;
    nbio_mode mode = NBIO_READ;
    std::vector<uint8_t> data;
    size_t progress = 0;
    operation op = operation::none;
};

namespace {

[[noreturn]] void abort_with(const char *message)
{
    std::puts(message);
    // abort need not flush the stream, so the message could be lost without this.
    std::fflush(stdout);
    std::abort();
}

bool is_busy(const nbio_t &handle)
{
    return handle.op == operation::reading || handle.op == operation::writing;
}

void begin(nbio_t &handle, operation op, const char *busy_message)
{
    if (is_busy(handle))
        abort_with(busy_message);
    // An update stream must be repositioned between reading and writing, and this also clears an
    // old error.
    std::rewind(handle.f.get());
    handle.progress = 0;
    handle.op = op;
}

bool transfer(nbio_t &handle, size_t amount)
{
    uint8_t *position = handle.data.data() + handle.progress;
    FILE *stream = handle.f.get();
    if (handle.op == operation::reading)
        return std::fread(position, 1, amount, stream) == amount;
    // Flushing at each step lets an error that the stream would hold back count against this step.
    return std::fwrite(position, 1, amount, stream) == amount && std::fflush(stream) == 0;
}

} // namespace

nbio_ptr nbio_open(std::string_view path, nbio_mode mode)
{
    nbio_ptr handle(new nbio_t);
    handle->mode = mode;
    handle->f.reset(std::fopen(std::string(path).c_str(), stream_modes[mode]));

    // Even an empty buffer needs an address, since null means failure.
    handle->data.reserve(1);
    struct stat status;
    if (!handle->f || fstat(fileno(handle->f.get()), &status) != 0 ||
        !try_resize(handle->data, status.st_size))
        return nullptr;
    return handle;
}

void nbio_begin_read(nbio_t &handle)
{
    begin(handle, operation::reading, "ERROR - attempted file read operation while busy");
}

void nbio_begin_write(nbio_t &handle)
{
    begin(handle, operation::writing, "ERROR - attempted file write operation while busy");
}

bool nbio_iterate(nbio_t &handle)
{
    if (!is_busy(handle))
        return true;

    const nbio_mode whole = handle.op == operation::reading ? NBIO_READ_WHOLE : NBIO_WRITE_WHOLE;
    const size_t remaining = handle.data.size() - handle.progress;
    // A chunked read of 150000 bytes takes three calls, of 65536, 65536 and 18928, the last equal
    // to what remains. An empty buffer completes at the first call.
    const size_t amount = handle.mode == whole ? remaining : std::min(remaining, NBIO_CHUNK_SIZE);
    if (!transfer(handle, amount))
        handle.op = operation::none;
    else if (amount == remaining)
        handle.op = operation::complete;
    handle.progress += amount;
    return !is_busy(handle);
}

void nbio_resize(nbio_t &handle, size_t length)
{
    if (is_busy(handle))
        abort_with("ERROR - attempted file resize operation while busy");
    if (length < handle.data.size())
        abort_with("ERROR - attempted file shrink operation, not implemented");
    // This may move the buffer, so a pointer from nbio_get_ptr must be fetched again. Counting as
    // complete lets a caller fill the buffer before its first write.
    handle.data.resize(length);
    handle.op = operation::complete;
}

uint8_t *nbio_get_ptr(nbio_t &handle, size_t *length)
{
    if (length)
        *length = handle.data.size();
    return handle.op == operation::complete ? handle.data.data() : nullptr;
}

void nbio_cancel(nbio_t &handle)
{
    // After a read cut short the buffer is reachable, but holds the file's bytes only up to
    // `progress`.
    handle.op = operation::complete;
}

void nbio_free(nbio_t *handle)
{
    if (handle && is_busy(*handle))
        abort_with("ERROR - attempted free() while busy");
    delete handle;
}
