// Coroutines: further stacks on the calling thread, with explicit switches between them. The
// emulated processor never returns from its code, so it runs on one of these.
#pragma once

#include <cstddef>

namespace gba {

struct coroutine;

// The one that runs now; at first, the thread's own context.
coroutine *co_active();

// A suspended coroutine that will start in `entry`, which must not return. Null on failure.
coroutine *co_create(size_t stack_size, void (*entry)());

// Resumes `target`, and returns when something switches back.
void co_switch(coroutine *target);

// Discards a suspended coroutine without unwinding it, so nothing that has a destructor may be
// alive on its stack. Null is ignored.
void co_delete(coroutine *target);

} // namespace gba
