// The monotonic clock, the processor queries and the performance counters.
//
// Counters are off by default, and then cost one flag test. They take no lock: each is started and
// stopped by one thread. The `zelto_` functions are also what a core gets as its performance
// interface.
#pragma once

#include "api/ruzidaze.h"

#include <cstdint>

/// The slots in each of the two counter tables, the frontend's and the core's.
constexpr unsigned MAX_COUNTERS = 64;

/// The address of the switch for all counters, which is off at start.
inline bool *perfcnt_enable_ptr()
{
    static constinit bool enabled = false;
    return &enabled;
}

/// The monotonic clock in microseconds, rounded; 0 when the clock fails.
int64_t zelto_get_time_usec();

/// The monotonic clock in ticks of one nanosecond; 0 when the clock fails.
zelto_perf_tick_t zelto_get_perf_counter();

/// The number of processors online, at least 1.
unsigned zelto_get_cpu_cores();

/// Bits of the mask of processor features.
constexpr uint64_t ZELTO_SIMD_NEON = 1 << 5;
constexpr uint64_t ZELTO_SIMD_VFPV3 = 1 << 16;

/// The core API's SIMD mask of this processor. Logs the features.
uint64_t zelto_get_cpu_features();

/// Enters a counter into the frontend's table, once, unless counters are off or the table is full.
/// The counter must live for the rest of the run.
void kesta_perf_register(zelto_perf_counter *counter);

/// Names a counter and registers it; cheap enough to call before every start.
inline void kesta_perf_init(zelto_perf_counter *counter, const char *name)
{
    counter->ident = name;
    if (*perfcnt_enable_ptr())
        kesta_perf_register(counter);
}

/// Enters a counter into the core's table, once, even while counters are off.
void zelto_perf_register(zelto_perf_counter *counter);

/// Empties the core's table.
void zelto_perf_clear();

inline void zelto_perf_start(zelto_perf_counter *counter)
{
    if (*perfcnt_enable_ptr() && counter) {
        counter->call_cnt++;
        counter->start = zelto_get_perf_counter();
    }
}

inline void zelto_perf_stop(zelto_perf_counter *counter)
{
    if (*perfcnt_enable_ptr() && counter)
        counter->total += zelto_get_perf_counter() - counter->start;
}

/// Times the rest of a scope on a frontend counter:
///
///     static zelto_perf_counter counter;
///     const perf_scope timed(counter, "audio_convert_s16");
struct perf_scope {
    perf_scope(zelto_perf_counter &timed, const char *name)
    {
        if (*perfcnt_enable_ptr()) {
            counter = &timed;
            kesta_perf_init(counter, name);
            zelto_perf_start(counter);
        }
    }
    ~perf_scope()
    {
        if (counter)
            zelto_perf_stop(counter);
    }
    perf_scope(const perf_scope &) = delete;
    perf_scope &operator=(const perf_scope &) = delete;

    zelto_perf_counter *counter = nullptr;
};

/// Logs the average of every frontend counter that has run; nothing while counters are off.
void kesta_perf_log();

/// Logs the average of every core counter that has run.
void zelto_perf_log();

/// The frontend's table of `MAX_COUNTERS` slots (null where unused), and how many are in use.
zelto_perf_counter **zelto_get_perf_counter_kesta();
unsigned zelto_get_perf_count_kesta();

/// The same for the core.
zelto_perf_counter **zelto_get_perf_counter_ruzidaze();
unsigned zelto_get_perf_count_ruzidaze();
