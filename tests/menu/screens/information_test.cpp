// The screens that only tell, the settings' groups, and the titles.
#include "gfx/video_front.h"
#include "menu/menu_entries.h"
#include "menu/screens/screen_fixture.h"
#include "runtime/command_event.h"
#include "runtime/global.h"
#include "runtime/performance.h"

#include <filesystem>

using test::scratch_path;

namespace {

using Screens = ScreenTest;

TEST_F(Screens, DescribeTheCoreAndItsFirmware)
{
    // Only the paths matter here, as both files made without contents hold the default "data". The
    // information file is found beside the core under the same base name.
    const std::string core = make_file("cores/mine.elf");
    make_file("cores/mine.info", R"(corename = Mine
display_name = "My core"
authors = "Ann|Bob"
notes = "One|Two"
firmware_count = 3
firmware0_path = here.bin
firmware0_desc = Here
firmware1_path = undescribed.bin
firmware2_path = away.bin
firmware2_desc = Away
firmware2_opt = true
)");
    // Of the three firmware entries, the first is made and the third is not, which gives "Present"
    // and "Missing". The second has a path but no description, so no lines are expected for it
    // even though the count is 3.
    make_file("system/here.bin");
    open_menu("system_directory = " + scratch_path("system"));
    enter({"Information", "Core Information"});
    EXPECT_EQ(shown(), texts{"No core information available."});

    // Setting the path alone does not load the core; the command does. Going back and entering the
    // row again builds the list anew with the core loaded.
    settings().ruzidaze = core;
    ASSERT_TRUE(event_cmd_ctl(EVENT_CMD_LOAD_CORE_PERSIST));
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Core Information"});
    EXPECT_EQ(shown(),
              (texts{"Core name: Mine", "Core label: My core", "Authors: Ann, Bob",
                     "Firmware: ", "\tName: Here", "\tStatus: Present, Required", "\tName: Away",
                     "\tStatus: Missing, Optional", "Core notes: ", "One", "Two"}));
}

TEST_F(Screens, DescribeTheSystemAndItsNetwork)
{
    open_menu();
    // The slot's index is printed as it is, so slot 2 becomes "Port #2", and the two ids appear in
    // decimal as 12/34.
    settings().input.autoconfigured[2] = true;
    settings().input.device_names[2] = "Pad";
    settings().input.vid[2] = 12;
    settings().input.pid[2] = 34;
    enter({"Information", "System Information"});
    for (const char *line :
         {"Port #2 device VID/PID: 12/34", "Frontend identifier: linux",
          "Network Gamepad support : Yes", "Zlib support: Yes", "libxml2 XML parsing support: No"})
        EXPECT_TRUE(holds(shown(), line));

    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Network Information"});
    // The row's text ends in a line break, and holds() compares whole texts, so the break has to
    // be part of the expected one.
    EXPECT_TRUE(holds(shown(), "Interface (lo) : 127.0.0.1\n"));
}

TEST_F(Screens, TheDirectoryTestsLeaveNoTrace)
{
    // The relative name works because the tests run inside the scratch folder. "missing" is
    // deliberately not created.
    std::filesystem::create_directory("saves");
    open_menu("debug_panel_enable = true");
    global_get_ptr()->dir.savefile = "saves";
    global_get_ptr()->dir.savestate = "missing";
    settings().system_directory = "";
    enter({"Information", "Debug Information"});
    EXPECT_EQ(title(), "Debug Information");

    texts verdicts = shown();
    // The debug list has other rows too. Only those that begin with "- directory w" are kept, in
    // their order, which leaves the three verdicts on writing.
    std::erase_if(verdicts,
                  [](const std::string &line) { return !line.starts_with("- directory w"); });
    EXPECT_EQ(verdicts, (texts{"- directory writable: true", "- directory writable: false",
                               "- directory writable: false"}));
    // Finding out whether a folder is writable may involve a trial file. None may remain in
    // "saves", and the absent folder must not be created by the attempt.
    EXPECT_TRUE(std::filesystem::is_empty("saves"));
    EXPECT_FALSE(test::exists("missing"));
}

TEST_F(Screens, CountersKeepTheirSlotsWhereOneHasNoName)
{
    open_menu("perfcnt_enable = true");
    enter({"Information", "Core Counters"});
    EXPECT_EQ(shown(), texts{"No performance counters."});

    // Static storage keeps the addresses passed to the registering calls valid after the test's
    // body has returned.
    static zelto_perf_counter nameless = {.total = 9, .call_cnt = 9};
    static zelto_perf_counter of_core = {.ident = "core's", .total = 1000, .call_cnt = 4};
    static zelto_perf_counter of_frontend = {.ident = "ours", .total = 60, .call_cnt = 2};
    // The nameless counter comes first, so the row of "core's" is row 0 while its counter is the
    // second one registered. Reading the counter by row would show the nameless one's 9 runs
    // instead of 1000 / 4 = 250 ticks and 4 runs.
    zelto_perf_register(&nameless);
    zelto_perf_register(&of_core);
    kesta_perf_register(&of_frontend);
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Core Counters"});
    EXPECT_EQ(shown(), texts{"core's"});
    EXPECT_EQ(value_of("core's"), "250 ticks, 4 runs.");
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Frontend Counters"});
    EXPECT_EQ(value_of("ours"), "30 ticks, 2 runs.");
}

// No screen offers this row, since no graphics context of ours lists its modes.
TEST_F(Screens, AResolutionIsAppliedOnlyWhenTheDriverKnowsIt)
{
    // These are static because lambdas without captures, the only ones that convert to plain
    // function pointers, can still name static variables.
    static unsigned known_height = 0;
    static std::vector<std::tuple<unsigned, unsigned, bool>> modes;
    static constexpr video_poke_interface_t driver = {
        .set_video_mode = [](void *, unsigned width, unsigned height,
                             bool fullscreen) { modes.emplace_back(width, height, fullscreen); },
        .get_video_output_size =
            [](void *, unsigned *width, unsigned *height) {
                *width = 2 * known_height;
                *height = known_height;
            }};
    open_menu();
    video_front.poke = &driver;
    // The row is put straight into the list on display, so that it can be entered by its text like
    // the others.
    menu_entries_push(menu_entries_get_selection_buf_ptr(), "Mode", "screen_resolution", 0, 0, 0);
    enter({"Mode"});
    // The first press met a size of 0x0 and must have applied nothing. With a height of 400 the
    // driver reports 2 * 400 = 800 by 400, so exactly one mode is recorded after both presses.
    known_height = 400;
    enter({"Mode"});
    EXPECT_EQ(modes, (decltype(modes){{800, 400, true}}));
    EXPECT_EQ(message(), "Applying: 800x400\n START to reset");
}

TEST_F(Screens, AGroupHidesOnlyItsAdvancedSettings)
{
    open_menu("menu_show_advanced_settings = true");
    enter({"Settings", "Audio"});
    EXPECT_EQ(title(), "Audio");
    const texts all = shown();

    // The setting is changed while the group is open, so the group has to be left and entered
    // again before its rows can differ from the copy in `all`.
    settings().menu.show_advanced_settings = false;
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Audio"});
    EXPECT_LT(shown().size(), all.size());
    EXPECT_TRUE(holds(shown(), "Audio Latency (ms)"));
}

TEST_F(Screens, TheTwelfthUserHasBindsOfTheirOwn)
{
    open_menu("input_max_users = 12");
    enter({"Settings", "Input", "Input User 12 Binds"});
    EXPECT_TRUE(holds(shown(), "User 12 Device Type"));
}

TEST_F(Screens, ATitleIsCutAtTheEndOfItsBuffer)
{
    make_file("roms/game.tst");
    open_menu();
    enter({"Load Content", "Select File"});
    // Fifteen places hold 14 characters and the terminating null. "Select File " takes 12 of them,
    // so just the first two characters of the path fit. That is why the scratch folder's path can
    // stand for that of "roms" inside it.
    std::array<char, 15> buffer;
    menu_entries_get_title(buffer);
    EXPECT_EQ(buffer.data(), ("Select File " + scratch_path()).substr(0, 14));
}

} // namespace
