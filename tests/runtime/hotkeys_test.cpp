/*
 * Drives the main loop pass by pass with chosen keys held and checks what the game, the menu, the
 * messages and the timing do. run() makes the given number of passes and answers for the last: 1
 * asks the caller to sleep for sleep_ms, and -1 means quit. press() takes two passes, which is why
 * a running game is two frames further after most presses. The tests do not sleep unless they say
 * so, so waiting is only asked for. The frame number of the test core's machine shows how far the
 * game really went.
 */
#include "gfx/video_driver.h"
#include "input/input_driver.h"
#include "menu/menu_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/environment.h"
#include "runtime/global.h"
#include "runtime/runloop.h"
#include "support/allocation_count.h"
#include "support/frontend_fixture.h"
#include "support/test_files.h"

#include <chrono>

namespace {

using RunLoop = FrontendTest;
using Disks = FrontendTest;

bool menu_is_open()
{
    return menu_driver_ctl(KESTA_MENU_CTL_IS_ALIVE);
}

TEST_F(RunLoop, APausedGameRestsAndAdvancesOneFrameForEachPress)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(run(5), 1);
    press(KESTA_PAUSE_TOGGLE);
    // The pausing press took effect before its first frame, so the count stays at 5. A paused pass
    // asks for 10 ms of rest.
    EXPECT_EQ(run(3), 1);
    EXPECT_EQ(sleep_ms, 10u);
    EXPECT_EQ(machine().frame, 5u);

    // Held over four passes, the key advances one frame only: it acts when it goes down.
    run(4, input_bit(KESTA_FRAMEADVANCE));
    EXPECT_EQ(machine().frame, 6u);
    press(KESTA_PAUSE_TOGGLE);
    // Both passes of the press that resumes the game already play, so 6 becomes 8.
    EXPECT_EQ(machine().frame, 8u);
    press(KESTA_FRAMEADVANCE); // pauses, after one more frame
    EXPECT_EQ(machine().frame, 9u);
}

TEST_F(RunLoop, APausedGameStillSavesLoadsChangesSlotsAndResets)
{
    ASSERT_TRUE(start());
    // Held input makes the hash depend on what was played, so a load that restores only the frame
    // number would be noticed.
    run(3, input_bit(ZELTO_DEVICE_ID_JOYPAD_A));
    press(KESTA_PAUSE_TOGGLE);
    // A copy for later comparison, since the reset and the load change the machine itself.
    const auto paused = machine();
    press(KESTA_SAVE_STATE_KEY);
    EXPECT_EQ(message(), "Saved state to slot #0.");
    EXPECT_TRUE(test::exists("game.state"));

    // Up and down again: the load below has to read slot 0, where the state was saved.
    press(KESTA_STATE_SLOT_PLUS);
    EXPECT_EQ(config_get_ptr()->state_slot, 1);
    press(KESTA_STATE_SLOT_MINUS);
    EXPECT_EQ(config_get_ptr()->state_slot, 0);

    // Puts the frame back to 0, so that the load has something to restore.
    press(KESTA_RESET);
    EXPECT_EQ(machine().frame, 0u);
    press(KESTA_LOAD_STATE_KEY);
    EXPECT_EQ(message(), "Loaded state from slot #0.");
    EXPECT_EQ(machine().input_hash, paused.input_hash);
    EXPECT_EQ(machine().frame, paused.frame) << "and stays paused";
}

TEST_F(RunLoop, FastForwardIsToggledOrHeld)
{
    const auto fast = [] { return input_driver_ctl(KESTA_INPUT_CTL_IS_NONBLOCK_STATE); };
    ASSERT_TRUE(start());
    // While the key is held the speed stays up, and one pass without it ends that. The other key
    // keeps its effect after it is released.
    run(2, input_bit(KESTA_FAST_FORWARD_HOLD_KEY));
    EXPECT_TRUE(fast());
    run();
    EXPECT_FALSE(fast());
    press(KESTA_FAST_FORWARD_KEY);
    EXPECT_TRUE(fast());
    press(KESTA_FAST_FORWARD_KEY);
    EXPECT_FALSE(fast());
}

TEST_F(RunLoop, TheFrameLimiterAddsOneFrameTimeForEachPass)
{
    // Frames of 20 s, against which the passes themselves take next to no time.
    ASSERT_TRUE(start());
    // 60 frames a second times 1/1200 is one frame in 20 seconds.
    config_get_ptr()->fastforward_ratio = 1.0f / (60 * 20);
    EXPECT_EQ(run(3), 1);
    // Nobody sleeps between the three passes, so their waits add up to nearly 60000 ms. A limiter
    // that forgot the earlier ones would ask for 20000 at most. The lower bound leaves 15 seconds
    // for a slow machine.
    EXPECT_LE(sleep_ms, 60000u);
    EXPECT_GT(sleep_ms, 45000u);
}

TEST_F(RunLoop, WithoutSoundTheGameKeepsItsRate)
{
    // The device does not exist, so the sound fails to start while the game itself goes on.
    ASSERT_TRUE(start({GAME}, "audio_driver = oss\naudio_device = /nonexistent/dsp\n"));
    EXPECT_EQ(message(), "Failed to initialize audio driver.");

    // As the program's main loop does, sleeping as long as each pass asks. 120 frames at 60 Hz
    // take two seconds, whatever the machine.
    const auto started = std::chrono::steady_clock::now();
    for (unsigned frame = 0; frame < 120; frame++) {
        if (run() == 1)
            runloop_sleep(sleep_ms);
    }
    const std::chrono::duration<double> played = std::chrono::steady_clock::now() - started;
    // Only a lower bound: a slow machine may take longer, but a game that runs unchecked would be
    // done far too soon.
    EXPECT_GE(played.count(), 1.8);
    EXPECT_EQ(machine().frame, 120u);

    // Restarting the drivers fails the same way, and says nothing new.
    runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_LOCK);
    // Empties the queue under its lock. Otherwise the first failure's message could be taken for a
    // new one.
    runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_CLEAR);
    runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_UNLOCK);
    event_cmd_ctl(EVENT_CMD_REINIT);
    EXPECT_EQ(message(), "");
}

TEST_F(RunLoop, TheLimiterHoldsTheGameOnlyWhereNoDriverWaitsAndNothingAsksForSpeed)
{
    // ALSA's file device writes to a scratch file, so no sound card is needed. The quotes keep the
    // comma and the path together as one value.
    const std::string sound =
        "audio_driver = alsa\naudio_device = \"file:" + test::scratch_path("sound.raw") +
        ",raw\"\n";
    // The limiter is needed wherever the sound does not set the pace: with null drivers, without
    // sync, or muted. Fast-forward and a fixed number of frames ask for speed and lift it.
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        std::string settings;
        zelto_input_t held;
        bool held_to_rate;
    } cases[] = {
        {"null drivers", {GAME}, "", 0, true},
        {"sound that plays", {GAME}, sound, 0, false},
        {"sound without sync", {GAME}, sound + "audio_sync = false\n", 0, true},
        {"a muted game", {GAME}, sound + "audio_mute_enable = true\n", 0, true},
        {"fast-forward", {GAME}, "", input_bit(KESTA_FAST_FORWARD_HOLD_KEY), false},
        {"a number of frames", {"--max-frames=100", GAME}, "", 0, false},
    };
    for (const auto &run_case : cases) {
        SCOPED_TRACE(run_case.name);
        ASSERT_TRUE(start(run_case.arguments, run_case.settings));
        // Frames of 20 s, so that a held game has time left in each however slow the machine.
        video_viewport_get_system_av_info()->timing.fps = 1.0 / 20;
        // The limit has to be set anew because the frame rate was changed after the start.
        runloop_ctl(RUNLOOP_CTL_SET_FRAME_LIMIT);
        const int answer = run(3, run_case.held);
        // A held game answers 1 and has time left to wait. It plays its three frames all the same,
        // since the test does not sleep.
        EXPECT_EQ(answer == 1 && sleep_ms > 0, run_case.held_to_rate);
        EXPECT_EQ(machine().frame, 3u);
    }
}

TEST_F(RunLoop, TheMenuHoldsTheGameAndCannotBeLeftForTheDummyCore)
{
    ASSERT_TRUE(start());
    press(KESTA_MENU_TOGGLE);
    EXPECT_TRUE(menu_is_open());
    // The menu opens before the first frame, so neither pass of the press reaches the game. The
    // closing press then plays two.
    EXPECT_EQ(machine().frame, 0u);
    press(KESTA_MENU_TOGGLE);
    EXPECT_EQ(machine().frame, 2u);

    // With the dummy core there is no game to go back to: the toggle key leaves the menu open, and
    // only quitting ends the loop.
    event_cmd_ctl(EVENT_CMD_UNLOAD_CORE);
    run();
    run(1, input_bit(KESTA_MENU_TOGGLE));
    EXPECT_TRUE(menu_is_open());
    EXPECT_EQ(run(1, input_bit(KESTA_QUIT_KEY)), -1);
}

TEST_F(RunLoop, AButtonCombinationTogglesTheMenuOnceAndNeverReachesTheGame)
{
    constexpr zelto_input_t STICKS =
        input_bit(ZELTO_DEVICE_ID_JOYPAD_L3) | input_bit(ZELTO_DEVICE_ID_JOYPAD_R3);
    ASSERT_TRUE(start({GAME}, "input_menu_toggle_gamepad_combo = 2"));
    // Held for four passes, the combination must act once. Acting on each pass would open and
    // close the menu in turn and leave it closed.
    run(4, STICKS);
    EXPECT_TRUE(menu_is_open());
    // A pass without the buttons, so that the next hold counts as a new press.
    run();
    run(4, STICKS);
    // The second hold closes the menu on its first pass, so its four passes are the only frames
    // played.
    EXPECT_EQ(machine().frame, 4u);
    // The memory is untouched although the buttons were down during those frames, so the game did
    // not see them.
    EXPECT_EQ(core_memory(ZELTO_MEMORY_SAVE_RAM)[0], 0);

    config_get_ptr()->input.menu_toggle_gamepad_combo = 3;
    // The buttons are released first. A combination still held from before would do nothing anyway
    // and prove nothing about the new setting.
    run();
    run(1, STICKS);
    EXPECT_FALSE(menu_is_open());
}

TEST_F(RunLoop, HotkeysSayWhatTheyDid)
{
    ASSERT_TRUE(start({GAME}, "audio_volume = 11.75"));
    // The order matters, as each step builds on the one before. The slot does not go below 0, and
    // slot 1 is empty until it is saved. The volume goes by 0.5 dB and stops at 12: 11.75 gives
    // 12.0, then 11.5.
    const std::pair<unsigned, const char *> steps[] = {
        {KESTA_STATE_SLOT_MINUS, "State slot: 0"},
        {KESTA_STATE_SLOT_PLUS, "State slot: 1"},
        {KESTA_LOAD_STATE_KEY, "State slot #1 is empty."},
        {KESTA_SAVE_STATE_KEY, "Saved state to slot #1."},
        {KESTA_LOAD_STATE_KEY, "Loaded state from slot #1."},
        {KESTA_VOLUME_UP, "Volume: 12.0 dB"},
        {KESTA_VOLUME_DOWN, "Volume: 11.5 dB"},
        {KESTA_MUTE, "Audio muted."},
        {KESTA_MUTE, "Audio unmuted."},
        {KESTA_SLOWMOTION, "Slow motion."},
        {KESTA_REWIND, "Rewind is off: switch it on under Settings, Rewind."},
        {KESTA_PAUSE_TOGGLE, "Paused."},
        {KESTA_PAUSE_TOGGLE, ""},
        {KESTA_DISK_NEXT, "Core does not support disk control."},
        {KESTA_MOVIE_RECORD_TOGGLE, "Starting movie record to \"./game.srm1.bsv\"."},
        {KESTA_MOVIE_RECORD_TOGGLE, "Stopping movie record."},
        {KESTA_RESET, "Reset"},
    };
    for (const auto &[bind, text] : steps) {
        press(bind);
        EXPECT_EQ(message(), text);
    }
    // The reset comes last and sets the frame to 0, after which both passes of its press play.
    EXPECT_EQ(machine().frame, 2u);
}

TEST_F(RunLoop, TheShaderHotkeysWrapAroundTheSortedDirectory)
{
    // Written out of order; sorted, a, b and c become numbers 0, 1 and 2. The first step back
    // wraps to 2, and the step forward from there wraps to 0.
    for (const char *name : {"b.glslp", "a.glsl", "c.glslp"})
        test::write_file(std::string("shaders/") + name, "");
    ASSERT_TRUE(start({GAME}, "video_shader_dir = shaders"));
    ASSERT_TRUE(event_cmd_ctl(EVENT_CMD_SHADER_DIR_INIT));
    press(KESTA_SHADER_PREV);
    EXPECT_EQ(message(), "Shader #2: \"shaders/c.glslp\".");
    press(KESTA_SHADER_NEXT);
    EXPECT_EQ(message(), "Shader #0: \"shaders/a.glsl\".");
}

TEST_F(RunLoop, FullscreenTogglesOncePausedOrNotAndKeepsTheGame)
{
    ASSERT_TRUE(start());
    press(KESTA_FULLSCREEN_TOGGLE_KEY);
    EXPECT_TRUE(config_get_ptr()->video.fullscreen);
    press(KESTA_PAUSE_TOGGLE);
    press(KESTA_FULLSCREEN_TOGGLE_KEY);
    EXPECT_FALSE(config_get_ptr()->video.fullscreen);
    // Two frames from the first press and none from the paused ones, so changing the screen
    // neither restarts the game nor moves it on.
    EXPECT_EQ(machine().frame, 2u);
}

TEST_F(RunLoop, InputIsPolledOnceAFrameInEveryMode)
{
    static unsigned polls;
    ASSERT_TRUE(start());
    // A copy of the null driver in which only polling is replaced. The runtime keeps a pointer to
    // this local variable, so stop() has to run before the test returns.
    input_driver_t counting = input_null;
    counting.poll = [](void *) { ++polls; };
    *input_get_double_ptr() = &counting;
    for (unsigned mode : {0, 1, 2, 3}) {
        core_ctl(CORE_CTL_SET_POLL_TYPE, &mode);
        polls = 0;
        run(3);
        // Three frames give three polls, whichever poll type the core runs with.
        EXPECT_EQ(polls, 3u) << mode;
    }
    stop();
}

TEST_F(RunLoop, ARefusedMouseGrabIsAskedForAgain)
{
    static bool grabbed;
    ASSERT_TRUE(start());
    input_driver_t driver = input_null;
    *input_get_double_ptr() = &driver;
    driver.grab_mouse = nullptr;
    // A driver without a grab function refuses. The next toggle must ask for a grab, not a
    // release, so the refusal may not have changed the remembered state.
    EXPECT_FALSE(event_cmd_ctl(EVENT_CMD_GRAB_MOUSE_TOGGLE));
    driver.grab_mouse = [](void *, bool grab) { grabbed = grab; };
    EXPECT_TRUE(event_cmd_ctl(EVENT_CMD_GRAB_MOUSE_TOGGLE));
    EXPECT_TRUE(grabbed);
    // Needed while the local driver still exists, as the runtime points to it.
    stop();
}

TEST_F(RunLoop, AFrameAllocatesNothing)
{
#ifdef COUNTS_ALLOCATIONS
    constexpr zelto_input_t SLOW_REWIND = input_bit(KESTA_SLOWMOTION) | input_bit(KESTA_REWIND);
    ASSERT_TRUE(start({"-R", "run.bsv", GAME}, "rewind_enable = true"));
    const auto play = [&] {
        // Covers input and volume messages first, then slow rewinding, while the -R option and the
        // rewind buffer are in use.
        run(20, input_bit(ZELTO_DEVICE_ID_JOYPAD_A) | input_bit(KESTA_VOLUME_DOWN));
        run(30, SLOW_REWIND);
    };
    // The first round may allocate what is kept for later. Only the same round played again has to
    // do without.
    play();
    const unsigned before = allocations;
    play();
    EXPECT_EQ(allocations, before);
#else
    GTEST_SKIP() << "the sanitizer owns the allocator";
#endif
}

TEST_F(Disks, ImagesChangeOnlyInAnOpenTrayAndSavesFollowAnAppendedOne)
{
    // Static because the callbacks are lambdas without captures. They stand for a drive with two
    // images, a closed tray and the first image chosen.
    static bool open;
    static unsigned current, count = 2;
    zelto_disk_control_callback tray = {
        [](bool eject) { return open = eject, true; },
        [] { return open; },
        [] { return current; },
        [](unsigned index) { return current = index, true; },
        [] { return count; },
        [](unsigned, const zelto_game_info *) { return true; },
        [] { return ++count, true; },
    };
    char image[] = "discs/third.tst";
    ASSERT_TRUE(start());
    // Refused because the core has not offered disk control yet.
    EXPECT_FALSE(event_cmd_ctl(EVENT_CMD_DISK_APPEND_IMAGE, image));
    kesta_environment_cb(ZELTO_ENVIRONMENT_SET_DISK_CONTROL_INTERFACE, &tray);

    // Refused because the tray is still closed. The steps below open it first.
    EXPECT_FALSE(event_cmd_ctl(EVENT_CMD_DISK_NEXT));
    // Images do not wrap around: going back from the first stays at 1, and going on from the
    // second stays at 2.
    const std::pair<unsigned, const char *> steps[] = {
        {KESTA_DISK_EJECT_TOGGLE, "Ejected virtual disk tray."},
        {KESTA_DISK_PREV, "Setting disk 1 of 2 in tray."},
        {KESTA_DISK_NEXT, "Setting disk 2 of 2 in tray."},
        {KESTA_DISK_NEXT, "Setting disk 2 of 2 in tray."},
    };
    for (const auto &[bind, text] : steps) {
        press(bind);
        EXPECT_EQ(message(), text);
    }

    // Appending raises the count to 3, chooses the new image at index 2 and closes the tray that
    // the steps left open.
    EXPECT_TRUE(event_cmd_ctl(EVENT_CMD_DISK_APPEND_IMAGE, image));
    EXPECT_EQ(current, 2u);
    EXPECT_FALSE(open);
    // The save file takes its folder and name from the appended image, third.tst, and no longer
    // from the game that was started.
    EXPECT_EQ(global_get_ptr()->savefiles.at(0).path, "discs/third.srm");
}

} // namespace
