// Linked with the record of vispar, whose answers the other runtime tests do not see.
#include "gfx/video_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/environment.h"
#include "runtime/global.h"
#include "runtime/runloop.h"
#include "runtime/system_info.h"
#include "support/frontend_fixture.h"
#include "support/test_files.h"

#include <algorithm>

namespace {

// Plays the part of the core: a game is started, and the tests then call the environment callback
// directly. Answers are checked at once or through the state that the callback changes in the
// runtime.
class Environment : public FrontendTest {
protected:
    void SetUp() override
    {
        FrontendTest::SetUp();
        // The folder of this path becomes the fallback for the system directory. If the start
        // fails, the assertion ends the setup and googletest skips the test's body.
        ASSERT_TRUE(start({test::write_file("roms/game.tst", "a game")}));
    }

    static const char *ask_text(unsigned command)
    {
        // The preset text makes a null answer visible, because null has to be written over it.
        const char *text = "untouched";
        EXPECT_TRUE(kesta_environment_cb(command, &text));
        return text;
    }

    static std::string option(const char *key)
    {
        zelto_variable variable = {key, "untouched"};
        EXPECT_TRUE(kesta_environment_cb(ZELTO_ENVIRONMENT_GET_VARIABLE, &variable));
        // A std::string cannot be made from a null pointer, so an unknown option becomes a word of
        // its own.
        return variable.value ? variable.value : "none";
    }
};

TEST_F(Environment, UnsetDirectoriesAreAnsweredByTheContentsOrByNone)
{
    // A core joins the folder and a file's name with a slash of its own.
    EXPECT_STREQ(ask_text(ZELTO_ENVIRONMENT_GET_SYSTEM_DIRECTORY), "roms");
    // Only the system directory falls back to the content's folder. An unset save directory or
    // user name is answered by null, and the call still counts as handled.
    EXPECT_EQ(ask_text(ZELTO_ENVIRONMENT_GET_SAVE_DIRECTORY), nullptr);
    EXPECT_EQ(ask_text(ZELTO_ENVIRONMENT_GET_USERNAME), nullptr);
    // Slashes at the end are cut, so badbios// gives badbios, but the root must stay a slash
    // instead of becoming empty.
    for (const auto &[setting, answer] :
         {std::pair{"/bios", "/bios"}, {"badbios//", "badbios"}, {"/", "/"}}) {
        config_get_ptr()->system_directory = setting;
        EXPECT_STREQ(ask_text(ZELTO_ENVIRONMENT_GET_SYSTEM_DIRECTORY), answer);
    }
}

TEST_F(Environment, RefusesWhatItDoesNotKnow)
{
    // Roomy and mostly zero, so that a command which is taken by mistake has memory to work on.
    // The leading 3 is for the pixel format request below, which refuses it and leaves the format
    // as it was.
    uint64_t record[16] = {3};
    for (const unsigned command : {0, 4, 25, 26, 33, 40, 41, 99, 0x10001})
        EXPECT_FALSE(kesta_environment_cb(command, record)) << command;
    EXPECT_FALSE(kesta_environment_cb(ZELTO_ENVIRONMENT_SET_PIXEL_FORMAT, record));
    EXPECT_EQ(video_driver_get_pixel_format(), ZELTO_PIXEL_FORMAT_RGB565);
}

TEST_F(Environment, InputDescriptorsNameButtonsAndBothDirectionsOfAnAxis)
{
    // The numbers are port, device, index and id. The last three entries each exceed one range:
    // ports and buttons end at 15, sticks at 1. They are skipped without failing the call, and the
    // empty entry ends the list.
    zelto_input_descriptor inputs[] = {{1, ZELTO_DEVICE_JOYPAD, 0, 8, "Jump"},
                                       {1, ZELTO_DEVICE_ANALOG, 1, 1, "Look"},
                                       {1, ZELTO_DEVICE_JOYPAD, 0, 16, "no such button"},
                                       {1, ZELTO_DEVICE_ANALOG, 2, 0, "no such stick"},
                                       {16, ZELTO_DEVICE_JOYPAD, 0, 0, "no such port"},
                                       {}};
    ASSERT_TRUE(kesta_environment_cb(ZELTO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, inputs));

    decltype(kesta_system_info_t::input_desc_btn) expected = {};
    expected[1][8] = inputs[0].description;
    // Slots 0 to 15 are the buttons, followed by four for each stick, two for each axis. Stick 1,
    // axis 1 gives 16 + 4 + 2 = 22, and 23 for the other direction.
    expected[1][22] = expected[1][23] = inputs[1].description;
    EXPECT_EQ(runloop_system_info().input_desc_btn, expected);
}

TEST_F(Environment, NewGeometryKeepsTheMaximum)
{
    // The base size and the aspect ratio are taken over. The 999s are not: the maximum stays at
    // what the core stated when it was loaded.
    zelto_game_geometry wanted = {32, 24, 999, 999, 2.0f};
    ASSERT_TRUE(kesta_environment_cb(ZELTO_ENVIRONMENT_SET_GEOMETRY, &wanted));
    const zelto_game_geometry &geometry = video_viewport_get_system_av_info()->geometry;
    EXPECT_EQ(geometry.base_width, 32u);
    EXPECT_EQ(geometry.max_width, test_core::WIDTH);
    EXPECT_EQ(geometry.aspect_ratio, 2.0f);
}

TEST_F(Environment, AHardwareContextMustBeGles2AndSurvivesADriverRestart)
{
    // Static, so that the lambda without captures can count in it.
    static int resets;
    zelto_hw_render_callback wanted = {.context_type = ZELTO_HW_CONTEXT_OPENGL,
                                       .context_reset = [] { ++resets; },
                                       .depth = true,
                                       .stencil = true};
    EXPECT_FALSE(kesta_environment_cb(ZELTO_ENVIRONMENT_SET_HW_RENDER, &wanted));
    // The refused record is used again with only the type changed, so the type alone made the
    // difference.
    wanted.context_type = ZELTO_HW_CONTEXT_OPENGLES2;
    ASSERT_TRUE(kesta_environment_cb(
        ZELTO_ENVIRONMENT_SET_HW_RENDER | ZELTO_ENVIRONMENT_EXPERIMENTAL, &wanted));
    // Filled in by the callback: the core gets its function lookup through the record it passed.
    EXPECT_NE(wanted.get_proc_address, nullptr);

    event_cmd_ctl(EVENT_CMD_REINIT);
    // One call in total, counted over both the request and the restart of the drivers.
    EXPECT_EQ(resets, 1);
    zelto_hw_render_callback *kept = nullptr;
    video_driver_ctl(KESTA_DISPLAY_CTL_HW_CONTEXT_GET, &kept);
    EXPECT_TRUE(kept->depth);
    EXPECT_FALSE(kept->stencil); // beyond the end of the experimental record
}

TEST_F(Environment, FrameTimeIsTheReferenceWhilePausedAndEndsWithTheCore)
{
    static std::vector<int64_t> reports;
    // No measured time is negative, so each -5 among the reports must be the reference.
    zelto_frame_time_callback timer = {[](int64_t usec) { reports.push_back(usec); }, -5};
    global_get_ptr()->netplay.enable = true;
    // During netplay the timer is refused; the same record is accepted afterwards.
    EXPECT_FALSE(kesta_environment_cb(ZELTO_ENVIRONMENT_SET_FRAME_TIME_CALLBACK, &timer));
    global_get_ptr()->netplay.enable = false;
    ASSERT_TRUE(kesta_environment_cb(ZELTO_ENVIRONMENT_SET_FRAME_TIME_CALLBACK, &timer));

    run(2);
    event_cmd_ctl(EVENT_CMD_PAUSE);
    run();
    event_cmd_ctl(EVENT_CMD_UNPAUSE);
    run();
    // The timer goes with the core that set it, so the pass after this load reports nothing.
    ASSERT_TRUE(load(GAME));
    run();
    // Four passes come before the load. The first has no earlier frame to measure from, the second
    // is measured, the third is paused and the fourth starts afresh: reference, time, reference,
    // reference.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_GE(reports[1], 0);
    EXPECT_EQ(std::ranges::count(reports, -5), 3);
}

TEST_F(Environment, OptionsAreKeptOverARestartAndAGamesOwnFileWins)
{
    unsigned first = 0;
    bool updated = false;
    EXPECT_EQ(option("unknown"), "none");
    // Steps the first option away from its default. The last check of this test expects that
    // choice, green, to have been kept.
    runloop_ctl(RUNLOOP_CTL_CORE_OPTION_NEXT, &first);
    kesta_environment_cb(ZELTO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated);
    EXPECT_TRUE(updated);

    test::write_file("Test Core/game.opt", "test_core_top_row = blue\n");
    ASSERT_TRUE(start({GAME}, "game_specific_options = true"));
    EXPECT_EQ(option("test_core_top_row"), "blue");
    // Without the setting the game's own file is ignored, and its blue has not replaced the stored
    // green.
    ASSERT_TRUE(start());
    EXPECT_EQ(option("test_core_top_row"), "green");
}

TEST_F(Environment, TheDummyCoreShowsAFlatPictureAndHasNoStates)
{
    event_cmd_ctl(EVENT_CMD_UNLOAD_CORE);
    // Runs the core directly, without a pass of the loop, so exactly this frame is the cached one.
    core_ctl(CORE_CTL_ZELTO_RUN);
    const void *pixels = nullptr;
    unsigned width = 0, height = 0;
    video_driver_cached_frame_get(&pixels, &width, &height, nullptr);
    // Must hold before counting, which walks width times height pixels from the pointer.
    ASSERT_EQ(width * height, 320u * 240);
    EXPECT_EQ(std::count(static_cast<const uint16_t *>(pixels),
                         static_cast<const uint16_t *>(pixels) + width * height, 0x0080),
              320 * 240);

    event_cmd_ctl(EVENT_CMD_SAVE_STATE);
    EXPECT_EQ(message(), "Core does not support save states.");
}

} // namespace
