// What running generated code asks of a MIPS host.
#include "cores/gba/cpu/code_cache.h"
#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/cpu/processor.h"
#include "cores/gba/cpu/runtime.h"
#include "cores/gba/system/io_writes.h"
#include "cores/gba/system/timers.h"
#include "cores/gba/system/timing.h"

#include <cstddef>
#include <sys/cachectl.h>
#include <sys/mman.h>

namespace gba {
namespace {

// What the assembly sources take for granted.
static_assert(offsetof(cpu_context_record, reg) == 32768);
static_assert(REG_PC == 15 && REG_CPSR == 20 && CHANGED_PC_STATUS == 31);
static_assert(sizeof(code_metadata_entry) == 8 && offsetof(code_metadata_entry, flags) == 6);
static_assert(FRAME_CYCLES == 280896 && CPU_ALERT_HALT == 1);
static_assert(static_cast<uint32_t>(instruction_set::thumb) == 1);
static_assert(sizeof(timer_record) == 32 && offsetof(timer_record, count) == 0 &&
              offsetof(timer_record, reload) == 4 && offsetof(timer_record, prescale) == 8 &&
              offsetof(timer_record, status) == 28 && TIMER_PRESCALE == 1 && TIMER_STRIDE == 4);
static_assert(offsetof(timing_record, execute_cycles) == 4 &&
              offsetof(timing_record, video_count) == 8 &&
              offsetof(timing_record, slice_cycles_left) == 12 &&
              offsetof(timing_record, slice_steps) == 16);

// A jump keeps the top four bits of its own address.
uint32_t jump_area_of(auto *place)
{
    return mips32::address_of(place) >> 28;
}

const char *prepare_caches()
{
    const std::span<uint32_t> caches = code_cache_memory();
    const uint32_t area = jump_area_of(execute_arm_translate);
    if (jump_area_of(&caches.front()) != area || jump_area_of(&caches.back()) != area)
        return "The recompiler's caches lie too far from the program's code.";
    if (mprotect(caches.data(), caches.size_bytes(), PROT_READ | PROT_WRITE | PROT_EXEC) != 0)
        return "The system refuses the executable memory that the recompiler needs.";
    return nullptr;
}

} // namespace

processor_driver processor = {prepare_caches, execute_arm_translate};

void Ombrel_MakeCodeVisible(void *code, uint32_t size)
{
    cacheflush(code, static_cast<int>(size), BCACHE);
}

} // namespace gba
