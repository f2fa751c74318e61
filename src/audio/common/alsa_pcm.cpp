/*
 * Opens an ALSA playback device, settles its format, buffer and start point, and brings it back
 * after errors. An open routes the library's messages to the log and forgets any old one, then
 * sets the hardware parameters, reads back what the device chose and derives the start threshold
 * from that. If a step fails, the first message the library gave, kept under a lock, becomes the
 * reason passed to the audio driver layer. Drivers then hand their failed results to the recovery
 * function, which makes the device ready but repeats no call.
 */
#include "audio/common/alsa_pcm.h"

#include "audio/audio_driver.h"
#include "audio/audio_utils.h"
#include "runtime/log.h"
#include "ruzidaze-common/string/string_format.h"

#include <cstdarg>
#include <mutex>
#include <utility>

namespace {

constexpr unsigned PERIODS = 4;

// The library prints its errors on standard error unless it is given a handler. Ours sends them to
// the log, and keeps the first one of an open, which names the cause (a card that is missing, say).
std::mutex library_lock;
std::string first_library_message;

void take_library_message(const char *, int, const char *, int error, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = string_vformat(format, arguments);
    va_end(arguments);
    if (error != 0)
        text.append(": ").append(snd_strerror(error));
    // Logged before the lock is taken and before the move below, which may leave the text empty.
    KESTA_LOG("[ALSA]: %s\n", text.c_str());
    const std::scoped_lock guard(library_lock);
    if (first_library_message.empty())
        first_library_message = std::move(text);
}

// Empties the store as it reads, so that the next message counts as the first again.
std::string take_first_library_message()
{
    const std::scoped_lock guard(library_lock);
    return std::exchange(first_library_message, {});
}

bool set_hardware_parameters(alsa_pcm &pcm, snd_pcm_hw_params_t *params, unsigned rate,
                             unsigned buffer_usec)
{
    snd_pcm_t *handle = pcm.handle.get();

    // Asked of the still empty record this says no, so devices run 16-bit like the cores.
    pcm.has_float = snd_pcm_hw_params_test_format(handle, params, SND_PCM_FORMAT_FLOAT) == 0;
    KESTA_LOG("ALSA: Using %s format.\n", pcm.has_float ? "floating point" : "signed 16-bit");
    const snd_pcm_format_t format = pcm.has_float ? SND_PCM_FORMAT_FLOAT : SND_PCM_FORMAT_S16_LE;
    pcm.frame_size = pcm.has_float ? sizeof(stereo_frame) : AUDIO_S16_FRAME_BYTES;

    unsigned periods = PERIODS;
    // The record starts with everything the device can do and each call narrows it; the first
    // failure ends the chain. The rate must match exactly, while buffer time and period count
    // settle for the nearest. At 48000 Hz, 64000 microseconds come to 3072 frames, in four periods
    // of 768.
    return snd_pcm_hw_params_any(handle, params) >= 0 &&
           snd_pcm_hw_params_set_access(handle, params, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
           snd_pcm_hw_params_set_format(handle, params, format) >= 0 &&
           snd_pcm_hw_params_set_channels(handle, params, AUDIO_CHANNELS) >= 0 &&
           snd_pcm_hw_params_set_rate(handle, params, rate, 0) >= 0 &&
           snd_pcm_hw_params_set_buffer_time_near(handle, params, &buffer_usec, nullptr) >= 0 &&
           snd_pcm_hw_params_set_periods_near(handle, params, &periods, nullptr) >= 0 &&
           snd_pcm_hw_params(handle, params) >= 0;
}

// Needs the frame size that was set along with the format. A size getter fails when the record
// holds a range instead of one value; the smallest period and the largest buffer are used then.
void read_hardware_parameters(alsa_pcm &pcm, const snd_pcm_hw_params_t *params)
{
    if (snd_pcm_hw_params_get_period_size(params, &pcm.period_frames, nullptr) != 0)
        snd_pcm_hw_params_get_period_size_min(params, &pcm.period_frames, nullptr);
    KESTA_LOG("ALSA: Period size: %d frames\n", static_cast<int>(pcm.period_frames));

    snd_pcm_uframes_t buffer_frames = 0;
    if (snd_pcm_hw_params_get_buffer_size(params, &buffer_frames) != 0)
        snd_pcm_hw_params_get_buffer_size_max(params, &buffer_frames);
    KESTA_LOG("ALSA: Buffer size: %d frames\n", static_cast<int>(buffer_frames));

    // In bytes: 3072 frames of 4 bytes make 12288.
    pcm.buffer_size = buffer_frames * pcm.frame_size;
    pcm.can_pause = snd_pcm_hw_params_can_pause(params) != 0;
}

// Playing starts with the buffer half full, which is where rate control wants it.
bool set_start_threshold(const alsa_pcm &pcm)
{
    snd_pcm_t *handle = pcm.handle.get();
    snd_pcm_sw_params_t *params;
    snd_pcm_sw_params_alloca(&params);
    // Back to frames, since the threshold is counted in them: 12288 / 4 / 2 = 1536.
    const snd_pcm_uframes_t half = pcm.buffer_size / pcm.frame_size / 2;
    // Starts from the current software settings, so that only the threshold changes.
    return snd_pcm_sw_params_current(handle, params) >= 0 &&
           snd_pcm_sw_params_set_start_threshold(handle, params, half) >= 0 &&
           snd_pcm_sw_params(handle, params) >= 0;
}

bool configure(alsa_pcm &pcm, unsigned rate, unsigned buffer_usec)
{
    snd_pcm_hw_params_t *params;
    snd_pcm_hw_params_alloca(&params);
    if (!set_hardware_parameters(pcm, params, rate, buffer_usec))
        return false;
    read_hardware_parameters(pcm, params);
    return set_start_threshold(pcm);
}

} // namespace

// Discards what is still queued instead of playing it out. The unique_ptr calls this only for a
// handle that is not null.
void alsa_pcm_closer::operator()(snd_pcm_t *pcm) const
{
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
}

void alsa_route_library_messages()
{
    // A static initialiser runs once, even when several threads arrive together, so repeated calls
    // cost nothing.
    static const int handler_set = snd_lib_error_set_handler(take_library_message);
    static_cast<void>(handler_set);
}

std::optional<alsa_pcm> alsa_pcm_open(const char *device, int mode, unsigned rate,
                                      unsigned buffer_usec)
{
    alsa_route_library_messages();
    // Forgets messages from before this open, or an old error would be named as the cause of a new
    // failure.
    take_first_library_message();

    const char *name = device ? device : "default";
    snd_pcm_t *handle = nullptr;
    const int opened = snd_pcm_open(&handle, name, SND_PCM_STREAM_PLAYBACK, mode);
    if (opened >= 0) {
        alsa_pcm pcm;
        pcm.handle.reset(handle);
        // When this fails, the handle goes out of scope with the block and closes the device.
        if (configure(pcm, rate, buffer_usec))
            return pcm;
    }
    KESTA_ERR("ALSA: Failed to initialize...\n");
    // The library's own message comes first, then the error code of the open. A failed setup has
    // no code left here, so the text names the rate.
    std::string cause = take_first_library_message();
    if (cause.empty())
        cause = opened < 0 ? snd_strerror(opened) : string_format("no stereo sound at %u Hz", rate);
    audio_driver_set_failure_reason(string_format("ALSA cannot %s the device \"%s\" (%s)",
                                                  opened < 0 ? "open" : "set up", name,
                                                  cause.c_str()));
    return std::nullopt;
}

bool alsa_is_recoverable(long error)
{
    return error == -EPIPE || error == -ESTRPIPE || error == -EINTR;
}

// True means that the device accepts writes again, not that the failed call was made good: what it
// did not write is left to the caller.
bool alsa_pcm_recover(const alsa_pcm &pcm, long error, alsa_call call)
{
    if (!alsa_is_recoverable(error)) {
        KESTA_ERR("[ALSA]: Unknown error occured (%s).\n", snd_strerror(error));
        return false;
    }
    constexpr int SILENTLY = 1;
    if (snd_pcm_recover(pcm.handle.get(), error, SILENTLY) < 0) {
        KESTA_ERR("[ALSA]: (#%d) Failed to recover from error (%s)\n", call, snd_strerror(error));
        return false;
    }
    return true;
}
