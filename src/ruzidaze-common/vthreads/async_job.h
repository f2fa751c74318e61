// A queue of jobs that one worker thread runs in order. A job may add further jobs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// What a job needs it captures, so that a job that never runs leaks nothing.
using async_task_t = std::function<void()>;

struct async_job_t;

// Waits for the running job and drops those that have not begun.
void async_job_free(async_job_t *jobs);

struct async_job_deleter {
    void operator()(async_job_t *jobs) const { async_job_free(jobs); }
};

using async_job_ptr = std::unique_ptr<async_job_t, async_job_deleter>;

// Null when the worker cannot be started.
[[nodiscard]] async_job_ptr async_job_new();

// 0, or -1 for a null queue. A delayed job takes its place in the order only when the delay has
// passed, so it holds up neither other jobs nor the queue's end.
int async_job_add(async_job_t *jobs, async_task_t task, int64_t delay_us = 0);
