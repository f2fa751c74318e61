#include "support/allocation_count.h"

#include <cstdlib>
#include <new>

#ifdef COUNTS_ALLOCATIONS
thread_local unsigned allocations;

void *operator new(size_t size)
{
    ++allocations;
    return std::malloc(size ? size : 1);
}
#endif
