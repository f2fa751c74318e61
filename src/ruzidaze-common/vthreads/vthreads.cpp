#include "ruzidaze-common/vthreads/vthreads.h"

#include <algorithm>
#include <ctime>
#include <limits>

struct sthread_t {
    pthread_t id;
};

namespace {

constexpr int64_t MICROSECONDS_PER_SECOND = 1'000'000;
constexpr int64_t NANOSECONDS_PER_MICROSECOND = 1000;

using thread_body = std::function<void()>;

// The thread owns its body, since a detached one outlives its handle.
void *run_body(void *argument)
{
    const std::unique_ptr<thread_body> body(static_cast<thread_body *>(argument));
    (*body)();
    return nullptr;
}

timespec deadline_after(int64_t timeout_us)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    timeout_us = std::max<int64_t>(timeout_us, 0);

    const int64_t microseconds =
        now.tv_nsec / NANOSECONDS_PER_MICROSECOND + timeout_us % MICROSECONDS_PER_SECOND;
    const int64_t seconds =
        now.tv_sec + timeout_us / MICROSECONDS_PER_SECOND + microseconds / MICROSECONDS_PER_SECOND;

    timespec deadline = {};
    deadline.tv_sec = std::min<int64_t>(seconds, std::numeric_limits<time_t>::max());
    deadline.tv_nsec = microseconds % MICROSECONDS_PER_SECOND * NANOSECONDS_PER_MICROSECOND;
    return deadline;
}

} // namespace

void sthread_joiner::operator()(sthread_t *thread) const
{
    pthread_join(thread->id, nullptr);
    delete thread;
}

sthread_ptr sthread_create(std::function<void()> body)
{
    auto *owned_body = new thread_body(std::move(body));
    pthread_t id;
    if (pthread_create(&id, nullptr, run_body, owned_body) != 0) {
        delete owned_body;
        return nullptr;
    }
    return sthread_ptr(new sthread_t{id});
}

void sthread_join(sthread_ptr &thread)
{
    thread.reset();
}

int sthread_detach(sthread_ptr &thread)
{
    const std::unique_ptr<sthread_t> detached(thread.release());
    return pthread_detach(detached->id);
}

void scond_wait(scond_t &cond, slock_t &lock)
{
    pthread_cond_wait(&cond.cond, &lock.lock);
}

bool scond_wait_timeout(scond_t &cond, slock_t &lock, int64_t timeout_us)
{
    const timespec deadline = deadline_after(timeout_us);
    return pthread_cond_timedwait(&cond.cond, &lock.lock, &deadline) == 0;
}

void scond_signal(scond_t &cond)
{
    pthread_cond_signal(&cond.cond);
}

void scond_broadcast(scond_t &cond)
{
    pthread_cond_broadcast(&cond.cond);
}
