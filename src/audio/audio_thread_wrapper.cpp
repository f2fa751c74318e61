/*
 * Runs an output driver on a thread of its own, which opens it, calls the core for sound in a loop
 * and frees it. The main thread steers through flags under one lock: `block` sets a flag and waits
 * until the thread has parked or ended, `clear` unsets one and wakes the thread without waiting.
 * Between two calls of the core the thread passes through `wait_for_turn`, the one place where it
 * parks. Freeing clears `alive` and joins the thread.
 */
#include "audio/audio_thread_wrapper.h"

#include "runtime/log.h"
#include "ruzidaze-common/vthreads/vthreads.h"

#include <memory>

namespace {

struct audio_thread_t {
    const audio_driver_t *driver = nullptr;
    // The thread sets this and `use_float` before it first parks or ends, so the main thread may
    // read them once `block` has returned.
    void *driver_data = nullptr;
    bool use_float = false;

    slock_t lock; // guards the flags; only the main thread changes `stopped` and `held`
    scond_t cond;
    bool alive = true;
    // True from the beginning, so that the core is not called before the first `start`.
    bool stopped = true;
    bool held = false;
    bool parked = false; // the thread has seen the latest request, and waits
    bool ended = false;

    sthread_ptr thread;
};

audio_thread_t &wrapper_of(void *data)
{
    return *static_cast<audio_thread_t *>(data);
}

// ---- The audio thread

// Returns once the core is to be called again, or false when the thread is to end. `playing` is
// whether the driver has to be stopped for a pause.
bool wait_for_turn(audio_thread_t &wrapper, bool playing)
{
    const slock_guard locked(wrapper.lock);
    bool restart = false;
    while (wrapper.alive && (wrapper.stopped || wrapper.held)) {
        // A hold leaves the driver running. The flags are looked at again after each wake-up, so a
        // stop that arrives during a hold still stops the driver, and `playing` keeps that from
        // happening twice.
        if (wrapper.stopped && playing) {
            wrapper.driver->stop(wrapper.driver_data);
            playing = false;
            restart = true;
        }
        // Set again in each round, because `block` resets it for every new request and waits for a
        // fresh answer.
        wrapper.parked = true;
        scond_broadcast(wrapper.cond);
        scond_wait(wrapper.cond, wrapper.lock);
    }
    // Only a driver that was stopped above is started again, and not when the thread is about to
    // end.
    if (wrapper.alive && restart)
        wrapper.driver->start(wrapper.driver_data);
    return wrapper.alive;
}

void play(audio_thread_t &wrapper)
{
    // A driver fresh from `init` needs no stop, hence false. If the wrapper is freed before its
    // first start, the core is never called.
    if (!wait_for_turn(wrapper, false))
        return;
    KESTA_LOG("[Audio Thread]: Starting audio.\n");
    do
        audio_driver_ctl(KESTA_AUDIO_CTL_CALLBACK);
    while (wait_for_turn(wrapper, true));
}

void audio_thread_loop(audio_thread_t &wrapper, const char *device, unsigned rate, unsigned latency)
{
    KESTA_LOG("[Audio Thread]: Initializing audio driver.\n");
    wrapper.driver_data = wrapper.driver->init(device, rate, latency);
    if (wrapper.driver_data) {
        wrapper.use_float =
            wrapper.driver->use_float && wrapper.driver->use_float(wrapper.driver_data);
        play(wrapper);
        KESTA_LOG("[Audio Thread]: Tearing down driver.\n");
        wrapper.driver->free(wrapper.driver_data);
    }

    // Reached after a failed `init` too. Without this signal a main thread waiting in `block`
    // would never wake.
    const slock_guard locked(wrapper.lock);
    wrapper.ended = true;
    scond_broadcast(wrapper.cond);
}

// ---- The main thread

// Sets one of the two flags that park the thread, and waits until it has parked or ended.
void block(audio_thread_t &wrapper, bool &flag)
{
    const slock_guard locked(wrapper.lock);
    flag = true;
    // The thread may be parked already from an earlier request. Resetting this and waking it makes
    // sure that the answer belongs to the present one.
    wrapper.parked = false;
    scond_broadcast(wrapper.cond);
    while (!wrapper.parked && !wrapper.ended)
        scond_wait(wrapper.cond, wrapper.lock);
}

void clear(audio_thread_t &wrapper, bool &flag)
{
    const slock_guard locked(wrapper.lock);
    flag = false;
    scond_broadcast(wrapper.cond);
}

ssize_t audio_thread_write(void *data, const void *samples, size_t size)
{
    audio_thread_t &wrapper = wrapper_of(data);
    // Done without the lock, as the write may block for long and the main thread needs the lock to
    // set its flags.
    const ssize_t written = wrapper.driver->write(wrapper.driver_data, samples, size);
    // After an error the thread leaves its loop at the next turn and frees the driver. The wrapper
    // itself lasts until `audio_thread_free`.
    if (written < 0)
        clear(wrapper, wrapper.alive);
    return written;
}

bool audio_thread_stop(void *data)
{
    // The thread is parked before the core is told, and starting goes the other way round, so the
    // loop does not ask a disabled core for sound.
    block(wrapper_of(data), wrapper_of(data).stopped);
    audio_driver_ctl(KESTA_AUDIO_CTL_SET_CALLBACK_DISABLE);
    return true;
}

bool audio_thread_start(void *data)
{
    audio_driver_ctl(KESTA_AUDIO_CTL_SET_CALLBACK_ENABLE);
    clear(wrapper_of(data), wrapper_of(data).stopped);
    return true;
}

void audio_thread_free(void *data)
{
    const std::unique_ptr<audio_thread_t> wrapper(&wrapper_of(data));
    clear(*wrapper, wrapper->alive);
    // The join has to come before `wrapper` is destroyed at the end of the function, since the
    // thread uses it to the last.
    sthread_join(wrapper->thread);
}

} // namespace

const audio_driver_t audio_thread = {
    .write = audio_thread_write,
    .stop = audio_thread_stop,
    .start = audio_thread_start,
    .alive = [](void *data) { return !wrapper_of(data).stopped; },
    .set_nonblock_state = [](void *, bool) {}, // blocking is what paces the thread
    .free = audio_thread_free,
    .use_float = [](void *data) { return wrapper_of(data).use_float; },
    .ident = "audio-thread",
};

bool kesta_threaded_audio_init(const audio_driver_t **out_driver, void **out_data,
                               const char *device, unsigned out_rate, unsigned latency,
                               const audio_driver_t *driver)
{
    *out_driver = nullptr;
    *out_data = nullptr;

    auto wrapper = std::make_unique<audio_thread_t>();
    wrapper->driver = driver;
    wrapper->thread = sthread_create(
        [=, shared = wrapper.get()] { audio_thread_loop(*shared, device, out_rate, latency); });
    if (!wrapper->thread)
        return false;
    // Waits until the device is open or has failed. `stopped` is true already; the call is for the
    // waiting. It also means that the `device` string need not outlive this function, as the
    // thread reads it only in `init`.
    block(*wrapper, wrapper->stopped);
    if (!wrapper->driver_data)
        return false;

    *out_driver = &audio_thread;
    *out_data = wrapper.release();
    return true;
}

// On return the thread is outside the core and the sample path, so their shared state can be
// changed until the release. Unlike a stop, this does not tell the core. If the thread has ended,
// it returns at once.
void audio_thread_hold(void *data)
{
    block(wrapper_of(data), wrapper_of(data).held);
}

void audio_thread_release(void *data)
{
    clear(wrapper_of(data), wrapper_of(data).held);
}
