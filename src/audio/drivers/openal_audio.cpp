// OpenAL: one source on the default device, fed from a pool of small buffers.
#include "audio/audio_driver.h"

#include "audio/audio_utils.h"
#include "runtime/log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Holds 256 stereo frames of 16 bits, about 5.3 ms at 48000 Hz.
constexpr unsigned BUFFER_BYTES = 1024;
constexpr uint64_t MIN_BUFFERS = 2;
constexpr uint64_t MAX_BUFFERS = 4096; // about twenty seconds

struct al_t {
    ALCdevice *device = nullptr;
    ALCcontext *context = nullptr;
    ALuint source = 0;
    // Every buffer name, queued or not, kept for deletion at the end.
    std::vector<ALuint> buffers;
    std::vector<ALuint> spare; // those that are not queued
    // Gathers writes of any size until a whole buffer is filled. It can stay full between calls
    // when no buffer was spare; the next write then copies nothing until it has been queued.
    std::array<uint8_t, BUFFER_BYTES> staging = {};
    size_t staged = 0;
    unsigned rate = 0;
    bool nonblock = false;
    bool is_paused = false; // only remembered: without writes the source runs out
};

al_t &al_of(void *data)
{
    return *static_cast<al_t *>(data);
}

// Also clears up after an init that got no device or no context. The order matters: OpenAL refuses
// to delete buffers that a source still uses, so the source goes first, and the context must stop
// being current before it is destroyed, and be gone before its device closes.
void al_free(void *data)
{
    al_t &al = al_of(data);
    if (al.context) {
        alSourceStop(al.source);
        alDeleteSources(1, &al.source);
        alDeleteBuffers(al.buffers.size(), al.buffers.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(al.context);
    }
    if (al.device)
        alcCloseDevice(al.device);
    delete &al;
}

// The staging buffer counts towards the latency.
unsigned buffer_count(unsigned rate, unsigned latency)
{
    // At 48000 Hz and 64 ms, 12288 bytes fit 12 buffers, of which one is the staging buffer,
    // leaving 11. The clamp is one higher at both ends for the same reason. The product is taken
    // in 64 bits, as a long latency would overflow 32.
    const uint64_t fitting = uint64_t{rate} * AUDIO_S16_FRAME_BYTES * latency / 1000 / BUFFER_BYTES;
    return std::clamp(fitting, MIN_BUFFERS + 1, MAX_BUFFERS + 1) - 1;
}

void *al_init(const char *, unsigned rate, unsigned latency)
{
    // The library prints its errors unless told otherwise, before the first call; ours say why.
    if (!*zelto_main_verbosity())
        setenv("ALSOFT_LOGLEVEL", "0", 0);
    auto *al = new al_t{.device = alcOpenDevice(nullptr), .rate = rate};
    if (al->device)
        al->context = alcCreateContext(al->device, nullptr);
    if (!al->context) {
        audio_driver_set_failure_reason(al->device ? "OpenAL cannot make a context on its device"
                                                   : "OpenAL finds no sound device");
        al_free(al);
        return nullptr;
    }
    // The al calls below act on the current context, so this has to come before them.
    alcMakeContextCurrent(al->context);

    const unsigned count = buffer_count(rate, latency);
    KESTA_LOG("[OpenAL]: Using %u buffers of %u bytes.\n", count, BUFFER_BYTES);
    al->buffers.resize(count);
    alGenSources(1, &al->source);
    alGenBuffers(count, al->buffers.data());
    // Nothing is queued yet, so all buffers start out spare.
    al->spare = al->buffers;
    return al;
}

void reclaim_played_buffers(al_t &al)
{
    ALint played = 0;
    alGetSourcei(al.source, AL_BUFFERS_PROCESSED, &played);
    if (played <= 0)
        return;
    // The list grows by the number played and OpenAL writes the names into the new tail: with 3
    // spare and 2 played, they land at indices 3 and 4. With none played there would be no such
    // element to point to, hence the return above.
    const size_t before = al.spare.size();
    al.spare.resize(before + played);
    alSourceUnqueueBuffers(al.source, played, &al.spare[before]);
}

// False when there is none and waiting is not allowed.
bool await_spare_buffer(al_t &al)
{
    constexpr timespec MILLISECOND = {.tv_sec = 0, .tv_nsec = 1'000'000};
    // A source that ran out would play its old buffers again, so they always go first.
    for (reclaim_played_buffers(al); al.spare.empty(); reclaim_played_buffers(al)) {
        if (al.nonblock)
            return false;
        nanosleep(&MILLISECOND, nullptr);
    }
    return true;
}

// Expects a full staging buffer and at least one spare buffer, which its caller has made sure of.
bool queue_staged(al_t &al)
{
    const ALuint buffer = al.spare.back();
    al.spare.pop_back();
    alBufferData(buffer, AL_FORMAT_STEREO16, al.staging.data(), BUFFER_BYTES, al.rate);
    // OpenAL has copied the data by now, so the staging buffer can be filled again.
    al.staged = 0;
    alSourceQueueBuffers(al.source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return false;

    ALint state = 0;
    alGetSourcei(al.source, AL_SOURCE_STATE, &state);
    // A source stops by itself when its queue runs out and has to be started again. One that is
    // playing must be left alone, since another play call would restart it from the beginning of
    // its queue.
    if (state != AL_PLAYING)
        alSourcePlay(al.source);
    return alGetError() == AL_NO_ERROR;
}

ssize_t al_write(void *data, const void *samples, size_t size)
{
    al_t &al = al_of(data);
    size_t taken = 0;
    while (taken < size) {
        // With 1000 bytes staged, a write of 100 first adds 24, which completes a buffer to queue,
        // and then stages the other 76.
        const size_t piece = std::min(BUFFER_BYTES - al.staged, size - taken);
        std::memcpy(al.staging.data() + al.staged, static_cast<const uint8_t *>(samples) + taken,
                    piece);
        al.staged += piece;
        taken += piece;
        // Either the samples ran out or no buffer came free. In both cases the staged bytes stay
        // for the next call and count as taken.
        if (al.staged < BUFFER_BYTES || !await_spare_buffer(al))
            break;
        if (!queue_staged(al))
            return -1;
    }
    return taken;
}

template <bool paused> bool al_set_paused(void *data)
{
    al_of(data).is_paused = paused;
    return true;
}

size_t al_write_avail(void *data)
{
    al_t &al = al_of(data);
    reclaim_played_buffers(al);
    // Two spare buffers and 300 staged bytes leave 3 * 1024 - 300 = 2772. Counting the staging
    // buffer matches the size reported below, so an idle driver shows all of its buffer as free.
    return (al.spare.size() + 1) * BUFFER_BYTES - al.staged;
}

} // namespace

const audio_driver_t audio_openal = {
    .init = al_init,
    .write = al_write,
    .stop = al_set_paused<true>,
    .start = al_set_paused<false>,
    .alive = [](void *data) { return !al_of(data).is_paused; },
    .set_nonblock_state = [](void *data, bool nonblock) { al_of(data).nonblock = nonblock; },
    .free = al_free,
    .use_float = [](void *) { return false; },
    .ident = "openal",
    .write_avail = al_write_avail,
    .buffer_size = [](void *data) { return (al_of(data).buffers.size() + 1) * BUFFER_BYTES; },
};
