#include "ruzidaze-common/dynamic/dylib.h"
#include "ruzidaze-common/vthreads/async_job.h"
#include "ruzidaze-common/vthreads/ssem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <unistd.h>

namespace {

TEST(Threads, ASemaphoreHandsWorkBackAndForth)
{
    ssem_t ping;
    ssem_t pong(1);
    int turns = 0;
    sthread_ptr thread = sthread_create([&] {
        for (int i = 0; i < 200; i++) {
            ssem_wait(ping);
            turns++;
            ssem_signal(pong);
        }
    });
    for (int i = 0; i < 200; i++) {
        ssem_wait(pong);
        EXPECT_EQ(turns, i);
        ssem_signal(ping);
    }
    sthread_join(thread);
    EXPECT_EQ(turns, 200);
}

TEST(Threads, ATimedWaitEndsByTheClockOrByASignal)
{
    slock_t lock;
    scond_t cond;
    sthread_ptr thread;
    const slock_guard guard(lock);

    // From nearly any starting moment this carries into the seconds.
    const auto start = std::chrono::system_clock::now();
    EXPECT_FALSE(scond_wait_timeout(cond, lock, 999'000));
    EXPECT_GE(std::chrono::system_clock::now() - start, std::chrono::milliseconds(998));

    thread = sthread_create([&] {
        const slock_guard inner(lock);
        scond_signal(cond);
    });
    EXPECT_TRUE(scond_wait_timeout(cond, lock, INT64_MAX));
}

TEST(Jobs, RunInOrderAndMayAddMore)
{
    std::string order;
    ssem_t queued;
    ssem_t done;
    const async_job_ptr jobs = async_job_new();
    async_job_add(jobs.get(), [&] {
        ssem_wait(queued);
        order += 'A';
        async_job_add(jobs.get(), [&] { ssem_signal(done); });
    });
    async_job_add(jobs.get(), [&] { order += 'B'; });
    async_job_add(jobs.get(), [&] { order += 'C'; });
    ssem_signal(queued);
    ssem_wait(done);
    EXPECT_EQ(order, "ABC");
}

TEST(Jobs, ADelayedOneHoldsUpNeitherTheOthersNorTheEnd)
{
    constexpr int64_t an_hour = 3'600'000'000;
    std::string order;
    ssem_t done;
    async_job_ptr jobs = async_job_new();
    async_job_add(
        jobs.get(), [&] { order += "never"; }, an_hour);
    async_job_add(jobs.get(), [&] { order += 'A'; });
    async_job_add(
        jobs.get(), [&] { ssem_signal(done); }, 20'000);
    ssem_wait(done);
    jobs.reset();
    EXPECT_EQ(order, "A");
}

TEST(Jobs, FreeingWaitsForTheRunningOneAndDropsTheRest)
{
    // Running them all would outlast the test's time limit.
    constexpr int job_count = 10000;
    const auto captured = std::make_shared<int>();
    std::atomic<int> begun = 0;
    std::atomic<int> ended = 0;
    ssem_t started;

    async_job_ptr jobs = async_job_new();
    for (int i = 0; i < job_count; i++) {
        async_job_add(jobs.get(), [&, captured] {
            begun++;
            ssem_signal(started);
            usleep(50'000);
            ended++;
        });
    }
    ssem_wait(started);
    jobs.reset();
    EXPECT_EQ(ended, begun);
    EXPECT_LT(begun, job_count);
    EXPECT_EQ(captured.use_count(), 1);
}

TEST(Libraries, FindSymbolsInALibraryAndInTheProgram)
{
    const dylib_t zlib = dylib_load("libz.so.1");
    ASSERT_TRUE(zlib) << dylib_error();
    EXPECT_NE(dylib_proc(zlib, "zlibVersion"), nullptr);
    EXPECT_EQ(dylib_proc(zlib, "no_such_symbol"), nullptr);
    EXPECT_NE(dylib_proc(nullptr, "getpid"), nullptr);
    EXPECT_FALSE(dylib_load(""));
}

} // namespace
