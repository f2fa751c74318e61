#include "audio/common/alsa_pcm.h"

#include "audio/audio_utils.h"
#include "runtime/log.h"

namespace {

constexpr unsigned PERIODS = 4;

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
    return snd_pcm_hw_params_any(handle, params) >= 0 &&
           snd_pcm_hw_params_set_access(handle, params, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
           snd_pcm_hw_params_set_format(handle, params, format) >= 0 &&
           snd_pcm_hw_params_set_channels(handle, params, AUDIO_CHANNELS) >= 0 &&
           snd_pcm_hw_params_set_rate(handle, params, rate, 0) >= 0 &&
           snd_pcm_hw_params_set_buffer_time_near(handle, params, &buffer_usec, nullptr) >= 0 &&
           snd_pcm_hw_params_set_periods_near(handle, params, &periods, nullptr) >= 0 &&
           snd_pcm_hw_params(handle, params) >= 0;
}

void read_hardware_parameters(alsa_pcm &pcm, const snd_pcm_hw_params_t *params)
{
    if (snd_pcm_hw_params_get_period_size(params, &pcm.period_frames, nullptr) != 0)
        snd_pcm_hw_params_get_period_size_min(params, &pcm.period_frames, nullptr);
    KESTA_LOG("ALSA: Period size: %d frames\n", static_cast<int>(pcm.period_frames));

    snd_pcm_uframes_t buffer_frames = 0;
    if (snd_pcm_hw_params_get_buffer_size(params, &buffer_frames) != 0)
        snd_pcm_hw_params_get_buffer_size_max(params, &buffer_frames);
    KESTA_LOG("ALSA: Buffer size: %d frames\n", static_cast<int>(buffer_frames));

    pcm.buffer_size = buffer_frames * pcm.frame_size;
    pcm.can_pause = snd_pcm_hw_params_can_pause(params) != 0;
}

// Playing starts with the buffer half full, which is where rate control wants it.
bool set_start_threshold(const alsa_pcm &pcm)
{
    snd_pcm_t *handle = pcm.handle.get();
    snd_pcm_sw_params_t *params;
    snd_pcm_sw_params_alloca(&params);
    const snd_pcm_uframes_t half = pcm.buffer_size / pcm.frame_size / 2;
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

void alsa_pcm_closer::operator()(snd_pcm_t *pcm) const
{
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
}

std::optional<alsa_pcm> alsa_pcm_open(const char *device, int mode, unsigned rate,
                                      unsigned buffer_usec)
{
    snd_pcm_t *handle = nullptr;
    if (snd_pcm_open(&handle, device ? device : "default", SND_PCM_STREAM_PLAYBACK, mode) >= 0) {
        alsa_pcm pcm;
        pcm.handle.reset(handle);
        if (configure(pcm, rate, buffer_usec))
            return pcm;
    }
    KESTA_ERR("ALSA: Failed to initialize...\n");
    return std::nullopt;
}

bool alsa_is_recoverable(long error)
{
    return error == -EPIPE || error == -ESTRPIPE || error == -EINTR;
}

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
