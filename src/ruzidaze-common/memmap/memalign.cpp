/*
 * Wraps posix_memalign, raising a small boundary to the pointer size it demands; std::free
 * releases such blocks.
 */
#include "ruzidaze-common/memmap/memalign.h"

#include <algorithm>
#include <cstdlib>

void *memalign_alloc(size_t boundary, size_t size)
{
    void *block = nullptr;
    return posix_memalign(&block, std::max(boundary, sizeof(void *)), size) == 0 ? block : nullptr;
}

void memalign_free(void *block)
{
    std::free(block);
}
