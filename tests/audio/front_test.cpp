/*
 * Drives the audio front through its control and sample calls and judges it by the frames that
 * arrive in the fake card's file. A test changes settings or the card's answers, starts the front,
 * plays sound and compares the growth or the tail of the file, or else the log. The nearest
 * resampler makes values and counts predictable, but it swallows two frames after a start, which
 * is why some expectations are two short. Settings that are read at the start must be set before
 * it, while the card's callbacks may change in between.
 */
#include "audio_fixture.h"

#include "runtime/command_event.h"

#include <algorithm>

namespace {

class AudioFront : public AudioFixture {
protected:
    // At a ratio of 1 this resampler passes every frame but the first two unchanged.
    AudioFront() { audio.resampler = "nearest"; }

    // Puts the chain's description into one folder with two plug-ins and a file that is no
    // library, which the search for filters has to pass over.
    void use_filters(const std::string &description)
    {
        audio.dsp_plugin = test::write_file(test::scratch_path("filters/chain.dsp"), description);
        test::write_file(test::scratch_path("filters/junk.elf"), "no library");
        // Copies that exist are kept, since a test may call this several times in the same folder.
        for (const std::string name : {"gain.elf", "future.elf"}) {
            std::filesystem::copy_file(test::build_path("tests/audio/" + name),
                                       test::scratch_path("filters/" + name),
                                       std::filesystem::copy_options::skip_existing);
        }
    }

    samples last_frames(size_t count) const
    {
        // Clamped to what is there, so asking for more frames than were written gives the whole
        // file.
        const samples all = read_samples(card.path);
        return {all.end() - std::min(2 * count, all.size()), all.end()};
    }
};

TEST_F(AudioFront, TakesBatchesOfLimitedSizeAndSingleFramesInChunks)
{
    ASSERT_TRUE(start());
    // One call takes at most 1024 of the 2000 frames and says so. The resampler keeps the first
    // two, which leaves 1022 in the file.
    EXPECT_EQ(audio_driver_sample_batch(samples(4000).data(), 2000), 1024u);
    EXPECT_EQ(frames_written(), 1022u);

    // Single frames are collected in chunks of 256 while the front blocks. The call at the end of
    // the first pass switches blocking off, and the second pass expects chunks of 1024.
    for (const size_t chunk : {256, 1024}) {
        const size_t before = frames_written();
        // Starts at 1 to stop one frame short of a chunk, so nothing may have been written yet.
        for (size_t i = 1; i < chunk; i++)
            audio_driver_sample(7, -7);
        EXPECT_EQ(frames_written(), before);
        play({5, 5}); // must not disturb what has been collected
        audio_driver_sample(7, -7);
        // One frame from the batch and the whole chunk. Counting -7 finds the right channel of the
        // collected frames, which shows that the batch did not land among them.
        EXPECT_EQ(frames_written(), before + 1 + chunk);
        EXPECT_EQ(std::ranges::count(last_frames(chunk), -7), static_cast<long>(chunk));
        audio_driver_set_nonblocking_state(true);
    }
}

TEST_F(AudioFront, RewoundFramePlaysBackwardsAndLosesOnlyItsExcess)
{
    start();
    // Feeds the two frames that the resampler swallows, so that the frames below arrive unchanged.
    frames_for(2);
    // This frame still waits in the chunk when rewinding begins. It is the oldest, so it has to
    // come out last.
    audio_driver_sample(1, 2);
    audio_driver_ctl(KESTA_AUDIO_CTL_SETUP_REWIND);
    audio_driver_sample_batch_rewind(samples{3, 4, 5, 6}.data(), 2);
    audio_driver_sample_rewind(7, 8);
    audio_driver_ctl(KESTA_AUDIO_CTL_FRAME_IS_REVERSE);
    // The order of the frames is reversed but not that of the channels within a frame.
    EXPECT_EQ(read_samples(card.path), (samples{7, 8, 5, 6, 3, 4, 1, 2}));

    audio_driver_ctl(KESTA_AUDIO_CTL_SETUP_REWIND);
    // The call claims all 5000 frames, though only 2048 are kept and written. The 4 are those from
    // the first part.
    EXPECT_EQ(audio_driver_sample_batch_rewind(samples(10000).data(), 5000), 5000u);
    audio_driver_ctl(KESTA_AUDIO_CTL_FRAME_IS_REVERSE);
    EXPECT_EQ(frames_written(), 4u + 2048);
}

TEST_F(AudioFront, NothingIsWrittenWhilePausedOrMuted)
{
    start();
    // Ends with false, so the muting below is tested on a front that is not paused.
    for (bool paused : {true, false}) {
        runloop_ctl(RUNLOOP_CTL_SET_PAUSED, &paused);
        EXPECT_EQ(frames_for(100) == 0, paused);
    }
    for (const bool muted : {true, false}) {
        EXPECT_TRUE(audio_driver_ctl(KESTA_AUDIO_CTL_MUTE_TOGGLE));
        // The first toggle mutes and the second unmutes. A muted front does not count as alive.
        EXPECT_EQ(audio_driver_ctl(KESTA_AUDIO_CTL_ALIVE), !muted);
        EXPECT_EQ(frames_for(100) == 0, muted);
    }
}

TEST_F(AudioFront, RatioFollowsTheDisplayWithinTheAllowedSkew)
{
    start(32000, 60);
    // One second of sound: 32000 frames of the core become 48000 of the card.
    EXPECT_NEAR(frames_for(32000), 48000, 10);

    settings().video.refresh_rate = 61.2f; // the game, and so its sound, now runs 2 % fast
    audio_driver_ctl(KESTA_AUDIO_CTL_MONITOR_SET_REFRESH_RATE);
    // At 61.2 Hz instead of 60 the core makes 32000 * 1.02 = 32640 frames in a second, and these
    // must still fill 48000.
    EXPECT_NEAR(frames_for(32640), 48000, 10);

    // 75 Hz is 25 % off, beyond the allowed skew, so the core's nominal rate counts again.
    settings().video.refresh_rate = 75;
    audio_driver_ctl(KESTA_AUDIO_CTL_MONITOR_SET_REFRESH_RATE);
    EXPECT_NEAR(frames_for(32000), 48000, 10);
}

TEST_F(AudioFront, RateControlHoldsTheBufferAgainstADriftingClock)
{
    constexpr int HALF = oss_card::BUFFER_BYTES / 2;
    for (const double drift : {1.003, 0.997}) {
        test::write_file(card.path, "");
        // Starting at minus half a buffer makes the card look half full before anything has been
        // written.
        double played = -HALF;
        const auto fill = [&] { return static_cast<int>(4 * frames_written() - played); };
        card.free_bytes = [&] { return oss_card::BUFFER_BYTES - fill(); };
        // At 60 frames a second the core makes 100 frames of sound per picture, which become 200
        // of the card, or 800 bytes.
        audio.out_rate = 12000;
        start(6000);

        // Left alone, the buffer would run dry or over after 43 of these 180 seconds.
        for (int frame = 0; frame < 180 * 60; frame++) {
            // The card's clock runs fast or slow by the drift. The fill is checked at its lowest,
            // after playing, and at its highest, after writing.
            played += 4 * 200 * drift;
            ASSERT_GT(fill(), 0) << drift;
            frames_for(100);
            ASSERT_LT(fill(), oss_card::BUFFER_BYTES) << drift;
        }
        // Making up 0.3 % takes three fifths of the 0.5 % that is allowed.
        played += 4 * 200 * drift;
        // The fill settles where its distance from half gives the needed correction: about 2458
        // bytes for 1.003 and 9830 for 0.997.
        EXPECT_NEAR(fill(), HALF - HALF * (drift - 1) / 0.005, 100);
        stop();
    }
}

TEST_F(AudioFront, ReportsHowFullTheBufferWas)
{
    // After the query for the size, and a first reading that does not count.
    std::vector<int> readings = {0, 0, 12288, 6144, 0, 6144};
    // One query at the start and one per flush use up the six readings. A seventh would throw.
    card.free_bytes = [&, next = 0]() mutable { return readings.at(next++); };
    start();
    for (int flush = 0; flush < 5; flush++)
        frames_for(10);
    stop();
    // The four readings that count mean a fill of 0, 50, 100 and 50 %. Their mean is 50, and the
    // deviation is the root of 5000 / 3, or 40.82. One in four is near empty and one near full.
    EXPECT_TRUE(logged("saturation: 50.00 %, standard deviation (percentage points): 40.82 %."));
    EXPECT_TRUE(logged("close to underrun: 25.00 %. Close to blocking: 25.00 %."));
}

TEST_F(AudioFront, WildRateControlFiguresKeepTheRatioSane)
{
    start();
    card.free_bytes = [] { return 100'000'000; };
    // More free space than the buffer has is treated as an empty buffer, which gives the largest
    // correction of 0.5 %.
    EXPECT_NEAR(frames_for(10000), 10050, 5);

    card.free_bytes = [] { return 0; };
    // With a full buffer a delta of 3 would turn the ratio negative, so the expected count is that
    // of the plain ratio.
    audio.rate_control_delta = 3;
    EXPECT_NEAR(frames_for(10000), 10000, 5);

    stop();
    test::write_file(card.path, "");
    // Refused from the start on, so the front learns no buffer size and runs without rate control.
    card.refused = SNDCTL_DSP_GETOSPACE;
    start();
    EXPECT_TRUE(logged("rate control was desired"));
    EXPECT_NEAR(frames_for(10000), 10000, 5);
}

TEST_F(AudioFront, SlowMotionStretchesSoundEvenBeyondTheBuffersOfTheStart)
{
    audio.resampler = "sinc";
    audio.out_rate = 192000;
    // Starts at normal speed, so that the later slow motion needs more room than the start called
    // for.
    settings().slowmotion_ratio = 1;
    start(32000);

    bool slow = true;
    runloop_ctl(RUNLOOP_CTL_SET_SLOWMOTION, &slow);
    settings().slowmotion_ratio = 10;
    // 192000 / 32000 is 6, and ten times slower makes it 60: 1024 frames become 61440.
    EXPECT_NEAR(frames_for(1024), 61440, 70);
    settings().slowmotion_ratio = 1e30f;
    // Fewer than 50000 frames from 40 means that the ratio stays below 1250, however large the
    // setting is.
    EXPECT_LT(frames_for(40), 50000u);
}

TEST_F(AudioFront, WhateverFailsOnlyMakesTheGameSilent)
{
    // Each case spoils one thing and names a piece of the log that must tell of it. The last one
    // shows that an unknown driver name ends up at ALSA, which then fails on the absent device.
    const struct {
        std::function<void()> spoil;
        const char *message;
    } cases[] = {
        {[&] { audio.device = "absent"; }, "Will continue without audio."},
        {[&] { card.refused = SNDCTL_DSP_SETFMT; }, "Failed to initialize audio driver."},
        {[&] { audio.resampler = "null"; }, "Failed to initialize resampler \"null\"."},
        {[&] { audio.out_rate = 1; }, "Failed to initialize resampler \"nearest\"."},
        {[&] { audio.out_rate = 0; }, "to 0 Hz"},
        {[&] { audio.out_rate = 16 * 48000; }, "to 768000 Hz"},
        {[&] { audio.driver = "unheard-of", audio.device = "absent"; }, "ALSA: Failed"},
    };
    // A copy of the working settings, put back before each case so that the cases do not add up.
    const audio_settings sound_settings = audio;
    for (const auto &[spoil, message] : cases) {
        audio = sound_settings;
        card.refused = 0;
        spoil();
        // The start reports success even without sound, so the game goes on. Sound sent to it is
        // accepted and dropped.
        EXPECT_TRUE(start());
        EXPECT_TRUE(logged(message));
        EXPECT_FALSE(active()) << message;
        EXPECT_FALSE(audio_driver_ctl(KESTA_AUDIO_CTL_MUTE_TOGGLE));
        EXPECT_EQ(frames_for(3000), 0u);
        stop();
    }
}

TEST_F(AudioFront, WithoutADeviceOneLineSaysThatSoundIsOffAndWhy)
{
    // Returns what a start and stop print to the standard error stream, apart from the log.
    const auto told = [&] {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(start());
        stop();
        return testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(told(), ""); // a start that works, after the failures of other tests
    audio.driver = "alsa";
    audio.device = "hw:CARD=Absent"; // the library would print what it finds missing
    const std::string alsa_line = told();
    const std::string opening = "Sound is off: ALSA cannot open the device \"hw:CARD=Absent\" (";
    ASSERT_TRUE(alsa_line.starts_with(opening) && alsa_line.ends_with(").\n")) << alsa_line;
    // Cuts off the opening and the 3 characters of ").\n", which leaves the cause between the
    // brackets.
    const std::string cause =
        alsa_line.substr(opening.size(), alsa_line.size() - opening.size() - 3);
    EXPECT_NE(cause.find("Absent"), cause.npos) << cause; // the library's first complaint
    EXPECT_TRUE(logged("[ALSA]: " + cause + "\n"));
    EXPECT_EQ(told(), ""); // once, not at each start of the drivers

    audio.driver = "oss";
    audio.device = card.path;
    // A start that works stays quiet, and the different failure after it is told again.
    EXPECT_EQ(told(), "");
    audio.device = "absent";
    EXPECT_EQ(told(), "Sound is off: OSS cannot open absent (No such file or directory).\n");
}

TEST_F(AudioFront, AFailedWriteEndsSoundUntilTheNextStart)
{
    // Writes to /dev/full fail for lack of space. The second card answers the set-up requests for
    // that path, so the start succeeds and the first write is what fails.
    const oss_card broken("/dev/full");
    audio.device = broken.path;
    start();
    ASSERT_TRUE(active());
    frames_for(100);
    EXPECT_FALSE(active());
}

TEST_F(AudioFront, CanBeSwitchedOffWhileItRuns)
{
    use_filters("filters = 1\nfilter0 = gain\n");
    start();
    audio.enable = false;
    // Returns false because sound is disabled by now, but it must still release what the start
    // took. The process map shows whether the plug-in's library was unloaded.
    EXPECT_FALSE(stop());
    EXPECT_EQ(test::read_text("/proc/self/maps").find("gain.elf"), std::string::npos);
    EXPECT_FALSE(start());
    EXPECT_EQ(frames_for(100), 0u);
}

TEST_F(AudioFront, FiltersRunInOrderWithTheirOwnParameters)
{
    // gain_factor holds for both filters until filter1_factor overrides it for the second: 1000 *
    // 3 * -0.5 = -1500. The second filter also turns 1024 frames into 102400.
    use_filters("filters = 2\nfilter0 = gain\nfilter1 = gain\n"
                "gain_factor = 3\nfilter1_factor = -0.5\nfilter1_repeat = 100\n");
    start();
    // Also more than the resampler's buffer takes at once.
    EXPECT_EQ(frames_for(1024, 1000), 102400u - 2);
    EXPECT_EQ(last_frames(1), (samples{-1500, -1500}));
}

TEST_F(AudioFront, PlaysUnfilteredWhenTheChainCannotBeBuilt)
{
    start();
    // A missing count, an absurd count, a name in the wrong case and the plug-in "future" must all
    // make the chain fail.
    for (const char *description :
         {"filter0 = gain\n", "filters = 4000000000\nfilter0 = gain\n",
          "filters = 1\nfilter0 = Gain\n", "filters = 1\nfilter0 = future\n"}) {
        use_filters(std::string(description) + "filter0_factor = 2\n");
        start_log();
        // Builds the chain while the front runs. After the failure 1000 must arrive as 1000, where
        // the factor would have made it 2000.
        event_cmd_ctl(EVENT_CMD_DSP_FILTER_INIT);
        EXPECT_TRUE(logged("[DSP]: Failed to initialize DSP filter")) << description;
        frames_for(10, 1000);
        EXPECT_EQ(last_frames(1), (samples{1000, 1000}));
    }
}

} // namespace
