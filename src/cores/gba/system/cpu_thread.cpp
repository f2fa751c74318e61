/*
 * Lets the endless processor loop share one thread with the frontend: zelto_run() switches to its
 * coroutine, and the timing loop switches back once a frame.
 */
#include "cores/gba/system/cpu_thread.h"

#include "cores/gba/cpu/processor.h"
#include "cores/gba/system/coroutine.h"
#include "cores/gba/system/timing.h"

namespace gba {
namespace {

constexpr size_t CPU_STACK_SIZE = 256 * 1024;

coroutine *main_thread;
coroutine *cpu_thread;

void cpu_thread_entry()
{
    processor.run(resume_gba());
}

} // namespace

bool start_cpu_thread()
{
    stop_cpu_thread();
    main_thread = co_active();
    cpu_thread = co_create(CPU_STACK_SIZE, cpu_thread_entry);
    return cpu_thread != nullptr;
}

void stop_cpu_thread()
{
    // Call it from the main stack, as this unmaps the coroutine's. Null is ignored, so repeated
    // calls are harmless.
    co_delete(cpu_thread);
    cpu_thread = nullptr;
}

void switch_to_cpu_thread()
{
    if (cpu_thread)
        co_switch(cpu_thread);
}

void switch_to_main_thread()
{
    co_switch(main_thread);
}

} // namespace gba
