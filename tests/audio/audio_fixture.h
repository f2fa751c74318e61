// The audio front with a core's timing, and an OSS device that collects its sound in a file.
#pragma once

#include "audio/audio_driver.h"
#include "gfx/video_driver.h"
#include "support/fake_device.h"
#include "support/service_fixture.h"

#include <cstring>
#include <filesystem>
#include <sys/soundcard.h>

using samples = std::vector<int16_t>;

// Reads the file as raw samples in the machine's byte order. The division drops an odd last byte,
// so 5 bytes give 2 samples, and an empty file gives none.
inline samples read_samples(const std::string &path)
{
    const std::string bytes = test::read_text(path);
    samples sound(bytes.size() / sizeof(int16_t));
    bytes.copy(reinterpret_cast<char *>(sound.data()), sound.size() * sizeof(int16_t));
    return sound;
}

struct oss_card {
    static constexpr int BUFFER_BYTES = 12 * 1024;

    explicit oss_card(const std::string &node)
        : path(node),
          hook(node, [this](unsigned request, void *argument) { return answer(request, argument); })
    {
    }

    // Plays the card's side of an ioctl. A request without a branch of its own still gets true
    // with its argument untouched, so the driver sees what it asked for as granted.
    bool answer(unsigned request, void *argument)
    {
        if (request == refused)
            return false;
        // In the order of the structure: no whole fragments free, 12 fragments in total, 1024
        // bytes in one, and then the free bytes, which a test can change.
        if (request == SNDCTL_DSP_GETOSPACE)
            *static_cast<audio_buf_info *>(argument) = {0, BUFFER_BYTES / 1024, 1024, free_bytes()};
        else if (request == SNDCTL_DSP_SPEED && only_rate != 0)
            *static_cast<int *>(argument) = only_rate;
        else if (request == SNDCTL_DSP_RESET)
            resets++;
        else if (request == SNDCTL_DSP_SETFRAGMENT)
            fragments = *static_cast<int *>(argument);
        return true;
    }

    std::string path;
    // The hook's callback holds this object's address, so a card must stay where it was built.
    test::ioctl_hook hook;
    // Half free is the level at which rate control leaves the ratio alone, so tests that count
    // frames get plain numbers.
    std::function<int()> free_bytes = [] { return BUFFER_BYTES / 2; };
    unsigned refused = 0; // a request
    // Zero accepts whatever rate the driver asks for.
    int only_rate = 0;
    int resets = 0;
    int fragments = 0;
};

class AudioFixture : public test::service_fixture {
protected:
    // The members exist before this body runs, so the path of the card can be used here although
    // it is declared last.
    AudioFixture()
    {
        start_log();
        audio.driver = "oss";
        audio.device = card.path;
        settings().video.refresh_rate = 60;
        audio_driver_set_volume_gain(1); // which a configuration would set
    }
    // Stops the driver while the card and its hook still exist, since members go after this body.
    ~AudioFixture() override { stop(); }

    bool start(double core_rate = 48000, double fps = 60)
    {
        // The timing is stored before the init call, so that the front starts from this core's
        // rates.
        video_viewport_get_system_av_info()->timing = {fps, core_rate};
        audio_driver_ctl(KESTA_AUDIO_CTL_SET_ACTIVE);
        audio_driver_ctl(KESTA_AUDIO_CTL_MONITOR_ADJUST_SYSTEM_RATES);
        return audio_driver_ctl(KESTA_AUDIO_CTL_INIT);
    }

    static bool stop() { return audio_driver_ctl(KESTA_AUDIO_CTL_DEINIT); }
    static bool active() { return audio_driver_ctl(KESTA_AUDIO_CTL_IS_ACTIVE); }

    static void play(const samples &sound)
    {
        // A batch may take less than it is offered, so the rest is offered again. The return
        // counts frames and the index counts samples, hence the factor of 2. The loop relies on
        // progress in every call.
        for (size_t at = 0; at < sound.size();)
            at += 2 * audio_driver_sample_batch(&sound[at], (sound.size() - at) / 2);
    }

    // A frame is two channels of 16 bits, which makes 4 bytes.
    size_t frames_written() const { return std::filesystem::file_size(card.path) / 4; }

    // How many frames reach the card for so many of the core.
    size_t frames_for(size_t frames, int16_t level = 1000) const
    {
        const size_t before = frames_written();
        play(samples(2 * frames, level));
        return frames_written() - before;
    }

    audio_settings &audio = settings().audio;
    oss_card card{test::write_file(test::scratch_path("dsp"), "")};
};
