/*
 * Turns readings of the free space in a device's buffer into a factor for the resampling ratio,
 * and logs a summary at the end. A start resets the count, each step stores a reading and returns
 * the factor, and finishing reports and switches off. Steps are valid only after a successful
 * start, as they divide by half the buffer size.
 */
#include "audio/audio_rate_control.h"

#include "runtime/log.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

namespace {

// Needs at least two readings.
void report(std::span<const unsigned> readings, size_t buffer_size)
{
    const size_t count = readings.size();
    // The sum is kept in the type of the start value, so a 64-bit zero prevents overflow.
    const uint64_t mean = std::accumulate(readings.begin(), readings.end(), uint64_t{0}) / count;

    double squares = 0;
    size_t near_underrun = 0;
    size_t near_blocking = 0;
    for (const unsigned free_bytes : readings) {
        const double difference = static_cast<double>(mean) - free_bytes;
        squares += difference * difference;
        // With a buffer of 4096 bytes, 3072 or more free count as close to underrun, 1024 or fewer
        // as close to blocking.
        near_underrun += free_bytes >= 3 * buffer_size / 4;
        near_blocking += free_bytes <= buffer_size / 4;
    }
    const double deviation = std::floor(std::sqrt(squares / (count - 1)));

    KESTA_LOG("Average audio buffer saturation: %.2f %%, standard deviation (percentage points): "
              "%.2f %%.\n",
              100 - 100.0 * mean / buffer_size, 100 * deviation / buffer_size);
    KESTA_LOG("Amount of time spent close to underrun: %.2f %%. Close to blocking: %.2f %%.\n",
              100.0 * near_underrun / count, 100.0 * near_blocking / count);
}

} // namespace

bool audio_rate_control_start(audio_rate_control &control, size_t buffer_size)
{
    control.buffer_size = buffer_size >= 2 ? buffer_size : 0;
    control.count = 0;
    return control.buffer_size != 0;
}

double audio_rate_control_step(audio_rate_control &control, size_t free_bytes, double delta)
{
    control.free_samples[control.count++ % control.free_samples.size()] = free_bytes;
    const double half = control.buffer_size / 2;
    // For 4096 bytes and a delta of 0.005, 4096 free give 1.005, 2048 give 1 and 0 give 0.995. The
    // cap matters for odd sizes, whose rounded-down half would push the result slightly past 1 +
    // delta.
    return 1 + delta * std::min((free_bytes - half) / half, 1.0);
}

void audio_rate_control_finish(audio_rate_control &control)
{
    // The first reading is of a device that has not begun to play.
    const size_t count = std::min<uint64_t>(control.count, control.free_samples.size());
    if (count >= 3)
        report(std::span(control.free_samples).subspan(1, count - 1), control.buffer_size);
    control.buffer_size = 0;
    control.count = 0;
}
