// Choosing, starting and stopping the audio driver with its resampler and filters.
#include "audio/audio_state.h"

#include "audio/audio_thread_wrapper.h"
#include "audio/common/alsa_pcm.h"
#include "gfx/video_driver.h"
#include "record/record_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/driver_table.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/runloop_messages.h"
#include "runtime/special_lists.h"
#include "ruzidaze-common/string/string_format.h"

#include <cmath>
#include <utility>

// Opens the configured sound driver, sets up resampling, filters and rate control around it, and
// takes all of this down again. Callers mostly send a request to audio_driver_ctl, which passes it
// to a helper working on the shared audio_state. INIT can clear active but does not set it, so
// SET_ACTIVE has to come first, and so does the input rate, from which the resampling ratio
// follows. A core with a callback gets a threaded driver, and change_sample_path holds that thread
// while shared sample state changes. DEINIT frees the driver but keeps the driver choice and the
// callback.
audio_driver_input_data_t audio_state;

namespace {

// The position here is the index that audio_driver_find_handle and audio_driver_find_ident take.
// The wrapper audio_thread is left out; open_driver brings it in for a core with a callback.
const audio_driver_t *const audio_drivers[] = {
    &audio_alsa, &audio_alsathread, &audio_oss, &audio_openal, &audio_sdl, &audio_null,
};

bool audio_driver_data_own = false;
// Outlives deinit_audio. open_driver reads it to choose between a plain and a threaded start, so
// setting it later does not convert a driver that is already open.
zelto_audio_callback audio_callback = {};

// The game plays on without sound. A player who hears nothing is told why once, not at every
// restart of the drivers, and in the first sentence, which fits on the screen.
bool start_failed = false;
// Goes back to false only after a start in which both driver and resampler came up, so a failure
// after that is shown again.
bool failure_shown = false;
std::string failure_reason; // of the driver whose init failed last

void report_failed_start(const std::string &text, const std::string &why)
{
    KESTA_ERR("%s\n", text.c_str());
    start_failed = true;
    if (std::exchange(failure_shown, true))
        return;
    // "Failed to initialize audio driver. Will continue without audio." has its first stop at
    // index 33, so 34 characters are shown. A single sentence gives npos and is shown whole; npos
    // + 1 would wrap to 0 and show nothing.
    const size_t first_end = text.find(". ");
    runloop_msg_queue_push(text.substr(0, first_end == text.npos ? first_end : first_end + 1),
                           NOTICE_PRIORITY, NOTICE_FRAMES, false);
    kesta_notice("Sound is off: %s.\n", why.c_str());
}

// Runs a change to the sample path while no other thread is on it.
template <typename Change> void change_sample_path(Change change)
{
    // Null for a plain driver, and also once driver_data has been cleared; the change then runs
    // without a hold.
    void *wrapper = audio_state.driver == &audio_thread ? audio_state.driver_data : nullptr;
    if (wrapper)
        audio_thread_hold(wrapper);
    change();
    if (wrapper)
        audio_thread_release(wrapper);
}

// Also false when no driver is chosen, its slot is empty or it is not open, so callers need not
// test for these.
bool ask_driver(bool (*audio_driver_t::*operation)(void *))
{
    const audio_driver_t *driver = audio_state.driver;
    return driver && driver->*operation && audio_state.driver_data &&
           (driver->*operation)(audio_state.driver_data);
}

void find_audio_driver()
{
    audio_state.driver =
        driver_table_choose(audio_drivers, "audio", config_get_ptr()->audio.driver);
}

// When the display runs nearly at the core's frame rate the game follows the display, and so its
// sound arrives that much faster or slower. False for a core without sound.
bool derive_input_rate()
{
    const settings_t &settings = *config_get_ptr();
    const zelto_system_av_info *info = video_viewport_get_system_av_info();
    if (!info || !(info->timing.sample_rate > 0))
        return false;

    double rate = info->timing.sample_rate;
    // A 32000 Hz core at 60 frames per second on a 59.4 Hz display has a skew of about 0.0101.
    // With a limit of 0.05 its rate becomes 32000 * 59.4 / 60 = 31680 Hz; with a limit of 0.005 it
    // stays 32000.
    const double skew = std::abs(1 - info->timing.fps / settings.video.refresh_rate);
    if (skew <= settings.audio.max_timing_skew)
        rate *= settings.video.refresh_rate / info->timing.fps;
    audio_state.input_rate = static_cast<float>(rate);
    return true;
}

void derive_source_ratio()
{
    const double out_rate = config_get_ptr()->audio.out_rate;
    // 48000 Hz out and 32000 Hz in give 1.5. Without a positive input rate the ratio is 1, which
    // avoids dividing by zero.
    audio_state.source_ratio = audio_state.input_rate > 0 ? out_rate / audio_state.input_rate : 1;
}

void follow_refresh_rate()
{
    derive_input_rate();
    // The driver may be running here, so the ratio changes under the hold. adjust_system_rates
    // leaves the ratio alone, and start_resampling derives it at the next start.
    change_sample_path(derive_source_ratio);
}

void adjust_system_rates()
{
    if (derive_input_rate())
        KESTA_LOG("Set audio input rate to: %.2f Hz.\n", audio_state.input_rate);
}

bool init_resampler()
{
    return kesta_resampler_realloc(&audio_state.resampler_state, &audio_state.resampler,
                                   config_get_ptr()->audio.resampler, audio_state.source_ratio);
}

void deinit_resampler()
{
    if (audio_state.resampler)
        audio_state.resampler->free(audio_state.resampler_state);
    audio_state.resampler = nullptr;
    audio_state.resampler_state = nullptr;
}

// False only when a core that makes sound on demand cannot get its thread, which is fatal.
bool open_driver(const audio_settings &settings)
{
    // Chosen afresh at each start, because a threaded start may have left audio_state.driver
    // pointing at the wrapper.
    find_audio_driver();
    failure_reason.clear();
    alsa_route_library_messages();
    const char *device = settings.device.empty() ? nullptr : settings.device.c_str();
    if (!audio_callback.callback) {
        // A driver that fails leaves null here and the function still returns true; init_audio
        // tests driver_data and goes on without sound.
        audio_state.driver_data =
            audio_state.driver->init(device, settings.out_rate, settings.latency);
        return true;
    }

    KESTA_LOG("Starting threaded audio driver ...\n");
    if (kesta_threaded_audio_init(&audio_state.driver, &audio_state.driver_data, device,
                                  settings.out_rate, settings.latency, audio_state.driver))
        return true;
    KESTA_ERR("Cannot open threaded audio driver ... Exiting ...\n");
    return false;
}

bool start_resampling(const audio_settings &settings)
{
    // Written as a negation so that NaN is caught along with zero and negative rates. The output
    // rate then stands in, for a ratio of 1.
    if (!(audio_state.input_rate > 0)) {
        KESTA_WARN("Input rate is invalid (%.3f Hz). Using output rate (%u Hz).\n",
                   audio_state.input_rate, settings.out_rate);
        audio_state.input_rate = static_cast<float>(settings.out_rate);
    }
    derive_source_ratio();
    // An output rate of 0 needs its own test: the ratio is then 0, or 1 if the input rate is 0
    // too, so the upper limit would not catch it.
    if (settings.out_rate == 0 || audio_state.source_ratio >= AUDIO_MAX_RATIO) {
        const std::string why = string_format("cannot resample from %.2f Hz to %u Hz",
                                              audio_state.input_rate, settings.out_rate);
        report_failed_start(string_format("Cannot resample from %.2f Hz to %u Hz. Will continue "
                                          "without audio.",
                                          audio_state.input_rate, settings.out_rate),
                            why);
        return false;
    }
    if (!init_resampler()) {
        report_failed_start("Failed to initialize resampler \"" + settings.resampler + "\".",
                            "the resampler \"" + settings.resampler + "\" did not start");
        return false;
    }
    return true;
}

void start_rate_control()
{
    const audio_driver_t &driver = *audio_state.driver;
    const size_t buffer_size =
        driver.write_avail && driver.buffer_size ? driver.buffer_size(audio_state.driver_data) : 0;
    if (!audio_rate_control_start(audio_state.rate_control, buffer_size))
        KESTA_WARN(
            "Audio rate control was desired, but driver does not support needed features.\n");
}

// Returns false only when audio is switched off or the threaded driver cannot be opened. If a
// plain driver or the resampler fails, active is cleared and the answer is still true, so ask
// IS_ACTIVE whether there is sound.
bool init_audio()
{
    const audio_settings &settings = config_get_ptr()->audio;
    audio_state.nonblocking = false;
    start_failed = false;
    if (!settings.enable) {
        audio_state.active = false;
        return false;
    }

    if (!open_driver(settings)) {
        audio_state.active = false;
        zelto_fail(1, "init_audio()");
        return false;
    }
    if (!audio_state.driver_data) {
        std::string why = std::exchange(failure_reason, {});
        if (why.empty())
            why = string_format("the %s driver did not start", audio_state.driver->ident);
        report_failed_start("Failed to initialize audio driver. Will continue without audio.", why);
        audio_state.active = false;
    }
    audio_state.use_float = audio_state.active && ask_driver(&audio_driver_t::use_float);
    if (audio_state.active && !settings.sync)
        audio_driver_set_nonblocking_state(true);

    if (!start_resampling(settings))
        audio_state.active = false;
    else if (audio_state.active)
        failure_shown = false;
    audio_sample_path_init();
    if (audio_state.active && settings.rate_control && !audio_callback.callback)
        start_rate_control();
    // audio_driver_dsp_filter_init builds its chain for input_rate, so start_resampling has to
    // settle that rate first.
    event_cmd_ctl(EVENT_CMD_DSP_FILTER_INIT);

    // Other drivers play from their first write on; the wrapper's thread has to be set going.
    if (audio_state.active && !settings.mute_enable && audio_callback.callback)
        ask_driver(&audio_driver_t::start);
    return true;
}

bool deinit_audio()
{
    if (audio_state.driver && audio_state.driver_data)
        audio_state.driver->free(audio_state.driver_data);
    // Has to be null before audio_driver_dsp_filter_free, which goes through change_sample_path
    // and would otherwise hold a wrapper that was just freed.
    audio_state.driver_data = nullptr;

    audio_sample_path_deinit();
    deinit_resampler();
    audio_driver_dsp_filter_free();
    audio_rate_control_finish(audio_state.rate_control);

    const bool enabled = config_get_ptr()->audio.enable;
    // With audio enabled, active keeps its value, so DEINIT followed by INIT needs no new
    // SET_ACTIVE.
    if (!enabled)
        audio_state.active = false;
    return enabled;
}

bool toggle_mute()
{
    if (!audio_state.driver_data || !audio_state.active)
        return false;

    bool &muted = config_get_ptr()->audio.mute_enable;
    change_sample_path([&] { muted = !muted; });
    // The command's own answer is no use here: it is false for a driver that never stopped, and
    // true for one that would not start.
    event_cmd_ctl(muted ? EVENT_CMD_AUDIO_STOP : EVENT_CMD_AUDIO_START);
    return audio_state.active;
}

// Sound on demand does not keep step with the frames, which recordings and netplay depend on.
bool set_callback(const zelto_audio_callback *callback)
{
    if (recording_driver_get_data_ptr() || global_get_ptr()->netplay.enable)
        return false;
    // The struct is copied, so the caller need not keep it. Null changes nothing and still returns
    // true; UNSET_CALLBACK is what removes a callback.
    if (callback)
        change_sample_path([&] { audio_callback = *callback; });
    return true;
}

bool tell_core_state(bool enabled)
{
    if (audio_callback.callback && audio_callback.set_state)
        audio_callback.set_state(enabled);
    return audio_callback.callback != nullptr;
}

bool ask_core_for_sound()
{
    if (audio_callback.callback)
        audio_callback.callback();
    return audio_callback.callback != nullptr;
}

} // namespace

// Only SET_CALLBACK and RESAMPLER_PROCESS read data, which has to point to the type each casts it
// to. Requests without an answer of their own return true.
bool audio_driver_ctl(kesta_audio_ctl_state request, void *data)
{
    switch (request) {
    case KESTA_AUDIO_CTL_NONE:
        break;
    case KESTA_AUDIO_CTL_INIT:
        return init_audio();
    case KESTA_AUDIO_CTL_DEINIT:
        return deinit_audio();
    case KESTA_AUDIO_CTL_DESTROY:
        audio_state.active = false;
        audio_state.driver = nullptr;
        audio_driver_data_own = false;
        break;
    case KESTA_AUDIO_CTL_DESTROY_DATA:
        audio_state.driver_data = nullptr;
        break;
    case KESTA_AUDIO_CTL_START:
        return ask_driver(&audio_driver_t::start);
    case KESTA_AUDIO_CTL_STOP:
        return ask_driver(&audio_driver_t::stop);
    case KESTA_AUDIO_CTL_ALIVE:
        return ask_driver(&audio_driver_t::alive);
    case KESTA_AUDIO_CTL_FIND_DRIVER:
        find_audio_driver();
        break;
    case KESTA_AUDIO_CTL_SETUP_REWIND:
        audio_sample_path_begin_rewind();
        break;
    case KESTA_AUDIO_CTL_FRAME_IS_REVERSE:
        audio_sample_path_play_rewind();
        break;
    case KESTA_AUDIO_CTL_MONITOR_SET_REFRESH_RATE:
        follow_refresh_rate();
        break;
    case KESTA_AUDIO_CTL_MONITOR_ADJUST_SYSTEM_RATES:
        adjust_system_rates();
        break;
    case KESTA_AUDIO_CTL_MUTE_TOGGLE:
        return toggle_mute();
    case KESTA_AUDIO_CTL_SET_CALLBACK_ENABLE:
        return tell_core_state(true);
    case KESTA_AUDIO_CTL_SET_CALLBACK_DISABLE:
        return tell_core_state(false);
    case KESTA_AUDIO_CTL_SET_CALLBACK:
        return set_callback(static_cast<const zelto_audio_callback *>(data));
    case KESTA_AUDIO_CTL_UNSET_CALLBACK:
        change_sample_path([] { audio_callback = {}; });
        break;
    case KESTA_AUDIO_CTL_CALLBACK:
        return ask_core_for_sound();
    case KESTA_AUDIO_CTL_HAS_CALLBACK:
        return audio_callback.callback != nullptr;
    case KESTA_AUDIO_CTL_SET_OWN_DRIVER:
    case KESTA_AUDIO_CTL_UNSET_OWN_DRIVER:
        audio_driver_data_own = request == KESTA_AUDIO_CTL_SET_OWN_DRIVER;
        break;
    case KESTA_AUDIO_CTL_OWNS_DRIVER:
        return audio_driver_data_own;
    case KESTA_AUDIO_CTL_SET_ACTIVE:
    case KESTA_AUDIO_CTL_UNSET_ACTIVE:
        audio_state.active = request == KESTA_AUDIO_CTL_SET_ACTIVE;
        break;
    case KESTA_AUDIO_CTL_IS_ACTIVE:
        return audio_state.active;
    case KESTA_AUDIO_CTL_RESAMPLER_DEINIT:
        deinit_resampler();
        break;
    case KESTA_AUDIO_CTL_RESAMPLER_INIT:
        return init_resampler();
    case KESTA_AUDIO_CTL_RESAMPLER_PROCESS:
        audio_sample_path_resample(static_cast<resampler_data *>(data));
        break;
    }
    return true;
}

const audio_driver_t *audio_driver_find_handle(int index)
{
    return driver_table_handle(audio_drivers, index);
}

const char *audio_driver_find_ident(int index)
{
    return driver_table_ident(audio_drivers, index);
}

std::string config_get_audio_driver_options()
{
    return char_list_new_special(STRING_LIST_AUDIO_DRIVERS);
}

void audio_driver_set_nonblocking_state(bool enable)
{
    if (audio_state.active && audio_state.driver_data) {
        // With sync off, a call with false still leaves the driver nonblocking, while
        // audio_state.nonblocking below records the caller's false.
        const bool nonblocking = enable || !config_get_ptr()->audio.sync;
        audio_state.driver->set_nonblock_state(audio_state.driver_data, nonblocking);
    }
    change_sample_path([&] { audio_state.nonblocking = enable; });
}

bool audio_driver_sets_pace()
{
    // With sync off the driver does not block, and with a callback the core is asked for sound
    // instead, so neither case can set the pace. Sync and mute are read at each call, so the
    // answer can change while the driver stays open.
    const audio_settings &settings = config_get_ptr()->audio;
    return audio_state.active && audio_state.driver_data && audio_state.driver != &audio_null &&
           !audio_callback.callback && settings.sync && !settings.mute_enable;
}

// Takes effect when called during a driver's init: open_driver clears earlier text just before,
// and init_audio uses the new text if no driver_data comes back.
void audio_driver_set_failure_reason(std::string reason)
{
    failure_reason = std::move(reason);
}

bool audio_driver_start_failed()
{
    return start_failed;
}

void audio_driver_set_volume_gain(float gain)
{
    audio_state.volume_gain = gain;
}

void audio_driver_dsp_filter_init(const std::string &path)
{
    // Built before the hold, so the audio thread waits only for the move. A chain that failed is
    // moved in all the same, which drops the earlier filters.
    auto chain = kesta_dsp_filter_new(path, audio_state.input_rate);
    if (!chain)
        KESTA_ERR("[DSP]: Failed to initialize DSP filter \"%s\".\n", path.c_str());
    change_sample_path([&] { audio_state.dsp = std::move(chain); });
}

void audio_driver_dsp_filter_free()
{
    change_sample_path([] { audio_state.dsp.reset(); });
}
