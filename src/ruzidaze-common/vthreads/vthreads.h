// Threads, locks and condition variables over POSIX threads. Locks and conditions are plain values,
// ready to use as members or statics; a thread is joined when its handle goes away.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <pthread.h>

// ---- Threads

struct sthread_t;

struct sthread_joiner {
    void operator()(sthread_t *thread) const;
};

// Declare it after everything that the thread uses, so that it is the first to go.
using sthread_ptr = std::unique_ptr<sthread_t, sthread_joiner>;

// Null when the thread cannot be started.
[[nodiscard]] sthread_ptr sthread_create(std::function<void()> body);

// Waits for the thread's end and empties the handle; an empty handle is ignored.
void sthread_join(sthread_ptr &thread);

// Lets the thread run on alone and empties the handle. Returns 0 or the POSIX error.
int sthread_detach(sthread_ptr &thread);

// ---- Locks. They are not recursive.

struct slock_t {
    slock_t() = default;
    slock_t(const slock_t &) = delete;
    slock_t &operator=(const slock_t &) = delete;

    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
};

inline void slock_lock(slock_t &lock)
{
    pthread_mutex_lock(&lock.lock);
}

inline void slock_unlock(slock_t &lock)
{
    pthread_mutex_unlock(&lock.lock);
}

// Holds a lock until the end of the scope.
class slock_guard {
public:
    [[nodiscard]] explicit slock_guard(slock_t &lock) : lock_(lock) { slock_lock(lock_); }
    slock_guard(const slock_guard &) = delete;
    slock_guard &operator=(const slock_guard &) = delete;
    ~slock_guard() { slock_unlock(lock_); }

private:
    slock_t &lock_;
};

// ---- Conditions. A wait is made with the lock held and may wake without cause: wait in a loop.

struct scond_t {
    scond_t() = default;
    scond_t(const scond_t &) = delete;
    scond_t &operator=(const scond_t &) = delete;

    pthread_cond_t cond = PTHREAD_COND_INITIALIZER;
};

void scond_wait(scond_t &cond, slock_t &lock);

// False when the time ran out.
bool scond_wait_timeout(scond_t &cond, slock_t &lock, int64_t timeout_us);

void scond_signal(scond_t &cond);
void scond_broadcast(scond_t &cond);
