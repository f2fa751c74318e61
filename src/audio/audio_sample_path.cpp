// The way of a sample from the core's callbacks to the driver. Nothing here allocates but init.
#include "audio/audio_state.h"

#include "audio/audio_utils.h"
#include "record/record_driver.h"
#include "runtime/config/settings.h"
#include "runtime/performance.h"
#include "runtime/runloop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace {

// Single frames are sent on in chunks: short ones for low latency, long ones in fast-forward.
constexpr size_t BLOCKING_CHUNK_FRAMES = 256;
constexpr size_t MAX_BATCH_FRAMES = 1024;
// Also the capacity of `converted`, so no flush may be longer. Batches and pending chunks stop at
// 1024 frames, reversed sound at this limit.
constexpr size_t MAX_FLUSH_FRAMES = 2048;

// The output buffers take the longest flush at the highest ratio, times the slow-motion ratio.
constexpr size_t OUTPUT_FRAMES = MAX_FLUSH_FRAMES * AUDIO_MAX_RATIO;
// Limits the memory for slow motion. Beyond it the sound is cut into more pieces by
// `resample_and_write`.
constexpr float MAX_BUFFERED_SLOWMOTION = 10;

template <size_t frames> using s16_buffer = std::array<int16_t, frames * AUDIO_CHANNELS>;

s16_buffer<MAX_BATCH_FRAMES> pending;
size_t pending_frames = 0;

// Fills from its end downwards, so that it holds a frame's sound backwards.
s16_buffer<MAX_FLUSH_FRAMES> reversed;
size_t reversed_frames = 0;

std::array<stereo_frame, MAX_FLUSH_FRAMES> converted;
// Empty outside init and deinit, which `audio_driver_flush` takes as a sign to play nothing.
std::vector<stereo_frame> resampled;
std::vector<int16_t> resampled_s16;

// The frame collected last, which is played first. With 3 frames in a buffer of 4096 values this
// is index 4090; with none it is the end of the buffer.
int16_t *reversed_start()
{
    return reversed.data() + reversed.size() - reversed_frames * AUDIO_CHANNELS;
}

// The volume is applied during conversion, so filters see scaled sound. The result lies in a
// shared buffer or a plug-in's, and the next call may overwrite it.
std::span<const stereo_frame> convert_and_filter(const int16_t *samples, size_t frames)
{
    {
        static zelto_perf_counter counter;
        const perf_scope timed(counter, "audio_convert_s16");
        audio_convert_s16_to_float(converted.data(), samples, frames, audio_state.volume_gain);
    }
    const std::span sound(converted.data(), frames);
    if (!audio_state.dsp)
        return sound;

    static zelto_perf_counter counter;
    const perf_scope timed(counter, "audio_dsp");
    return kesta_dsp_filter_process(*audio_state.dsp, sound);
}

double current_ratio(const settings_t &settings)
{
    double ratio = audio_state.source_ratio;
    if (audio_state.rate_control.buffer_size != 0) {
        const size_t free_bytes = audio_state.driver->write_avail(audio_state.driver_data);
        ratio *= audio_rate_control_step(audio_state.rate_control, free_bytes,
                                         settings.audio.rate_control_delta);
    }
    // A slow-motion ratio of 2 makes twice as many output frames, so the sound lasts twice as
    // long.
    if (runloop_ctl(RUNLOOP_CTL_IS_SLOWMOTION))
        ratio *= settings.slowmotion_ratio;

    // This has to come before the clamp, which would let a NaN through.
    if (!std::isfinite(ratio) || ratio <= 0)
        ratio = audio_state.source_ratio;
    return std::clamp(ratio, RESAMPLER_MIN_RATIO, RESAMPLER_MAX_RATIO);
}

// Only a negative answer is a failure. A driver that takes fewer bytes counts as success, and the
// rest is dropped.
bool write_resampled(size_t frames)
{
    const auto write = [](const void *samples, size_t bytes) {
        return audio_state.driver->write(audio_state.driver_data, samples, bytes) >= 0;
    };
    if (audio_state.use_float)
        return write(resampled.data(), frames * sizeof(stereo_frame));

    {
        static zelto_perf_counter counter;
        const perf_scope timed(counter, "audio_convert_float");
        audio_convert_float_to_s16(resampled_s16.data(), resampled.data(), frames);
    }
    return write(resampled_s16.data(), frames * AUDIO_S16_FRAME_BYTES);
}

// A plug-in or a raised slow-motion ratio can make more sound than the buffers were sized for, so
// it goes through in pieces that fit.
bool resample_and_write(std::span<const stereo_frame> sound, double ratio)
{
    // Solves the room that a resampler needs, (input + 1) * (ratio + 1), for the input. With 32768
    // output frames and a ratio of 1 a piece has up to 16383 frames, which needs exactly 32768.
    // Even at the highest ratio, 1024, 30 frames remain, so the loop always advances.
    const size_t longest_piece = static_cast<size_t>(resampled.size() / (ratio + 1)) - 1;
    while (!sound.empty()) {
        resampler_data piece = {
            .data_in = sound.data(),
            .data_out = resampled.data(),
            .input_frames = std::min(sound.size(), longest_piece),
            .ratio = ratio,
        };
        audio_sample_path_resample(&piece);
        if (!write_resampled(piece.output_frames))
            return false;
        // Skipping the whole piece is right because a resampler consumes all its input.
        sound = sound.subspan(piece.input_frames);
    }
    return true;
}

void audio_driver_flush(const int16_t *samples, size_t frames)
{
    if (frames == 0)
        return;
    // Recording comes ahead of the checks below, so it gets the core's sound without volume or
    // filters, and also while the game is muted or the driver has failed.
    recording_push_audio(samples, frames * AUDIO_CHANNELS);

    const settings_t &settings = *config_get_ptr();
    if (runloop_ctl(RUNLOOP_CTL_IS_PAUSED) || settings.audio.mute_enable)
        return;
    if (!audio_state.active || !audio_state.driver_data || resampled.empty())
        return;

    const auto sound = convert_and_filter(samples, frames);
    // After a failed write, later flushes return early until audio is made active again.
    if (!resample_and_write(sound, current_ratio(settings)))
        audio_state.active = false;
}

} // namespace

void audio_sample_path_init()
{
    const float slowmotion = config_get_ptr()->slowmotion_ratio;
    // A ratio of 3 triples the buffers; one below 1 does not shrink them, since normal speed still
    // needs the full size.
    const float stretch = slowmotion > 1 ? std::min(slowmotion, MAX_BUFFERED_SLOWMOTION) : 1;
    resampled.resize(static_cast<size_t>(OUTPUT_FRAMES * stretch));
    resampled_s16.resize(resampled.size() * AUDIO_CHANNELS);
    pending_frames = 0;
}

void audio_sample_path_deinit()
{
    // Assigning a new vector gives the memory back, which `clear` would not do.
    resampled = std::vector<stereo_frame>();
    resampled_s16 = std::vector<int16_t>();
    pending_frames = 0;
    reversed_frames = 0;
}

void audio_sample_path_resample(resampler_data *data)
{
    if (!audio_state.resampler)
        return;
    static zelto_perf_counter counter;
    const perf_scope timed(counter, "resampler_proc");
    audio_state.resampler->process(audio_state.resampler_state, data);
}

void audio_sample_path_begin_rewind()
{
    reversed_frames = 0;
    // Single frames still waiting are older than the rewound frame's sound. Going in first, they
    // land at the end of the buffer and are heard last. The count must be reset before this, or
    // the previous rewound frame would be played again.
    audio_driver_sample_batch_rewind(pending.data(), pending_frames);
    pending_frames = 0;
}

void audio_sample_path_play_rewind()
{
    audio_driver_flush(reversed_start(), reversed_frames);
}

void audio_driver_sample(int16_t left, int16_t right)
{
    pending[pending_frames * AUDIO_CHANNELS] = left;
    pending[pending_frames * AUDIO_CHANNELS + 1] = right;
    // Not a test for equality, because the limit can drop from 1024 to 256 while more than 256
    // frames wait; the next sample then sends them all.
    if (++pending_frames < (audio_state.nonblocking ? MAX_BATCH_FRAMES : BLOCKING_CHUNK_FRAMES))
        return;
    audio_driver_flush(pending.data(), pending_frames);
    pending_frames = 0;
}

size_t audio_driver_sample_batch(const int16_t *data, size_t frames)
{
    // The core has to offer the remainder again, going by the returned count.
    frames = std::min(frames, MAX_BATCH_FRAMES);
    audio_driver_flush(data, frames);
    return frames;
}

void audio_driver_sample_rewind(int16_t left, int16_t right)
{
    // Once 2048 frames are collected, further ones are dropped.
    if (reversed_frames == MAX_FLUSH_FRAMES)
        return;
    // The count goes up first, because `reversed_start` derives the new frame's place from it.
    reversed_frames++;
    reversed_start()[0] = left;
    reversed_start()[1] = right;
}

size_t audio_driver_sample_batch_rewind(const int16_t *data, size_t frames)
{
    for (size_t i = 0; i < frames * AUDIO_CHANNELS; i += AUDIO_CHANNELS)
        audio_driver_sample_rewind(data[i], data[i + 1]);
    // Reports all frames as taken, even those dropped for lack of room, so a core that repeats
    // leftovers does not loop.
    return frames;
}
