// The output drivers against the real libraries, each made to play into a file.
#include "audio_fixture.h"

#include "tone.h"

#include <algorithm>
#include <alsa/asoundlib.h>
#include <deque>
#include <mutex>
#include <unistd.h>

namespace {

// Guards the queue, because the threaded driver writes from its own thread while the test refills
// it.
std::mutex alsa_errors_lock;
std::deque<int> alsa_errors; // what the next writes fail with
bool alsa_can_pause = false;
bool alsa_is_paused = false;

// Replaces whatever is left in the queue, so errors that an earlier step did not use up cannot
// leak into the next one.
void fail_alsa_writes(std::initializer_list<int> errors)
{
    const std::lock_guard locked(alsa_errors_lock);
    alsa_errors = errors;
}

} // namespace

// The linker's wrap option sends calls of snd_pcm_writei to the __wrap_ function and binds the
// __real_ name to the library's own, so both prefixes must stay as they are.
extern "C" snd_pcm_sframes_t __real_snd_pcm_writei(snd_pcm_t *, const void *, snd_pcm_uframes_t);

// ALSA's file device takes everything at once; this gives it something like a card's pace.
extern "C" snd_pcm_sframes_t __wrap_snd_pcm_writei(snd_pcm_t *pcm, const void *data,
                                                   snd_pcm_uframes_t frames)
{
    // 20 microseconds for a frame is slightly faster than the 20.8 that one lasts at 48000 Hz. The
    // sleep comes before the lock, so a test can queue errors meanwhile.
    usleep(frames * 20);
    const std::lock_guard locked(alsa_errors_lock);
    if (alsa_errors.empty())
        return __real_snd_pcm_writei(pcm, data, frames);
    // One error is used up by one write and is returned negated, as ALSA reports errors. The data
    // of that write is dropped.
    const int error = alsa_errors.front();
    alsa_errors.pop_front();
    return -error;
}

// This and the pause function below never reach the library, so a test decides what the card can
// do and sees what was asked of it.
extern "C" int __wrap_snd_pcm_hw_params_can_pause(const snd_pcm_hw_params_t *)
{
    return alsa_can_pause;
}

extern "C" int __wrap_snd_pcm_pause(snd_pcm_t *, int enable)
{
    alsa_is_paused = enable;
    return 0;
}

namespace {

class AudioDrivers : public AudioFixture {
protected:
    // Points the named driver at the card's file. It has to run before the driver is initialised,
    // since the device name and the environment are read from then on.
    void choose(const std::string &driver)
    {
        audio.driver = driver;
        // Matches both "alsa" and "alsathread". ALSA's file plug-in then writes the bare samples,
        // which read_samples can take as they are.
        if (driver.starts_with("alsa"))
            audio.device = "file:" + card.path + ",raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", card.path.c_str(), 1);
        // OpenAL reads its configuration once in a process, so its file stays where the first
        // test put it, and leads on to the card of the test that runs.
        const auto wave_file =
            std::filesystem::path(test::scratch_path()).parent_path() / "openal-card";
        // Removes the link itself and not the file that it leads to. Without this, creating the
        // link would throw in the second test of a process.
        std::filesystem::remove(wave_file);
        std::filesystem::create_symlink(card.path, wave_file);
        // Dither and the limiter would change the samples that the tests measure, so both are off.
        const std::string conf = "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 48000\n"
                                 "sample-type = int16\ndither = false\noutput-limiter = false\n"
                                 "stereo-encoding = panpot\n[wave]\nfile = " +
                                 wave_file.string() + "\n";
        setenv("ALSOFT_CONF", test::write_file(test::scratch_path("al.conf"), conf).c_str(), 1);
    }
};

class EveryDriver : public AudioDrivers, public testing::WithParamInterface<const char *> {
protected:
    EveryDriver() { choose(GetParam()); }
};

// The cleanest hundredth of a second: on a busy machine the drivers play gaps, as they should.
std::array<test::tone_fit, 2> best_stretch(const samples &sound, double left_hz, double right_hz)
{
    // At 48000 Hz this is 10 ms, which holds 10 whole periods of the 1000 Hz tone and 4 of the 400
    // Hz one.
    constexpr size_t FRAMES = 480;
    std::array<test::tone_fit, 2> best = {};
    // The index counts samples, so a step of 480 is 240 frames and neighbouring stretches overlap
    // by half. The step is even, which keeps left and right apart. Sound shorter than one stretch
    // leaves the result at zero.
    for (size_t at = 0; at + 2 * FRAMES <= sound.size(); at += FRAMES) {
        std::vector<double> left, right;
        for (size_t i = 0; i < FRAMES; i++) {
            left.push_back(sound[at + 2 * i]);
            right.push_back(sound[at + 2 * i + 1]);
        }
        const test::tone_fit fit = test::measure_tone(left, left_hz, 48000);
        // The left channel alone picks the stretch, and the right one is measured in the same
        // place, so both figures describe the same moment.
        if (fit.signal_to_noise > best[0].signal_to_noise)
            best = {fit, test::measure_tone(right, right_hz, 48000)};
    }
    return best;
}

TEST_P(EveryDriver, PlaysBothChannelsAtTheirPitchAndTheChosenVolume)
{
    // Rate control would bend the ratio with the fill of the buffer and so shift the pitch that is
    // measured.
    audio.rate_control = false;
    audio_driver_set_volume_gain(0.5f);
    ASSERT_TRUE(start(88200) && active());

    samples sound;
    // A third of a second. The channels differ in pitch and level, so swapped or mixed channels
    // would show.
    for (size_t i = 0; i < 88200 / 3; i++) {
        sound.push_back(16000 * test::tone_at(i, 1000, 88200));
        sound.push_back(8000 * test::tone_at(i, 400, 88200));
    }
    play(sound);
    EXPECT_TRUE(active());
    stop();

    const auto [left, right] = best_stretch(read_samples(card.path), 1000, 400);
    EXPECT_GT(left.signal_to_noise, 50);
    EXPECT_GT(right.signal_to_noise, 50);
    // The gain of 0.5 halves 16000 to 8000 and, below, 8000 to 4000. Both may be off by 1 %.
    EXPECT_NEAR(left.amplitude, 8000, 80);
    EXPECT_NEAR(right.amplitude, 4000, 40);
}

TEST_P(EveryDriver, SurvivesMutingAlsoFromTheStart)
{
    audio.mute_enable = true;
    ASSERT_TRUE(start());
    // The sound starts muted, so even rounds unmute and odd ones mute. The last round is number
    // 20, which leaves it unmuted, as the check for being alive needs.
    for (int toggle = 0; toggle < 21; toggle++) {
        ASSERT_TRUE(audio_driver_ctl(KESTA_AUDIO_CTL_MUTE_TOGGLE));
        frames_for(toggle == 0 ? 2000 : 100);
    }
    EXPECT_TRUE(active());
    EXPECT_TRUE(audio_driver_ctl(KESTA_AUDIO_CTL_ALIVE));
}

INSTANTIATE_TEST_SUITE_P(Audio, EveryDriver,
                         testing::Values("alsa", "alsathread", "oss", "openal", "sdl2"),
                         [](const auto &each) { return std::string(each.param); });

// A driver on its own.
struct opened {
    // Calls the driver's table directly, without the front, at 48000 Hz. The table is held by
    // reference and must outlive this object.
    opened(const audio_driver_t &table, const std::string &device, unsigned latency = 64)
        : driver(table), data(table.init(device.c_str(), 48000, latency))
    {
        EXPECT_NE(data, nullptr);
    }
    ~opened() { driver.free(data); }

    ssize_t write(size_t bytes) const
    {
        // Writes silence. The temporary vector lives until the call has returned.
        return driver.write(data, std::vector<char>(bytes).data(), bytes);
    }

    const audio_driver_t &driver;
    void *data;
};

TEST_F(AudioDrivers, AlsaPlaysOnAfterUnderrunsAndGivesUpOnOtherErrors)
{
    choose("alsa");
    const opened alsa(audio_alsa, audio.device);
    // 64 ms of 4-byte frames at 48000 Hz are 12288 bytes.
    EXPECT_EQ(audio_alsa.buffer_size(alsa.data), 48000 * 4 * 64 / 1000u);

    // After an underrun the write reports 0 and the driver stays usable. A single EAGAIN is
    // retried while blocking, and 400 bytes then count as 100, since this driver answers in
    // frames. A second EAGAIN in a row ends the attempt with 0.
    fail_alsa_writes({EPIPE});
    EXPECT_EQ(alsa.write(400), 0);
    fail_alsa_writes({EAGAIN});
    EXPECT_EQ(alsa.write(400), 100);
    fail_alsa_writes({EAGAIN, EAGAIN});
    EXPECT_EQ(alsa.write(400), 0);

    // Without blocking there is no retry, so one EAGAIN is enough for 0. An error such as ENODEV
    // gives -1 in place of 0, which tells failure from a full buffer.
    audio_alsa.set_nonblock_state(alsa.data, true);
    fail_alsa_writes({EAGAIN});
    EXPECT_EQ(alsa.write(400), 0);
    fail_alsa_writes({ENODEV});
    EXPECT_EQ(alsa.write(400), -1);
}

TEST_F(AudioDrivers, AlsaPausesACardThatCanAndDoesNotWaitForIt)
{
    choose("alsa");
    for (const bool can_pause : {false, true}) {
        // Set before the device is opened, because the ability is read from the hardware
        // parameters.
        alsa_can_pause = can_pause;
        const opened alsa(audio_alsa, audio.device);
        EXPECT_TRUE(audio_alsa.stop(alsa.data));
        // A card that cannot pause is never asked to: it stays alive after the stop and still
        // takes all 100 frames. A paused one takes none and returns at once.
        EXPECT_EQ(alsa_is_paused, can_pause);
        EXPECT_EQ(audio_alsa.alive(alsa.data), !can_pause);
        EXPECT_EQ(alsa.write(400), can_pause ? 0 : 100);

        EXPECT_TRUE(audio_alsa.start(alsa.data));
        EXPECT_FALSE(alsa_is_paused);
        EXPECT_EQ(alsa.write(400), 100);
    }
}

TEST_F(AudioDrivers, ThreadedAlsaReleasesItsWriterWhenTheDeviceFails)
{
    choose("alsathread");
    const opened alsa(audio_alsathread, audio.device);
    // Half of the 64 ms that were asked for: 6144 bytes.
    EXPECT_EQ(audio_alsathread.buffer_size(alsa.data), 48000 * 4 * 32 / 1000u);

    fail_alsa_writes({EPIPE});
    // 20000 bytes are over three times the buffer, so the call can finish only if the thread goes
    // on emptying it after the underrun. This driver answers in bytes.
    EXPECT_EQ(alsa.write(20000), 20000);
    // The thread outlives two underruns and then ends at ENODEV. The writer is waiting for room by
    // then and has to be woken, or this call would never return.
    fail_alsa_writes({EPIPE, EPIPE, ENODEV});
    EXPECT_LT(alsa.write(100000), 100000);
    EXPECT_EQ(alsa.write(4), -1);
    EXPECT_EQ(audio_alsathread.write_avail(alsa.data), 0u);
}

TEST_F(AudioDrivers, OssAsksForTheLatencyAndAcceptsTheCardsRate)
{
    card.only_rate = 44100;
    start();
    // The upper half asks for 12 fragments and the lower for 2 to the power of 10 bytes in one:
    // 12288 bytes, or 64 ms at 48000 Hz.
    EXPECT_EQ(card.fragments, 12 << 16 | 10);
    // The rate that the card insists on is written back to the setting, and the ratio follows it:
    // 4800 frames at 48000 Hz last 0.1 s, which is 4410 frames at 44100 Hz.
    EXPECT_EQ(audio.out_rate, 44100u);
    EXPECT_NEAR(frames_for(4800), 4410, 3);

    audio_driver_ctl(KESTA_AUDIO_CTL_STOP);
    EXPECT_EQ(card.resets, 1);
    stop();
    start();
    EXPECT_TRUE(audio_driver_ctl(KESTA_AUDIO_CTL_ALIVE));
}

TEST_F(AudioDrivers, OssDropsWhatAFullCardCannotTakeInFastForward)
{
    const test::fake_node node(test::scratch_path("slow-dsp"));
    const oss_card slow(node.path);
    const opened oss(audio_oss, node.path);
    audio_oss.set_nonblock_state(oss.data, true);

    ssize_t taken;
    // Fills the node until a write takes nothing. The result must be 0, because -1 would count as
    // a failed device.
    do
        taken = oss.write(4096);
    while (taken > 0);
    EXPECT_EQ(taken, 0);
}

TEST_F(AudioDrivers, OpenALSizesItsPoolByTheLatency)
{
    choose("openal");
    // 64 ms are 12288 bytes. 10 ms would be 1920, yet the pool is 3072 bytes there and at a
    // latency of 0.
    for (const auto &[latency, bytes] : {std::pair(64u, 12288u), {10, 3072}, {0, 3072}}) {
        const opened al(audio_openal, "", latency);
        EXPECT_EQ(audio_openal.buffer_size(al.data), bytes);
        EXPECT_EQ(al.write(100), 100);
        EXPECT_EQ(audio_openal.write_avail(al.data), bytes - 100);

        audio_openal.set_nonblock_state(al.data, true);
        // Far more than the pool holds, so a call that does not block has to come back with only a
        // part taken.
        EXPECT_LT(al.write(10'000'000), 10'000'000);
    }
}

TEST_F(AudioDrivers, SdlDoesNotWaitForAPausedDevice)
{
    choose("sdl2");
    const opened sdl(audio_sdl, "");
    // 85 ms are 4096 frames at 48000 Hz, the next power of two above the 3072 frames of 64 ms.
    EXPECT_TRUE(logged("Requested 64 ms latency, got 85 ms"));
    EXPECT_EQ(sdl.write(20000), 20000);
    audio_sdl.stop(sdl.data);
    // A stopped device fetches nothing, so the write may fill the room that is left but must not
    // wait for more.
    EXPECT_LE(sdl.write(20000), 8192);
}

} // namespace
