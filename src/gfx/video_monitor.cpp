/*
 * Times the drawn frames and turns the times into an FPS text, an estimate of the display's
 * refresh rate and a decision on whether vsync may pace the game. The drawing thread reports each
 * frame through video_monitor_get_fps(), which stores the time since the previous one in a ring
 * and now and then builds a new window title. Frame 0 sets the starting time, so it has to come
 * before the others. Timing a frame, setting the title and resetting share one lock. The estimate
 * reads what the ring holds and is refused for threaded video.
 */
#include "gfx/video_monitor.h"

#include "gfx/video_driver.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "runtime/performance.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-common/vthreads/vthreads.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <span>

namespace {

constexpr unsigned SAMPLE_COUNT = 2048;
constexpr unsigned FPS_UPDATE_INTERVAL = 256; // frames
constexpr double MICROSECONDS = 1e6;

using fps_text = std::array<char, 128>;

// The main thread resets and names what the video thread may be using.
slock_t lock;
// At most 63 characters, so a title fits its 128 bytes: with 9 and 12 for the labels, 11 for the
// largest rate and 20 for the longest frame number it comes to 115.
std::array<char, 64> base_title;
std::array<int64_t, SAMPLE_COUNT> samples; // a ring of frame times in microseconds
// Keeps counting past the size of the ring, and the remainder picks the slot: sample 2050
// overwrites slot 2.
uint64_t sample_count;

// Only for the thread that draws.
int64_t last_frame_time;
int64_t last_fps_time;
float last_fps;
fps_text title;
fps_text short_text;

// True when `title` has a new text.
bool time_frame(uint64_t frame_count, int64_t now)
{
    const slock_guard guard(lock);
    const int64_t frame_time = now - last_frame_time;
    last_frame_time = now;
    // The first frame has no meaningful predecessor, so its time is not stored and the title is
    // shown without a rate.
    if (frame_count == 0) {
        last_fps_time = now;
        string_copy(title, base_title.data());
        return true;
    }

    samples[sample_count++ % SAMPLE_COUNT] = frame_time;
    if (frame_count % FPS_UPDATE_INTERVAL != 0)
        return false;
    // 256 frames in 4266667 microseconds make 60.0 FPS. The lower limit of 1 prevents a division
    // by zero when the clock has not moved.
    last_fps = FPS_UPDATE_INTERVAL * MICROSECONDS / std::max<int64_t>(now - last_fps_time, 1);
    last_fps_time = now;
    string_format_to(title, "%s || FPS: %6.1f || Frames: %llu", base_title.data(), last_fps,
                     static_cast<unsigned long long>(frame_count));
    return true;
}

} // namespace

const char *video_monitor_get_fps(uint64_t frame_count, int64_t now)
{
    // The text lives in a shared buffer and is overwritten by the next new title. Null tells the
    // caller to keep the present one.
    return time_frame(frame_count, now) ? title.data() : nullptr;
}

const char *video_monitor_fps_text(uint64_t frame_count)
{
    if (frame_count == 0)
        return "N/A";
    string_format_to(short_text, "FPS: %6.1f || Frames: %llu", last_fps,
                     static_cast<unsigned long long>(frame_count));
    return short_text.data();
}

const char *video_monitor_show_fps(uint64_t frame_count)
{
    // Called even when the FPS display is off, because this call also records the frame time.
    const char *new_title = video_monitor_get_fps(frame_count, zelto_get_time_usec());
    if (config_get_ptr()->fps_show)
        runloop_msg_queue_push(video_monitor_fps_text(frame_count), 1, 1, false);
    return new_title;
}

void video_monitor_set_title(std::string_view text)
{
    const slock_guard guard(lock);
    // Shows up only when the next title is built, which can take up to 256 frames.
    string_copy(base_title, text);
}

bool video_monitor_fps_statistics(double *refresh_rate, double *deviation, unsigned *sample_points)
{
    if (video_driver_is_threaded()) // dropped frames would pass for a slow display
        return false;
    // Until the ring is full only its filled start counts. Afterwards the oldest sample may sit
    // anywhere, which does not matter for a mean and a deviation.
    const std::span times(samples.data(), std::min<uint64_t>(sample_count, SAMPLE_COUNT));
    if (times.size() < 2)
        return false;
    const int64_t mean =
        std::accumulate(times.begin(), times.end(), int64_t{0}) / std::ssize(times);
    if (mean <= 0)
        return false;

    // The deviation is a fraction of the mean. Times of 16000 and 17000 have a mean of 16500, so
    // the rate is 60.6 Hz, and the root of 500000 / 1 is 707, or 0.043 of the mean. Dividing by
    // one less than the count is why two samples are needed.
    double squares = 0;
    for (const int64_t time : times)
        squares += static_cast<double>(time - mean) * static_cast<double>(time - mean);
    *refresh_rate = MICROSECONDS / mean;
    *deviation = std::sqrt(squares / (times.size() - 1)) / mean;
    *sample_points = times.size();
    return true;
}

void video_monitor_compute_fps_statistics()
{
    constexpr unsigned needed = 2 * SAMPLE_COUNT; // by then the start-up has left the ring
    if (sample_count < needed) {
        KESTA_LOG("Does not have enough samples for monitor refresh rate estimation. Requires to "
                  "run for at least %u frames.\n",
                  needed);
        return;
    }
    double rate, deviation;
    unsigned count;
    if (video_monitor_fps_statistics(&rate, &deviation, &count))
        KESTA_LOG("Average monitor Hz: %.6f Hz. (%.3f %% frame time deviation, based on %u last "
                  "samples).\n",
                  rate, 100 * deviation, count);
}

void video_monitor_reset()
{
    const slock_guard guard(lock);
    // The old times stay in the ring but no longer count, as the statistics look only at the first
    // sample_count slots.
    sample_count = 0;
}

void video_monitor_set_refresh_rate(float hz)
{
    const std::string text = string_format("Setting refresh rate to: %.3f Hz.", hz);
    runloop_msg_queue_push(text, NOTICE_PRIORITY, NOTICE_FRAMES, false);
    KESTA_LOG("%s\n", text.c_str());
    config_get_ptr()->video.refresh_rate = hz;
}

void video_monitor_adjust_system_rates()
{
    // Lifted first, so that each early return below leaves vsync in charge.
    runloop_ctl(RUNLOOP_CTL_UNSET_NONBLOCK_FORCED);
    const settings_t &settings = *config_get_ptr();
    const double fps = video_viewport_get_system_av_info()->timing.fps;
    const float display = settings.video.refresh_rate;
    if (fps <= 0)
        return;
    // Relative difference: a 50 FPS game on a 60 Hz display gives 0.167.
    const auto skew = static_cast<float>(std::fabs(1 - fps / display));
    if (skew <= settings.audio.max_timing_skew) // the audio rate makes up for it
        return;

    KESTA_LOG("Timings deviate too much. Will not adjust. (Display = %.2f Hz, Game = %.2f Hz)\n",
              display, fps);
    // A slower game can still wait for the display. A 75 FPS game on 60 Hz would be held back to
    // 60, so blocking is turned off for it.
    if (fps <= display)
        return;
    runloop_ctl(RUNLOOP_CTL_SET_NONBLOCK_FORCED);
    KESTA_LOG("Game FPS > Monitor FPS. Cannot rely on VSync.\n");
}
