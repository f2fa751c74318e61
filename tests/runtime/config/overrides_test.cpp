/*
 * Checks how the settings file of a core and that of a game are laid over the main configuration
 * and taken off again, and how button remaps and pad profiles are picked and written. The fixture
 * loads a main file with one key, then names the content and the core, from which paths such as
 * Core/Core.cfg and Core/game.cfg follow. A test writes its files first, makes the load or save
 * call, and then compares settings, messages or saved keys. The settings and the global state are
 * shared with the code under test, so a test steers that code by changing them in place.
 */
#include "runtime/config/overrides.h"

#include "runtime/command_event.h"
#include "runtime/config/config_binds.h"
#include "runtime/config/configuration.h"
#include "runtime/system_info.h"
#include "support/service_fixture.h"

#include <filesystem>

namespace {

using namespace test;

struct Overrides : service_fixture {
    const std::string main_file = scratch_path("kestavane.cfg");

    Overrides()
    {
        // The path has to be set before config_load(), which then reads latency 10. Tests take
        // that 10 as the sign that no override is in force.
        global().path.config = write_file(main_file, "audio_latency = 10\n");
        config_load();
        global().name.base = "/roms/game";
        runloop_system_info().info.library_name = "Core";
    }
};

TEST_F(Overrides, TheGamesWinsAndUnloadingLeavesNoTraceOfEither)
{
    // Saved before any override as the reference. Comparing whole key sets at the end catches a
    // setting that leaks even if no line here names it.
    ASSERT_TRUE(config_save_file("before.cfg"));
    // Latency is in both files, so 30 rather than 20 shows that the game's file is applied last.
    // Smoothing is switched off here alone, which shows that the core's file is read as well.
    write_file("Core/Core.cfg", "audio_latency = 20\nvideo_smooth = false\nsavefile_directory = ~\n"
                                "ruzidaze_path = /other.elf\nperfcnt_enable = true\n");
    write_file("Core/game.cfg", "audio_latency = 30\nvideo_shader = /crt.glsl\nstate_slot = 4\n"
                                "input_player1_a_btn = 7\nsoft_filter_enable = true\n");

    ASSERT_TRUE(config_load_override());
    EXPECT_EQ(settings().audio.latency, 30u);
    EXPECT_FALSE(settings().video.smooth);
    // The core's file gives /other.elf, but an override does not get to change this path.
    EXPECT_EQ(settings().ruzidaze, "");
    EXPECT_EQ(shown_message(), "Configuration override loaded");

    ASSERT_TRUE(config_unload_override());
    EXPECT_EQ(global().path.append_config, "");
    ASSERT_TRUE(config_save_file("after.cfg"));
    EXPECT_EQ(read_keys("after.cfg"), read_keys("before.cfg"));
}

TEST_F(Overrides, WhileOneIsInForceTheMainFileIsKeptAndThatIsNoError)
{
    write_file("Core/game.cfg", "audio_latency = 30\n");
    ASSERT_TRUE(config_load_override());
    runloop_ctl(RUNLOOP_CTL_SET_OVERRIDES_ACTIVE); // as the core's start records it
    settings().config_save_on_exit = true;
    start_log();

    event_cmd_ctl(EVENT_CMD_MENU_SAVE_CURRENT_CONFIG);
    // The file must still say 10 although 30 is in force and saving on exit is on.
    EXPECT_EQ(read_text(main_file), "audio_latency = 10\n");
    const std::string why =
        "Not saving config to \"" + main_file + "\": an override of this game or core is in force.";
    EXPECT_EQ(shown_message(), why);
    EXPECT_TRUE(logged("[INFO] :: " + why)) << log_text();
    EXPECT_FALSE(logged("[ERROR]")) << log_text();
    runloop_ctl(RUNLOOP_CTL_UNSET_OVERRIDES_ACTIVE);
}

TEST_F(Overrides, UnloadingKeepsAPendingCorePathAndTheConnectedPads)
{
    write_file("Core/game.cfg", "audio_latency = 30\n");
    ASSERT_TRUE(config_load_override());
    // Both values are set after the override was loaded and stand in no file. Going back to the
    // main file alone would lose them, so unloading has to carry them over.
    settings().ruzidaze = "/next.elf";
    settings().input.autoconf_binds[0][0].joykey = 3;

    ASSERT_TRUE(config_unload_override());
    EXPECT_EQ(settings().ruzidaze, "/next.elf");
    EXPECT_EQ(settings().input.autoconf_binds[0][0].joykey, 3u);
}

TEST_F(Overrides, OneThatIsRefusedOrFailsChangesNothing)
{
    write_file("Core/game.cfg", "audio_latency = 30\n");
    global().path.append_config = "extra.cfg";
    global().has_set.save_path = true;
    // One flag is set beforehand and the other is not, so a refusal that clears or sets flags by
    // mistake would show either way.
    const auto expect_refusal = [] {
        EXPECT_FALSE(config_load_override());
        EXPECT_EQ(settings().audio.latency, 10u);
        EXPECT_EQ(global().path.append_config, "extra.cfg");
        EXPECT_TRUE(global().has_set.save_path);
        EXPECT_FALSE(global().has_set.state_path);
    };
    // Each obstacle is lifted again before the next, so every refusal has a single cause.
    for (bool *obstacle : {&settings().core_specific_config, &global().netplay.enable}) {
        *obstacle = true;
        expect_refusal();
        *obstacle = false;
    }
    // The game's override still exists; now it is the main file that is missing.
    std::filesystem::remove(main_file);
    expect_refusal();
}

TEST_F(Overrides, TheGamesRemapComesBeforeTheCoresAndWithoutEitherRemapsAreReset)
{
    const unsigned &b_button = settings().input.remap_ids[0][ZELTO_DEVICE_ID_JOYPAD_B];
    settings().input_remapping_directory = "remap";
    write_file("remap/Core/Core.rmp", "input_player1_b = 8\n");
    write_file("remap/Core/game.rmp", "input_player1_b = 9\n");

    EXPECT_TRUE(config_load_remap());
    EXPECT_EQ(b_button, 9u);
    EXPECT_EQ(shown_message(), "Game remap file loaded");
    // Removing the files one by one walks through the order of choice: 9 from the game, 8 from the
    // core, then 0 after the reset.
    std::filesystem::remove("remap/Core/game.rmp");
    EXPECT_TRUE(config_load_remap());
    EXPECT_EQ(b_button, 8u);
    EXPECT_EQ(shown_message(), "Core remap file loaded");
    std::filesystem::remove("remap/Core/Core.rmp");
    EXPECT_FALSE(config_load_remap());
    EXPECT_EQ(b_button, 0u);
}

using PadProfile = service_fixture;

TEST_F(PadProfile, HoldsOnlyWhatIsBoundAndPrefersTheDriversFolder)
{
    input_settings &input = settings().input;
    input.autoconfig_dir = "auto";
    input.device_names[1] = "Pad";
    input.vid[1] = 1;
    input.pid[1] = 2;
    input.binds[1][ZELTO_DEVICE_ID_JOYPAD_A].joykey = 5;
    input.binds[1][ZELTO_DEVICE_ID_JOYPAD_UP].joyaxis = joyaxis_negative(1);
    // An existing profile in the driver's folder draws the save there instead of to auto itself,
    // and its foreign key must survive the rewrite.
    write_file("auto/udev/Pad.cfg", "foreign = 1\n");

    ASSERT_TRUE(config_save_autoconf_profile("Pad", 1));
    const stored_keys expected = {
        {"foreign", "1"},         {"input_driver", "udev"},  {"input_device", "Pad"},
        {"input_vendor_id", "1"}, {"input_product_id", "2"}, {"input_a_btn", "5"},
        {"input_up_axis", "-1"},
    };
    EXPECT_EQ(read_keys("auto/udev/Pad.cfg"), expected);
}

TEST_F(PadProfile, AHostileDeviceNameStaysInTheDirectoryAndOnItsLine)
{
    // The name holds a slash, a quote and a line break. In the file name the slash and the break
    // become underscores; in the value the quote and the break are dropped, so no second key
    // arises.
    const std::string name = "../x\"\ninput_a_btn = 1";
    settings().input.autoconfig_dir = "auto";
    settings().input.device_names[0] = name;
    std::filesystem::create_directory("auto");

    ASSERT_TRUE(config_save_autoconf_profile(name, 0));
    EXPECT_EQ(read_text("auto/.._x\"_input_a_btn = 1.cfg"),
              "input_driver = \"udev\"\ninput_device = \"../xinput_a_btn = 1\"\n");
}

} // namespace
