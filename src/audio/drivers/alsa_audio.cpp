// The default driver: writes straight to an ALSA device. The device is opened non-blocking, so that
// fast-forward only has to leave out the wait.
#include "audio/audio_driver.h"

#include "audio/common/alsa_pcm.h"
#include "runtime/log.h"

#include <cstdint>
#include <utility>

namespace {

struct alsa_t {
    alsa_pcm pcm;
    bool nonblock = false;
    bool is_paused = false;
};

alsa_t &alsa_of(void *data)
{
    return *static_cast<alsa_t *>(data);
}

void *alsa_init(const char *device, unsigned rate, unsigned latency)
{
    // The latency is in milliseconds, the buffer time in microseconds: 64 becomes 64000.
    auto pcm = alsa_pcm_open(device, SND_PCM_NONBLOCK, rate, latency * 1000);
    if (!pcm)
        return nullptr;
    KESTA_LOG("ALSA: Can pause: %s.\n", pcm->can_pause ? "yes" : "no");
    return new alsa_t{std::move(*pcm)};
}

// After a recovery the wait starts over. Any result that is not recoverable answers true, errors
// included, and the write that follows meets the device's state itself. False means that a
// recovery failed.
bool wait_for_room(const alsa_pcm &pcm)
{
    constexpr int FOR_EVER = -1;
    while (true) {
        const int result = snd_pcm_wait(pcm.handle.get(), FOR_EVER);
        if (!alsa_is_recoverable(result))
            return true;
        if (!alsa_pcm_recover(pcm, result, ALSA_CALL_WAIT))
            return false;
    }
}

// Counts frames, not bytes.
ssize_t alsa_write(void *data, const void *samples, size_t size)
{
    const alsa_t &alsa = alsa_of(data);
    if (alsa.is_paused)
        return 0; // it would never make room

    const alsa_pcm &pcm = alsa.pcm;
    // A size of 4096 bytes with 4-byte frames is 1024 frames. All counting below is in frames;
    // only the pointer into the samples goes back to bytes.
    const size_t frames = size / pcm.frame_size;
    size_t written = 0;
    bool may_retry = true;

    while (written < frames) {
        if (!alsa.nonblock && !wait_for_room(pcm))
            return -1;

        const auto *rest = static_cast<const uint8_t *>(samples) + written * pcm.frame_size;
        const snd_pcm_sframes_t result = snd_pcm_writei(pcm.handle.get(), rest, frames - written);
        if (result >= 0) {
            written += result;
            continue;
        }
        // A recovered device ends the call with the frames written so far, so the rest of the
        // samples is not written here.
        if (result != -EAGAIN)
            return alsa_pcm_recover(pcm, result, ALSA_CALL_WRITE) ? written : -1;
        // The buffer is full and waiting is not allowed, so the count comes out short.
        if (alsa.nonblock)
            break;
        KESTA_WARN("[ALSA]: poll() was signaled, but EAGAIN returned from write.\n"
                   "Your ALSA driver might be subtly broken.\n");
        // Allows one retry per call: the first such EAGAIN goes round again, the second gives up
        // with a short count instead of looping for ever.
        if (!std::exchange(may_retry, false))
            break;
    }
    return written;
}

// A device that cannot pause runs dry instead, and goes on counting as alive.
bool alsa_stop(void *data)
{
    alsa_t &alsa = alsa_of(data);
    if (!alsa.pcm.can_pause || alsa.is_paused)
        return true;
    // The flag follows the device: a pause that fails leaves it unset, so writing goes on.
    alsa.is_paused = snd_pcm_pause(alsa.pcm.handle.get(), 1) >= 0;
    return alsa.is_paused;
}

bool alsa_start(void *data)
{
    alsa_t &alsa = alsa_of(data);
    // Also the way out for a device that cannot pause, as stopping never marks it paused.
    if (!alsa.is_paused)
        return true;
    // On failure the flag stays set, so writes keep taking nothing and a later start tries again.
    if (const int error = snd_pcm_pause(alsa.pcm.handle.get(), 0); error < 0) {
        KESTA_ERR("[ALSA]: Failed to unpause: %s.\n", snd_strerror(error));
        return false;
    }
    alsa.is_paused = false;
    return true;
}

size_t alsa_write_avail(void *data)
{
    const alsa_pcm &pcm = alsa_of(data).pcm;
    const snd_pcm_sframes_t frames = snd_pcm_avail(pcm.handle.get());
    // The query fails after an underrun, when the buffer is empty.
    return frames < 0 ? pcm.buffer_size : frames * pcm.frame_size;
}

} // namespace

// Freeing deletes the state, whose handle then drops the queued sound and closes the device.
const audio_driver_t audio_alsa = {
    .init = alsa_init,
    .write = alsa_write,
    .stop = alsa_stop,
    .start = alsa_start,
    .alive = [](void *data) { return !alsa_of(data).is_paused; },
    .set_nonblock_state = [](void *data, bool nonblock) { alsa_of(data).nonblock = nonblock; },
    .free = [](void *data) { delete &alsa_of(data); },
    .use_float = [](void *data) { return alsa_of(data).pcm.has_float; },
    .ident = "alsa",
    .write_avail = alsa_write_avail,
    .buffer_size = [](void *data) { return alsa_of(data).pcm.buffer_size; },
};
