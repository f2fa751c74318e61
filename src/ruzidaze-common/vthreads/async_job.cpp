#include "ruzidaze-common/vthreads/async_job.h"

#include "ruzidaze-common/vthreads/ssem.h"

#include <atomic>
#include <deque>

struct async_job_t {
    slock_t lock;
    std::deque<async_task_t> pending; // under the lock
    ssem_t sem;                       // one unit for each pending job, and one for the end
    std::atomic<bool> finish = false;
    sthread_ptr thread;
};

namespace {

async_task_t take_first(async_job_t &jobs)
{
    const slock_guard guard(jobs.lock);
    async_task_t task = std::move(jobs.pending.front());
    jobs.pending.pop_front();
    return task;
}

void run_jobs(async_job_t &jobs)
{
    for (;;) {
        ssem_wait(jobs.sem);
        if (jobs.finish)
            return;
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
    jobs->finish = true;
    ssem_signal(jobs->sem);
    sthread_join(jobs->thread);
    delete jobs;
}

int async_job_add(async_job_t *jobs, async_task_t task)
{
    if (!jobs)
        return -1;
    {
        const slock_guard guard(jobs->lock);
        jobs->pending.push_back(std::move(task));
    }
    ssem_signal(jobs->sem);
    return 0;
}
