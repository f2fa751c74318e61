// Opening an ALSA playback device and recovering it from errors, for both ALSA drivers.
#pragma once

#include <alsa/asoundlib.h>
#include <memory>
#include <optional>

struct alsa_pcm_closer {
    void operator()(snd_pcm_t *pcm) const;
};

struct alsa_pcm {
    std::unique_ptr<snd_pcm_t, alsa_pcm_closer> handle;
    bool has_float = false;
    bool can_pause = false;
    size_t frame_size = 0; // this and the next in bytes
    size_t buffer_size = 0;
    snd_pcm_uframes_t period_frames = 0;
};

// Sends the library's own error messages to the log, for every user of the library in the process:
// SDL and OpenAL reach the sound card through it too.
void alsa_route_library_messages();

// Opens `device` (null for the default one) as stereo at exactly `rate`, with a buffer of four
// periods. `mode` is snd_pcm_open's. Logs the outcome.
std::optional<alsa_pcm> alsa_pcm_open(const char *device, int mode, unsigned rate,
                                      unsigned buffer_usec);

// Whether an error is an underrun, a suspension or a signal, after which playing can go on.
bool alsa_is_recoverable(long error);

enum alsa_call {
    ALSA_CALL_WAIT = 1, // the numbers appear in the log
    ALSA_CALL_WRITE = 2,
};

// Makes the device ready again after `call` failed. Logs and answers false when it cannot.
bool alsa_pcm_recover(const alsa_pcm &pcm, long error, alsa_call call);
