// A core that makes its sound on demand.
#include "audio_fixture.h"

#include "runtime/global.h"

#include <atomic>
#include <thread>

namespace {

// Both are atomic because the audio thread runs the callback while the test reads them.
std::atomic<int> calls = 0;
std::atomic<bool> core_enabled = false;

// One call delivers 16 frames. The count goes up after the batch has returned, so a counted call
// has finished its write.
zelto_audio_callback on_demand = {
    .callback =
        [] {
            static const samples sound(32, 1000);
            audio_driver_sample_batch(sound.data(), sound.size() / 2);
            calls++;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        },
    .set_state = [](bool enabled) { core_enabled = enabled; },
};

class AudioOnDemand : public AudioFixture {
protected:
    AudioOnDemand()
    {
        // These globals outlive a test, so they are reset before the callback is registered.
        calls = 0;
        core_enabled = false;
        audio_driver_ctl(KESTA_AUDIO_CTL_SET_CALLBACK, &on_demand);
    }
    ~AudioOnDemand() override
    {
        // Stops first, so that no thread is still using the callback when it is withdrawn.
        stop();
        audio_driver_ctl(KESTA_AUDIO_CTL_UNSET_CALLBACK);
    }

    static void await_calls()
    {
        // The target is fixed once. One call may already be under way, so waiting for three
        // ensures that at least two began after this point. It waits for ever if the calls never
        // come.
        for (const int target = calls + 3; calls < target;)
            std::this_thread::yield();
    }

    static bool stays_quiet()
    {
        const int before = calls;
        // The callback pauses for 100 microseconds, so 30 ms would leave time for many calls.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return calls == before;
    }
};

TEST_F(AudioOnDemand, IsCalledOnlyWhileStarted)
{
    ASSERT_TRUE(start());
    await_calls();
    EXPECT_TRUE(core_enabled);

    EXPECT_TRUE(audio_driver_ctl(KESTA_AUDIO_CTL_STOP));
    // Three calls bring 48 frames. The lower bound leaves room for what the resampler holds back.
    EXPECT_GT(frames_written(), 32u);
    EXPECT_EQ(card.resets, 1);
    EXPECT_FALSE(core_enabled);
    EXPECT_FALSE(audio_driver_ctl(KESTA_AUDIO_CTL_ALIVE));
    EXPECT_TRUE(stays_quiet());

    const int before = calls;
    stop();
    // Ending a sound that is already stopped must not let the callback run once more.
    EXPECT_EQ(calls, before);
}

TEST_F(AudioOnDemand, WaitsForUnmutingWhenItStartsMuted)
{
    audio.mute_enable = true;
    start();
    // The start alone must not call the core while muted. The toggle below is what sets it going.
    EXPECT_TRUE(stays_quiet());
    EXPECT_TRUE(audio_driver_ctl(KESTA_AUDIO_CTL_MUTE_TOGGLE));
    await_calls();
}

TEST_F(AudioOnDemand, EveryRequestReturnsAfterAWriteHasFailed)
{
    const oss_card broken("/dev/full");
    audio.device = broken.path;
    start();
    // The write fails on the audio thread, so the test waits until the front has noticed.
    while (active())
        std::this_thread::yield();

    // With the audio thread at its end, none of these may wait for an answer from it. They are
    // meant to return, whatever they report.
    for (const auto request : {KESTA_AUDIO_CTL_STOP, KESTA_AUDIO_CTL_ALIVE, KESTA_AUDIO_CTL_START,
                               KESTA_AUDIO_CTL_STOP, KESTA_AUDIO_CTL_DEINIT})
        audio_driver_ctl(request);
    // The first call met the failing write, and the later START brought no second one.
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioOnDemand, BearsAStormOfRequestsAndFilterChanges)
{
    audio.resampler = "nearest";
    std::filesystem::copy_file(test::build_path("tests/audio/gain.elf"), "gain.elf");
    const std::string chain =
        test::write_file(test::scratch_path("chain.dsp"), "filters = 1\nfilter0 = gain\n");

    for (int round = 0; round < 30; round++) {
        start();
        audio_driver_ctl(KESTA_AUDIO_CTL_STOP);
        audio_driver_ctl(KESTA_AUDIO_CTL_START);
        // The filter is put in and taken out while the audio thread is playing, with calls awaited
        // in between so that sound really passes through it.
        audio_driver_dsp_filter_init(chain);
        await_calls();
        audio_driver_dsp_filter_free();
        audio_driver_ctl(KESTA_AUDIO_CTL_MONITOR_SET_REFRESH_RATE);
        // Two toggles cancel out, so the round ends unmuted.
        audio_driver_ctl(KESTA_AUDIO_CTL_MUTE_TOGGLE);
        audio_driver_ctl(KESTA_AUDIO_CTL_MUTE_TOGGLE);
        ASSERT_TRUE(active());
        stop();
    }
    // No message from the filters means that the chain was built in all 30 rounds.
    EXPECT_FALSE(logged("[DSP]"));
}

TEST_F(AudioOnDemand, IsRefusedDuringNetplay)
{
    // The fixture has registered the callback already, so it is withdrawn before netplay is
    // switched on. Otherwise the last check would find the old one.
    audio_driver_ctl(KESTA_AUDIO_CTL_UNSET_CALLBACK);
    global_get_ptr()->netplay.enable = true;
    EXPECT_FALSE(audio_driver_ctl(KESTA_AUDIO_CTL_SET_CALLBACK, &on_demand));
    EXPECT_FALSE(audio_driver_ctl(KESTA_AUDIO_CTL_HAS_CALLBACK));
}

TEST_F(AudioOnDemand, CannotDoWithoutADevice)
{
    audio.device = "absent";
    // A core that is driven by its sound cannot go on silently, so the process ends with code 1.
    // The start runs in a child process, which leaves the test itself alive.
    EXPECT_EXIT(start(), testing::ExitedWithCode(1), "");
}

} // namespace
