// SDL's default audio device, whose own thread fetches the sound from a queue. How full the device
// is cannot be known, so there is no rate control.
#include "audio/audio_driver.h"

#include "audio/audio_utils.h"
#include "audio/common/audio_fifo.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"

#include <SDL.h>
#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace {

constexpr unsigned PERIODS_IN_LATENCY = 4;
constexpr unsigned PERIODS_IN_QUEUE = 2;
// The largest power of two that fits the 16-bit sample count of SDL, so rounding up a capped
// period cannot exceed it.
constexpr uint64_t MAX_PERIOD_FRAMES = 0x8000;

struct sdl_audio_t {
    SDL_AudioDeviceID device = 0;
    audio_fifo fifo; // does not drain while the device is paused
    bool nonblock = false;
};

sdl_audio_t &sdl_of(void *data)
{
    return *static_cast<sdl_audio_t *>(data);
}

// SDL runs this on its own thread and expects the whole stream to be filled, which the read does
// by padding with silence.
void sdl_audio_cb(void *data, Uint8 *stream, int size)
{
    audio_fifo_read(sdl_of(data).fifo, {stream, static_cast<size_t>(size)});
}

template <bool playing> bool sdl_audio_set_playing(void *data)
{
    // Clearing the flag wakes a writer that waits for room. Once the device is paused no callback
    // makes any, so without this the writer would sleep on.
    audio_fifo_set_draining(sdl_of(data).fifo, playing);
    SDL_PauseAudioDevice(sdl_of(data).device, !playing);
    return true;
}

void sdl_audio_free(void *data)
{
    // Closing the device ends the callbacks, which use the queue, so it has to come before the
    // delete. The device is 0 when init failed to open one.
    if (sdl_of(data).device != 0)
        SDL_CloseAudioDevice(sdl_of(data).device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete &sdl_of(data);
}

void *sdl_audio_init(const char *, unsigned rate, unsigned latency)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audio_driver_set_failure_reason(std::string("SDL cannot start its sound (") +
                                        SDL_GetError() + ")");
        return nullptr;
    }
    auto *sdl = new sdl_audio_t;

    // A quarter of the latency in frames. At 48000 Hz, 64 ms give 16 ms or 768 frames, which the
    // request below rounds up to 1024, a power of two.
    const uint64_t period = uint64_t{rate} * (latency / PERIODS_IN_LATENCY) / 1000;
    const SDL_AudioSpec desired = {
        .freq = static_cast<int>(rate),
        .format = AUDIO_S16SYS,
        .channels = AUDIO_CHANNELS,
        .samples = static_cast<Uint16>(std::bit_ceil(std::min(period, MAX_PERIOD_FRAMES))),
        .callback = sdl_audio_cb,
        .userdata = sdl,
    };
    SDL_AudioSpec obtained;
    // Rate and period may come out different, so the code below reads both from what was obtained.
    // Format and channels may not; SDL converts those itself if the device needs it.
    constexpr int MAY_DIFFER = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
    sdl->device = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, MAY_DIFFER);
    if (sdl->device == 0) {
        KESTA_ERR("Failed to open SDL audio: %s\n", SDL_GetError());
        audio_driver_set_failure_reason(std::string("SDL cannot open a sound device (") +
                                        SDL_GetError() + ")");
        sdl_audio_free(sdl);
        return nullptr;
    }
    config_get_ptr()->audio.out_rate = obtained.freq;
    // Logs the rounded result: 1024 frames * 4 periods at 48000 Hz are 85 ms, where 64 were asked
    // for.
    KESTA_LOG("SDL audio: Requested %u ms latency, got %d ms\n", latency,
              static_cast<int>(obtained.samples * PERIODS_IN_LATENCY * 1000 / obtained.freq));

    // Starting full gives the first frames time to arrive.
    const std::vector<uint8_t> silence(obtained.samples * AUDIO_S16_FRAME_BYTES * PERIODS_IN_QUEUE);
    // Sized to hold exactly this silence: 1024 frames * 4 bytes * 2 periods = 8192 bytes.
    sdl->fifo.buffer = fifo_new(silence.size());
    audio_fifo_write(sdl->fifo, silence.data(), silence.size(), false);
    // SDL opens a device paused, so no callback can run before this line, when the queue exists
    // and is full.
    sdl_audio_set_playing<true>(sdl);
    return sdl;
}

ssize_t sdl_audio_write(void *data, const void *samples, size_t size)
{
    // A blocking write can still come up short, when the device is stopped while it waits or was
    // stopped before.
    return audio_fifo_write(sdl_of(data).fifo, samples, size, !sdl_of(data).nonblock);
}

} // namespace

// Alive means draining here, so the queue's flag doubles as the paused state and no second one can
// disagree with it.
const audio_driver_t audio_sdl = {
    .init = sdl_audio_init,
    .write = sdl_audio_write,
    .stop = sdl_audio_set_playing<false>,
    .start = sdl_audio_set_playing<true>,
    .alive = [](void *data) { return audio_fifo_is_draining(sdl_of(data).fifo); },
    .set_nonblock_state = [](void *data, bool nonblock) { sdl_of(data).nonblock = nonblock; },
    .free = sdl_audio_free,
    .use_float = [](void *) { return false; },
    .ident = "sdl2",
    .write_avail = [](void *) -> size_t { return 0; },
};
