// A ring of bytes between a producer and a consumer. It does not lock, and it does not check: ask
// for the available bytes before each transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct fifo_buffer_t {
    // One byte always stays unused, which tells a full ring from an empty one.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(1);
    size_t first = 0; // where the next read starts
    size_t end = 0;   // where the next write starts
};

[[nodiscard]] fifo_buffer_t fifo_new(size_t capacity);
void fifo_clear(fifo_buffer_t &fifo);

size_t fifo_read_avail(const fifo_buffer_t &fifo);
size_t fifo_write_avail(const fifo_buffer_t &fifo);

void fifo_write(fifo_buffer_t &fifo, const void *data, size_t size);
void fifo_read(fifo_buffer_t &fifo, void *data, size_t size);
