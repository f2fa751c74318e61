#include "ruzidaze-common/queues/fifo_buffer.h"

#include <algorithm>

namespace {

size_t advance(const fifo_buffer_t &fifo, size_t offset, size_t distance)
{
    offset += distance;
    return offset >= fifo.buffer.size() ? offset - fifo.buffer.size() : offset;
}

} // namespace

fifo_buffer_t fifo_new(size_t capacity)
{
    return {.buffer = std::vector<uint8_t>(capacity + 1)};
}

void fifo_clear(fifo_buffer_t &fifo)
{
    fifo.first = 0;
    fifo.end = 0;
}

size_t fifo_read_avail(const fifo_buffer_t &fifo)
{
    return advance(fifo, fifo.end, fifo.buffer.size() - fifo.first);
}

size_t fifo_write_avail(const fifo_buffer_t &fifo)
{
    return fifo.buffer.size() - 1 - fifo_read_avail(fifo);
}

void fifo_write(fifo_buffer_t &fifo, const void *data, size_t size)
{
    const auto *source = static_cast<const uint8_t *>(data);
    const size_t before_wrap = std::min(size, fifo.buffer.size() - fifo.end);
    std::copy_n(source, before_wrap, fifo.buffer.data() + fifo.end);
    std::copy_n(source + before_wrap, size - before_wrap, fifo.buffer.data());
    fifo.end = advance(fifo, fifo.end, size);
}

void fifo_read(fifo_buffer_t &fifo, void *data, size_t size)
{
    auto *target = static_cast<uint8_t *>(data);
    const size_t before_wrap = std::min(size, fifo.buffer.size() - fifo.first);
    std::copy_n(fifo.buffer.data() + fifo.first, before_wrap, target);
    std::copy_n(fifo.buffer.data(), size - before_wrap, target + before_wrap);
    fifo.first = advance(fifo, fifo.first, size);
}
