// The audio front: everything between a core's sound callbacks and one output driver. Samples are
// scaled by the volume, filtered, resampled to the device's rate and written. A device that is
// missing or fails only makes the game silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// An output driver. Samples are interleaved stereo, 16-bit unless `use_float` says otherwise.
struct audio_driver_t {
    // `device` is null for the default one, `latency` is in milliseconds. Null on failure. A driver
    // whose device chose another rate stores that in the settings.
    void *(*init)(const char *device, unsigned rate, unsigned latency) = nullptr;
    // Takes `size` bytes, or fewer while not blocking. Negative on an error.
    ssize_t (*write)(void *data, const void *samples, size_t size) = nullptr;
    bool (*stop)(void *data) = nullptr;
    bool (*start)(void *data) = nullptr;
    bool (*alive)(void *data) = nullptr;
    void (*set_nonblock_state)(void *data, bool nonblocking) = nullptr;
    void (*free)(void *data) = nullptr;
    bool (*use_float)(void *data) = nullptr;
    const char *ident = nullptr;
    // Free and total bytes of the device's buffer. Rate control needs both; either may be null.
    size_t (*write_avail)(void *data) = nullptr;
    size_t (*buffer_size)(void *data) = nullptr;
};

extern const audio_driver_t audio_alsa;
extern const audio_driver_t audio_alsathread;
extern const audio_driver_t audio_oss;
extern const audio_driver_t audio_openal;
extern const audio_driver_t audio_sdl;
extern const audio_driver_t audio_null;

// A request takes no argument and answers true unless its comment says otherwise.
enum kesta_audio_ctl_state {
    KESTA_AUDIO_CTL_NONE,
    KESTA_AUDIO_CTL_INIT,         // starts driver, resampler and filters; false when audio is off
    KESTA_AUDIO_CTL_DEINIT,       // frees them; false when audio is off
    KESTA_AUDIO_CTL_DESTROY,      // forgets the driver and the active and own flags
    KESTA_AUDIO_CTL_DESTROY_DATA, // forgets the driver's data without freeing it
    KESTA_AUDIO_CTL_START,        // the driver's answer; false without one
    KESTA_AUDIO_CTL_STOP,         // likewise
    KESTA_AUDIO_CTL_FIND_DRIVER,  // chooses the driver that the settings name
    KESTA_AUDIO_CTL_SETUP_REWIND, // before the core runs a frame that is to sound backwards
    // Takes the input rate from the core's timing and the refresh rate, and the ratio from that.
    KESTA_AUDIO_CTL_MONITOR_SET_REFRESH_RATE,
    // Takes only the input rate; the ratio follows at the next INIT.
    KESTA_AUDIO_CTL_MONITOR_ADJUST_SYSTEM_RATES,
    KESTA_AUDIO_CTL_MUTE_TOGGLE, // false when audio is inactive afterwards
    // The next six concern a core that makes its sound on demand, on a thread of the frontend.
    KESTA_AUDIO_CTL_SET_CALLBACK_ENABLE,  // tells the core; false without such a core
    KESTA_AUDIO_CTL_SET_CALLBACK_DISABLE, // likewise
    KESTA_AUDIO_CTL_SET_CALLBACK, // const zelto_audio_callback *; false when recording or in
                                  // netplay
    KESTA_AUDIO_CTL_UNSET_CALLBACK,
    KESTA_AUDIO_CTL_CALLBACK,         // asks the core for sound; false without such a core
    KESTA_AUDIO_CTL_HAS_CALLBACK,     // whether there is one
    KESTA_AUDIO_CTL_ALIVE,            // whether the driver runs and is not stopped
    KESTA_AUDIO_CTL_FRAME_IS_REVERSE, // plays the rewound frame's sound
    // The driver's data belongs to someone else.
    KESTA_AUDIO_CTL_SET_OWN_DRIVER,
    KESTA_AUDIO_CTL_UNSET_OWN_DRIVER,
    KESTA_AUDIO_CTL_OWNS_DRIVER,
    // Sound is wanted and possible. Set it before INIT; every failure clears it.
    KESTA_AUDIO_CTL_SET_ACTIVE,
    KESTA_AUDIO_CTL_UNSET_ACTIVE,
    KESTA_AUDIO_CTL_IS_ACTIVE,
    KESTA_AUDIO_CTL_RESAMPLER_DEINIT,
    KESTA_AUDIO_CTL_RESAMPLER_INIT,    // false when the configured resampler cannot start
    KESTA_AUDIO_CTL_RESAMPLER_PROCESS, // resampler_data *
};

bool audio_driver_ctl(kesta_audio_ctl_state request, void *data = nullptr);

// The drivers in the order that the menu lists them; null past the end.
const audio_driver_t *audio_driver_find_handle(int index);
const char *audio_driver_find_ident(int index);
// Their names, joined with "|".
std::string config_get_audio_driver_options();

// The core's sound callbacks. A batch takes at most 1024 frames and returns how many it took.
void audio_driver_sample(int16_t left, int16_t right);
size_t audio_driver_sample_batch(const int16_t *data, size_t frames);

// Their stand-ins during a rewound frame, which collect its sound in reverse order.
void audio_driver_sample_rewind(int16_t left, int16_t right);
size_t audio_driver_sample_batch_rewind(const int16_t *data, size_t frames);

// While set, or whenever audio sync is off, sound that does not fit the device is dropped.
void audio_driver_set_nonblocking_state(bool enable);

// Whether writing the sound waits for the device, which then holds the game to its rate: a driver
// that plays, with audio sync on, not muted and not fed by a core that makes sound on demand.
bool audio_driver_sets_pace();

// Whether the last start of the sound output failed, so that the game plays without sound.
bool audio_driver_start_failed();

// For a driver whose `init` fails: why, in a player's words ("ALSA cannot open ..."). The front
// tells the player, once, that the sound is off and why.
void audio_driver_set_failure_reason(std::string reason);

// A linear factor, not decibels.
void audio_driver_set_volume_gain(float gain);

// Replaces the filter chain by the one that a DSP configuration file describes; removes it.
void audio_driver_dsp_filter_init(const std::string &path);
void audio_driver_dsp_filter_free();
