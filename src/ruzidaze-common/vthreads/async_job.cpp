/*
 * Runs delayed tasks one after another on a worker thread, earliest due first. Adding a job puts
 * it in a queue under the lock and signals the semaphore, on which the worker sleeps until a job
 * is due or the queue changes.
 */
#include "ruzidaze-common/vthreads/async_job.h"

#include "ruzidaze-common/vthreads/ssem.h"

#include <atomic>
#include <chrono>
#include <map>
#include <optional>

using job_clock = std::chrono::steady_clock;

struct async_job_t {
    slock_t lock;
    std::multimap<job_clock::time_point, async_task_t> pending; // by when due; under the lock
    ssem_t sem; // wakes the worker for a new job and for the end
    std::atomic<bool> finish = false;
    sthread_ptr thread;
};

namespace {

// In microseconds; nothing without a job.
std::optional<int64_t> time_until_first(async_job_t &jobs)
{
    const slock_guard guard(jobs.lock);
    if (jobs.pending.empty())
        return std::nullopt;
    const job_clock::duration left = jobs.pending.begin()->first - job_clock::now();
    // Rounding up keeps a job from running a fraction of a microsecond early. An overdue job gives
    // 0 or less.
    return std::chrono::ceil<std::chrono::microseconds>(left).count();
}

async_task_t take_first(async_job_t &jobs)
{
    const slock_guard guard(jobs.lock);
    // Only the worker removes jobs, so the one it has just seen is still there. The lock is
    // released before the task runs, so a task may add jobs.
    return std::move(jobs.pending.extract(jobs.pending.begin()).mapped());
}

void run_jobs(async_job_t &jobs)
{
    // Checked before each job, so those still pending at the end are dropped without running.
    while (!jobs.finish) {
        const std::optional<int64_t> wait = time_until_first(jobs);
        if (!wait)
            ssem_wait(jobs.sem);
        else if (*wait > 0)
            ssem_wait_timeout(jobs.sem, *wait);
        else
            take_first(jobs)();
    }
}

} // namespace

async_job_ptr async_job_new()
{
    async_job_ptr jobs(new async_job_t);
    jobs->thread = sthread_create([queue = jobs.get()] { run_jobs(*queue); });
    if (!jobs->thread)
        return nullptr;
    return jobs;
}

void async_job_free(async_job_t *jobs)
{
    if (!jobs)
        return;
    // Set before the signal; otherwise the worker could wake, see no change and sleep again.
    jobs->finish = true;
    ssem_signal(jobs->sem);
    // The worker uses the queue until it returns, so the join must precede the delete.
    sthread_join(jobs->thread);
    delete jobs;
}

int async_job_add(async_job_t *jobs, async_task_t task, int64_t delay_us)
{
    if (!jobs)
        return -1;
    {
        const slock_guard guard(jobs->lock);
        jobs->pending.emplace(job_clock::now() + std::chrono::microseconds(delay_us),
                              std::move(task));
    }
    // Wakes the worker even from a timed wait, since the new job may be due before the one it
    // waits for.
    ssem_signal(jobs->sem);
    return 0;
}
