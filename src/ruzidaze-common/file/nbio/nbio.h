// Reading or writing a file in steps, so that a task can spread the work over many passes of the
// main loop. Beginning, resizing or freeing while an operation runs is a programming error and
// aborts: cancel first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

enum nbio_mode {
    NBIO_READ,
    NBIO_WRITE,
    NBIO_UPDATE,
    NBIO_READ_WHOLE, // in one step
    NBIO_WRITE_WHOLE,
    NBIO_UPDATE_WHOLE, // moves in chunks all the same
};

constexpr size_t NBIO_CHUNK_SIZE = 65536;

struct nbio_t;

void nbio_free(nbio_t *handle);

struct nbio_deleter {
    void operator()(nbio_t *handle) const { nbio_free(handle); }
};

using nbio_ptr = std::unique_ptr<nbio_t, nbio_deleter>;

// The buffer starts empty in the write modes, else with the size of the file. Null on failure.
[[nodiscard]] nbio_ptr nbio_open(std::string_view path, nbio_mode mode);

void nbio_begin_read(nbio_t &handle);
void nbio_begin_write(nbio_t &handle);

// Moves one chunk. True once the operation is over, whether it succeeded or not.
bool nbio_iterate(nbio_t &handle);

// Grows the buffer and keeps its contents. Shrinking aborts.
void nbio_resize(nbio_t &handle, size_t length);

// The buffer; null before the first operation, during one and after a failed one. `length`
// receives the buffer's size in any case.
uint8_t *nbio_get_ptr(nbio_t &handle, size_t *length);

void nbio_cancel(nbio_t &handle);
