/*
 * Gives time and ticks from the monotonic clock, reports the processor's count and SIMD features,
 * and keeps two tables of performance counters, one for the frontend and one for cores. Both
 * tables are filled through `enter` and logged through `report`.
 */
#include "runtime/performance.h"

#include "frontend/drivers/linux_cpu.h"
#include "runtime/log.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <ctime>
#include <span>
#include <unistd.h>

namespace {

constexpr uint64_t NANOSECONDS_PER_SECOND = 1'000'000'000;
constexpr int64_t MICROSECONDS_PER_SECOND = 1'000'000;
constexpr int NANOSECONDS_PER_MICROSECOND = 1000;

// The first `count` slots are in use. They point to counters owned elsewhere, which must outlive
// their stay in the table.
struct counter_table {
    std::array<zelto_perf_counter *, MAX_COUNTERS> slots{};
    unsigned count = 0;
};

counter_table frontend_counters;
counter_table core_counters;

timespec monotonic_time()
{
    timespec now;
    return clock_gettime(CLOCK_MONOTONIC, &now) == 0 ? now : timespec{};
}

void enter(counter_table &table, zelto_perf_counter *counter)
{
    // When the table is full the counter stays unmarked, so it can still register after a clear.
    if (!counter || counter->registered || table.count == MAX_COUNTERS)
        return;
    table.slots[table.count++] = counter;
    counter->registered = true;
}

void report(const counter_table &table, const char *owner)
{
    KESTA_LOG("[PERF]: Performance counters (%s):\n", owner);
    for (const zelto_perf_counter *counter : std::span(table.slots).first(table.count)) {
        // A counter that never ran is skipped, which also keeps the division below from a zero
        // divisor.
        if (counter->call_cnt != 0)
            KESTA_LOG("[PERF]: Avg (%s): %" PRIu64 " ticks, %" PRIu64 " runs.\n", counter->ident,
                      counter->total / counter->call_cnt, counter->call_cnt);
    }
}

} // namespace

int64_t zelto_get_time_usec()
{
    const timespec now = monotonic_time();
    // Rounds to the nearest microsecond: 1499 ns gives 1, and 1500 ns gives 2.
    return now.tv_sec * MICROSECONDS_PER_SECOND +
           (now.tv_nsec + NANOSECONDS_PER_MICROSECOND / 2) / NANOSECONDS_PER_MICROSECOND;
}

zelto_perf_tick_t zelto_get_perf_counter()
{
    const timespec now = monotonic_time();
    // One tick is one nanosecond. The 64-bit constant makes the multiplication 64 bits wide.
    return now.tv_sec * NANOSECONDS_PER_SECOND + now.tv_nsec;
}

unsigned zelto_get_cpu_cores()
{
    // `sysconf` gives -1 on failure, which becomes one core.
    return std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L);
}

uint64_t zelto_get_cpu_features()
{
    const bool neon = linux_get_cpu_features() & CPU_ARM_FEATURE_NEON;
    const bool vfpv3 = linux_get_cpu_features() & CPU_ARM_FEATURE_VFPV3;
    KESTA_LOG("[CPUID]: Features:%s%s\n", neon ? " NEON" : "", vfpv3 ? " VFPv3" : "");
    return (neon ? ZELTO_SIMD_NEON : 0) | (vfpv3 ? ZELTO_SIMD_VFPV3 : 0);
}

void kesta_perf_register(zelto_perf_counter *counter)
{
    if (*perfcnt_enable_ptr())
        enter(frontend_counters, counter);
}

void zelto_perf_register(zelto_perf_counter *counter)
{
    enter(core_counters, counter);
}

void zelto_perf_clear()
{
    // Cores are linked in, so their counters live on and must be able to register again.
    for (zelto_perf_counter *counter : std::span(core_counters.slots).first(core_counters.count))
        counter->registered = false;
    // Emptied only after the loop, which needs the pointers to reset the marks.
    core_counters = {};
}

void kesta_perf_log()
{
    // Frontend counters depend on this switch both here and on registering; core counters do not.
    if (*perfcnt_enable_ptr())
        report(frontend_counters, "Kestavane");
}

void zelto_perf_log()
{
    report(core_counters, "libzelto");
}

zelto_perf_counter **zelto_get_perf_counter_kesta()
{
    return frontend_counters.slots.data();
}

unsigned zelto_get_perf_count_kesta()
{
    return frontend_counters.count;
}

zelto_perf_counter **zelto_get_perf_counter_ruzidaze()
{
    return core_counters.slots.data();
}

unsigned zelto_get_perf_count_ruzidaze()
{
    return core_counters.count;
}
