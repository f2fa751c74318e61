// The Open Sound System: a device node that is set up by requests and then simply written to.
#include "audio/audio_driver.h"

#include "audio/audio_utils.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/unique_fd.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/soundcard.h>

namespace {

// Fragments of 2^10 = 1024 bytes.
constexpr unsigned FRAGMENT_SIZE_LOG2 = 10;
// The largest count that fits the upper half of a signed int without reaching its sign bit.
constexpr uint64_t MAX_FRAGMENTS = 0x7FFF;

struct oss_t {
    unique_fd device;
    bool is_paused = false;
};

oss_t &oss_of(void *data)
{
    return *static_cast<oss_t *>(data);
}

void request_latency(int fd, unsigned rate, unsigned latency)
{
    const uint64_t bytes = uint64_t{rate} * AUDIO_S16_FRAME_BYTES * latency / 1000;
    // The upper 16 bits hold the number of fragments, the lower 16 the logarithm of their size. At
    // 48000 Hz and 64 ms, 12288 bytes are 12 fragments, so the request is 0x000C000A.
    int request = std::min(bytes >> FRAGMENT_SIZE_LOG2, MAX_FRAGMENTS) << 16 | FRAGMENT_SIZE_LOG2;
    // Not fatal: the device still plays, with fragments of its own choosing.
    if (ioctl(fd, SNDCTL_DSP_SETFRAGMENT, &request) < 0)
        KESTA_WARN("Cannot set fragment sizes. Latency might not be as expected ...\n");
}

void *oss_init(const char *path, unsigned rate, unsigned latency)
{
    const char *name = path ? path : "/dev/dsp";
    unique_fd device(open(name, O_WRONLY | O_CLOEXEC));
    if (!device) {
        audio_driver_set_failure_reason(
            string_format("OSS cannot open %s (%s)", name, std::strerror(errno)));
        return nullptr;
    }
    // Has to come before the format requests, because OSS accepts a fragment size only until the
    // buffer is laid out.
    request_latency(device.get(), rate, latency);

    int channels = AUDIO_CHANNELS;
    int format = AFMT_S16_LE;
    // The speed request overwrites this with the rate the device really runs at, which is compared
    // below.
    int device_rate = static_cast<int>(rate);
    if (ioctl(device.get(), SNDCTL_DSP_CHANNELS, &channels) < 0 ||
        ioctl(device.get(), SNDCTL_DSP_SETFMT, &format) < 0 ||
        ioctl(device.get(), SNDCTL_DSP_SPEED, &device_rate) < 0) {
        audio_driver_set_failure_reason(
            string_format("OSS cannot set up %s (%s)", name, std::strerror(errno)));
        return nullptr;
    }
    if (device_rate != static_cast<int>(rate)) {
        KESTA_WARN("Requested sample rate not supported. Adjusting output rate to %d Hz.\n",
                   device_rate);
        // Puts the device's rate in the settings, so that whoever reads it there afterwards gets
        // the one in effect.
        config_get_ptr()->audio.out_rate = device_rate;
    }
    return new oss_t{std::move(device)};
}

ssize_t oss_write(void *data, const void *samples, size_t size)
{
    if (size == 0)
        return 0;
    const int fd = oss_of(data).device.get();
    ssize_t written;
    // A signal that arrives before any byte is written is no failure, so the write is repeated.
    do
        written = write(fd, samples, size);
    while (written < 0 && errno == EINTR);

    // A full buffer counts as zero bytes written, but only when the descriptor is in non-blocking
    // mode. That mode is kept nowhere else, so the descriptor itself is asked; errno is read
    // first, before this second call could change it.
    const bool merely_full = written < 0 && errno == EAGAIN && (fcntl(fd, F_GETFL) & O_NONBLOCK);
    return merely_full ? 0 : written;
}

// Drops what is queued; the next write starts the device again.
bool oss_stop(void *data)
{
    ioctl(oss_of(data).device.get(), SNDCTL_DSP_RESET, nullptr);
    // Only the alive query reads this flag; writing does not look at it.
    oss_of(data).is_paused = true;
    return true;
}

bool oss_start(void *data)
{
    oss_of(data).is_paused = false;
    return true;
}

void oss_set_nonblock_state(void *data, bool nonblock)
{
    const int fd = oss_of(data).device.get();
    // The other flags are read first and written back, so that only O_NONBLOCK changes.
    const int flags = fcntl(fd, F_GETFL);
    if (fcntl(fd, F_SETFL, nonblock ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) != 0)
        KESTA_WARN("Could not set nonblocking on OSS file descriptor. Will not be able to "
                   "fast-forward.\n");
}

// The reset throws away queued sound, which closing the device would otherwise wait to play out.
void oss_free(void *data)
{
    oss_stop(data);
    delete &oss_of(data);
}

// Empty when the device does not answer; each caller then puts in a value of its own.
std::optional<audio_buf_info> output_space(void *data)
{
    audio_buf_info info = {};
    if (ioctl(oss_of(data).device.get(), SNDCTL_DSP_GETOSPACE, &info) >= 0)
        return info;
    KESTA_ERR("SNDCTL_DSP_GETOSPACE failed ...\n");
    return std::nullopt;
}

size_t oss_write_avail(void *data)
{
    // The bytes that can be written without waiting; a failed query counts as no room.
    const auto space = output_space(data);
    return space ? space->bytes : 0;
}

size_t oss_buffer_size(void *data)
{
    const auto space = output_space(data);
    // With 12 fragments of 1024 bytes this is 12288. A failed query gives 1 and not 0, so the
    // result can still serve as a divisor.
    return space ? space->fragsize * space->fragstotal : 1;
}

} // namespace

const audio_driver_t audio_oss = {
    .init = oss_init,
    .write = oss_write,
    .stop = oss_stop,
    .start = oss_start,
    .alive = [](void *data) { return !oss_of(data).is_paused; },
    .set_nonblock_state = oss_set_nonblock_state,
    .free = oss_free,
    .use_float = [](void *) { return false; },
    .ident = "oss",
    .write_avail = oss_write_avail,
    .buffer_size = oss_buffer_size,
};
