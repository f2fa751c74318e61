/*
 * Checks the text that the log functions write and the table of performance counters, mostly by
 * comparing the whole log with the expected lines. Verbosity, the log file, the last error and the
 * counters are shared by the whole process, so a test sets up the part it relies on before it
 * calls anything. The counters report through the same log, which is why both are tested together.
 */
#include "runtime/log.h"

#include "runtime/performance.h"
#include "support/service_fixture.h"

#include <array>

namespace {

using namespace test;
using Log = service_fixture;
using Counters = service_fixture;

// The arguments change a variable, which shows whether they were evaluated at all. Once verbosity
// is off the count stays at 2, so an argument of these macros must not do work that the program
// needs.
TEST_F(Log, IsSilentAndEvaluatesNothingWithoutVerbosity)
{
    start_log();
    int evaluated = 0;
    KESTA_WARN("%d\n", ++evaluated);
    KESTA_ERR("%d\n", ++evaluated);
    *zelto_main_verbosity() = false;
    KESTA_LOG("%d\n", ++evaluated);
    KESTA_ERR("%d\n", ++evaluated);
    EXPECT_EQ(evaluated, 2);
    EXPECT_EQ(log_text(), "Kestavane [WARN] :: 1\nKestavane [ERROR] :: 2\n");
}

// A text that does not end its line, as a core's may not, still gets a line of its own.
TEST_F(Log, EachCallIsALine)
{
    start_log();
    KESTA_LOG("%s", "visible.");
    // A line break inside the text does not start a second entry: the prefix is written once per
    // call.
    KESTA_WARN("two\nlines");
    kesta_notice("noticed");
    EXPECT_EQ(log_text(), "Kestavane [INFO] :: visible.\nKestavane [WARN] :: two\nlines\n"
                          "Kestavane [WARN] :: noticed\n");
}

TEST_F(Log, FallsBackToStandardError)
{
    start_log();
    zelto_main_log_file_deinit();
    EXPECT_EQ(zelto_main_log_file(), stderr);
    // The folder does not exist, so the file cannot be opened, and the log must still have
    // somewhere to go.
    zelto_main_log_file_init("absent/log");
    EXPECT_EQ(zelto_main_log_file(), stderr);
}

// No log is opened here. The later error replaces the earlier one and is kept formatted, with its
// line end.
TEST_F(Log, RemembersTheLastErrorOnRequestEvenWhileSilent)
{
    zelto_main_clear_last_error();
    KESTA_ERR("first\n");
    KESTA_ERR("error %d\n", 2);
    EXPECT_EQ(zelto_main_last_error(), "error 2\n");
}

TEST_F(Counters, CountOnlyWhileEnabledAndReportTheirAverage)
{
    start_log();
    zelto_perf_counter used = {}, unused = {};
    const auto run = [&] { const perf_scope timed(used, "used"); };
    // Counting is still off, so this run must not even register the counter.
    run();
    EXPECT_EQ(zelto_get_perf_count_kesta(), 0u);

    *perfcnt_enable_ptr() = true;
    // Registered but never run, this counter is left out of the report, where its average would
    // mean dividing by zero runs.
    kesta_perf_init(&unused, "unused");
    for (int i = 0; i < 3; i++)
        run();
    // The measured time is replaced by a fixed one, so the average does not depend on the machine:
    // 302 ticks over 3 runs give 100, rounded down.
    used.total = 302;
    kesta_perf_log();
    EXPECT_EQ(log_text(), "Kestavane [INFO] :: [PERF]: Performance counters (Kestavane):\n"
                          "Kestavane [INFO] :: [PERF]: Avg (used): 100 ticks, 3 runs.\n");
}

TEST_F(Counters, AFullTableTakesNoMoreUntilItIsCleared)
{
    // One counter more than the table holds; the last must be turned away and stay unmarked.
    std::array<zelto_perf_counter, MAX_COUNTERS + 1> counters = {};
    for (zelto_perf_counter &counter : counters)
        zelto_perf_register(&counter);
    EXPECT_EQ(zelto_get_perf_count_ruzidaze(), MAX_COUNTERS);
    EXPECT_FALSE(counters.back().registered);

    zelto_perf_clear();
    // This counter was in the table before. That it gets in again, at the first place, shows that
    // clearing also lets old counters register anew.
    zelto_perf_register(&counters[5]);
    EXPECT_EQ(zelto_get_perf_counter_ruzidaze()[0], &counters[5]);
    EXPECT_EQ(zelto_get_perf_counter_ruzidaze()[1], nullptr);
}

} // namespace
