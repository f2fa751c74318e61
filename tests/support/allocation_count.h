// Counts the allocations of the calling thread, for tests that something allocates nothing. The
// sanitizers bring operators of their own; there COUNTS_ALLOCATIONS stays undefined.
#pragma once

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define COUNTS_ALLOCATIONS
extern thread_local unsigned allocations;
#endif
