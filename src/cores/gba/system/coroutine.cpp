// POSIX has one portable way onto another stack: a signal handler. The handler notes its position
// and returns, and the first switch jumps back into the frame that it left behind.
//
// A fortified siglongjmp refuses such jumps, so this file is built without _FORTIFY_SOURCE.
#include "cores/gba/system/coroutine.h"

#include "ruzidaze-common/utils/scope_guard.h"

#include <csetjmp>
#include <csignal>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

// Present under AddressSanitizer, which has to be told which stack is in use.
extern "C" {
[[gnu::weak]] void __sanitizer_start_switch_fiber(void **fake_stack, const void *bottom,
                                                  size_t size);
[[gnu::weak]] void __sanitizer_finish_switch_fiber(void *fake_stack, const void **old_bottom,
                                                   size_t *old_size);
}

namespace gba {

struct coroutine {
    sigjmp_buf context;
    void (*entry)();
    const void *stack; // its lowest address
    size_t stack_size;
    void *mapping; // the stack and, below it, a guard page
    size_t mapping_size;
};

namespace {

coroutine co_primary;
coroutine *co_running = &co_primary;
coroutine *co_previous;
coroutine *volatile creating;

void announce_arrival(void *fake_stack)
{
    if (__sanitizer_finish_switch_fiber)
        __sanitizer_finish_switch_fiber(fake_stack, &co_previous->stack, &co_previous->stack_size);
}

void springboard(int)
{
    if (sigsetjmp(creating->context, 0) == 0)
        return;
    announce_arrival(nullptr);
    co_running->entry();
}

// Runs the springboard once on `stack`, and puts the process's signal settings back.
bool visit_stack(void *stack, size_t size)
{
    stack_t ours{};
    stack_t old_stack{};
    ours.ss_sp = stack;
    ours.ss_size = size;
    if (sigaltstack(&ours, &old_stack) != 0)
        return false;
    const scope_guard restore_stack([&] { sigaltstack(&old_stack, nullptr); });

    struct sigaction action = {};
    struct sigaction old_action = {};
    action.sa_handler = springboard;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGUSR1, &action, &old_action) != 0)
        return false;
    const scope_guard restore_action([&] { sigaction(SIGUSR1, &old_action, nullptr); });

    // A launcher may have started us with the signal blocked.
    sigset_t wanted;
    sigset_t old_mask;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGUSR1);
    if (pthread_sigmask(SIG_UNBLOCK, &wanted, &old_mask) != 0)
        return false;
    const scope_guard restore_mask([&] { pthread_sigmask(SIG_SETMASK, &old_mask, nullptr); });

    return raise(SIGUSR1) == 0;
}

} // namespace

coroutine *co_active()
{
    return co_running;
}

coroutine *co_create(size_t stack_size, void (*entry)())
{
    std::unique_ptr<coroutine> record(new (std::nothrow) coroutine{});
    if (!record)
        return nullptr;

    const auto guard_size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    record->mapping_size = guard_size + stack_size;
    record->mapping = mmap(nullptr, record->mapping_size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (record->mapping == MAP_FAILED)
        return nullptr;

    void *stack = static_cast<char *>(record->mapping) + guard_size;
    record->entry = entry;
    record->stack = stack;
    record->stack_size = stack_size;
    creating = record.get();
    if (mprotect(record->mapping, guard_size, PROT_NONE) == 0 && visit_stack(stack, stack_size))
        return record.release();

    co_delete(record.release());
    return nullptr;
}

void co_switch(coroutine *target)
{
    void *fake_stack = nullptr;
    if (sigsetjmp(co_running->context, 0) != 0) {
        announce_arrival(fake_stack);
        return;
    }
    co_previous = co_running;
    co_running = target;
    if (__sanitizer_start_switch_fiber)
        __sanitizer_start_switch_fiber(&fake_stack, target->stack, target->stack_size);
    siglongjmp(target->context, 1);
}

void co_delete(coroutine *target)
{
    if (!target)
        return;
    munmap(target->mapping, target->mapping_size);
    delete target;
}

} // namespace gba
