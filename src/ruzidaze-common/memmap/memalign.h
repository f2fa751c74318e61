// Memory with a chosen alignment.
#pragma once

#include <cstddef>
#include <memory>

// `boundary` is a power of two. The block is not cleared; null when memory runs out.
[[nodiscard]] void *memalign_alloc(size_t boundary, size_t size);
void memalign_free(void *block);

struct memalign_deleter {
    void operator()(void *block) const { memalign_free(block); }
};

// Owns a block from memalign_alloc as an array of T.
template <typename T> using memalign_ptr = std::unique_ptr<T[], memalign_deleter>;
