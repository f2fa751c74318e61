// ALSA behind a worker thread, which writes one period after another and fills gaps with silence,
// so that a late frame never makes the device underrun. The device's buffer and the queue in front
// of it hold half the latency each.
#include "audio/audio_driver.h"

#include "audio/common/alsa_pcm.h"
#include "audio/common/audio_fifo.h"
#include "runtime/log.h"

#include <vector>

namespace {

struct alsa_thread_t {
    alsa_pcm pcm;
    audio_fifo fifo; // stops draining when the worker ends, and to make it end
    bool nonblock = false;
    bool is_paused = false; // only remembered: without writes the worker plays silence
    sthread_ptr worker;
};

alsa_thread_t &alsa_of(void *data)
{
    return *static_cast<alsa_thread_t *>(data);
}

void alsa_worker_thread(const alsa_pcm &pcm, audio_fifo &fifo)
{
    std::vector<uint8_t> period(pcm.period_frames * pcm.frame_size);
    while (audio_fifo_is_draining(fifo)) {
        audio_fifo_read(fifo, period);
        const auto result = snd_pcm_writei(pcm.handle.get(), period.data(), pcm.period_frames);
        if (result < 0 && !alsa_pcm_recover(pcm, result, ALSA_CALL_WRITE))
            audio_fifo_set_draining(fifo, false);
    }
}

void *alsa_thread_init(const char *device, unsigned rate, unsigned latency)
{
    constexpr int BLOCKING = 0;
    auto pcm = alsa_pcm_open(device, BLOCKING, rate, latency * 1000 / 2);
    if (!pcm)
        return nullptr;

    auto alsa = std::make_unique<alsa_thread_t>();
    alsa->pcm = std::move(*pcm);
    alsa->fifo.buffer = fifo_new(alsa->pcm.buffer_size);
    alsa->worker =
        sthread_create([shared = alsa.get()] { alsa_worker_thread(shared->pcm, shared->fifo); });
    if (!alsa->worker) {
        KESTA_ERR("error initializing worker thread");
        KESTA_ERR("ALSA: Failed to initialize...\n");
        return nullptr;
    }
    return alsa.release();
}

ssize_t alsa_thread_write(void *data, const void *samples, size_t size)
{
    alsa_thread_t &alsa = alsa_of(data);
    if (!audio_fifo_is_draining(alsa.fifo))
        return -1;
    return audio_fifo_write(alsa.fifo, samples, size, !alsa.nonblock);
}

template <bool paused> bool alsa_thread_set_paused(void *data)
{
    alsa_of(data).is_paused = paused;
    return true;
}

void alsa_thread_free(void *data)
{
    audio_fifo_set_draining(alsa_of(data).fifo, false);
    delete &alsa_of(data);
}

size_t alsa_thread_write_avail(void *data)
{
    audio_fifo &fifo = alsa_of(data).fifo;
    return audio_fifo_is_draining(fifo) ? audio_fifo_write_avail(fifo) : 0;
}

} // namespace

const audio_driver_t audio_alsathread = {
    .init = alsa_thread_init,
    .write = alsa_thread_write,
    .stop = alsa_thread_set_paused<true>,
    .start = alsa_thread_set_paused<false>,
    .alive = [](void *data) { return !alsa_of(data).is_paused; },
    .set_nonblock_state = [](void *data, bool nonblock) { alsa_of(data).nonblock = nonblock; },
    .free = alsa_thread_free,
    .use_float = [](void *data) { return alsa_of(data).pcm.has_float; },
    .ident = "alsathread",
    .write_avail = alsa_thread_write_avail,
    .buffer_size = [](void *data) { return alsa_of(data).pcm.buffer_size; },
};
