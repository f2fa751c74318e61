// The menu's life: its renderer, the screens that it starts with, and its boxes of text.
#include "menu/core/device_fixture.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "runtime/command_event.h"
#include "support/test_files.h"

#include <cstdlib>

using test::scratch_path;

namespace {

// Adds to the device fixture one probe that tells renderers apart and one shared way to start with
// an asset archive waiting.
class Front : public DeviceTest {
protected:
    static bool draws_a_texture() { return menu_driver_ctl(KESTA_MENU_CTL_IS_SET_TEXTURE); }

    // Starts with version 2 of the assets due, and runs until the menu says so.
    void start_extraction(const std::string &archive)
    {
        // The last version, 1, lies below the current one, 2, and that makes the extraction due.
        // With threaded tasks off, the unpacking advances just in the passes that the test runs,
        // so the waiting screen can still be seen after two of them. A failed ASSERT_TRUE leaves
        // this helper but not the test that called it.
        ASSERT_TRUE(start({"--menu"}, "threaded_data_runloop_enable = false\n"
                                      "bundle_assets_extract_enable = true\n"
                                      "bundle_assets_extract_version_current = 2\n"
                                      "bundle_assets_extract_last_version = 1\n"
                                      "bundle_assets_dst_path_subdir = pack\n"
                                      "bundle_assets_dst_path = assets\n"
                                      "bundle_assets_src_path = " +
                                          scratch_path(archive)));
        run(2);
    }
};

// The setting changes at once, but the running menu keeps its old handle through a reinit and a
// content load. Stopping and starting again brings in the new renderer.
TEST_F(Front, ANewRendererWaitsForTheNextStart)
{
    // Saving on exit is what carries the new driver name into CONFIG, which is read back after the
    // stop below.
    open_quick_menu("config_save_on_exit = true");
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Settings", "Driver"});
    press_on("Menu Driver", ZELTO_DEVICE_ID_JOYPAD_LEFT);
    ASSERT_EQ(settings().menu.driver, "voz");

    const menu_handle_t *handle = menu_handle();
    ASSERT_TRUE(event_cmd_ctl(EVENT_CMD_REINIT));
    ASSERT_TRUE(load(scratch_path(GAME)));
    run(3);
    // The reopened menu still has its old screens: Back lands on the Driver row that was entered
    // before the reinit.
    press(KESTA_MENU_TOGGLE);
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    EXPECT_EQ(menu_handle(), handle);
    EXPECT_TRUE(draws_a_texture());
    EXPECT_EQ(selected(), "Driver");

    // This has to come before CONFIG is read, because stopping writes it.
    stop();
    EXPECT_EQ(menu_handle(), nullptr);
    MenuTest::open_menu(test::read_text(CONFIG));
    EXPECT_EQ(settings().menu.driver, "voz");
    EXPECT_FALSE(draws_a_texture());
}

TEST_F(Front, TheRenderersNameIsTakenLooselyButTheNullOneCannotStart)
{
    // A name in the wrong case still finds its renderer, while an unknown name falls back to vivo.
    for (const auto &[name, chosen] : {std::pair{"LUMO", "lumo"}, {"unknown", "vivo"}}) {
        MenuTest::open_menu(std::string("menu_driver = ") + name);
        EXPECT_EQ(settings().menu.driver, chosen);
    }
    EXPECT_FALSE(start({"--menu"}, "menu_driver = null"));
}

TEST_F(Front, TheWelcomeIsShownOnceForTwoSecondsOrUntilOk)
{
    // Each call puts the setting back to true, so the second showing does not depend on what the
    // first one saved.
    const auto welcome = [this] {
        ASSERT_TRUE(start({"--menu"}, "lumo_show_start_screen = true\nconfig_save_on_exit = true"));
        run(2);
        EXPECT_TRUE(box().starts_with("Welcome to Kestavane\n")) << box();
    };
    welcome();
    // The setting is already false on disk while the box still stands, so a program that ends here
    // would not show the welcome again.
    EXPECT_NE(test::read_text(CONFIG).find("lumo_show_start_screen = \"false\""),
              std::string::npos);
    // Back leaves the welcome standing; OK takes it down and uncovers the main menu.
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    EXPECT_NE(box(), "");
    press(ZELTO_DEVICE_ID_JOYPAD_A);
    EXPECT_EQ(box(), "");
    EXPECT_EQ(title(), "Main Menu");

    // Moves the clock well past the first showing, so the two seconds must be counted from the
    // second one.
    pass_time(10 * SECOND);
    welcome();
    wait(2 * SECOND);
    run();
    // The limit is exclusive: at exactly two seconds the box is still there, and one unit of time
    // later it is gone.
    EXPECT_NE(box(), "");
    wait(1);
    run();
    EXPECT_EQ(box(), "");
    EXPECT_TRUE(menu_is_open());
}

TEST_F(Front, NewAssetsAreUnpackedBehindAWaitingScreen)
{
    // Each file holds its own path as text, so the check below can tell which file was unpacked
    // where.
    for (const char *name : {"pack/a", "pack/b", "pack/c", "pack/icons/d", "outside"})
        test::write_file(scratch_path(name), name);
    // The names are relative, so the working directory has to be the scratch directory. The test
    // also needs a zip command on the machine.
    ASSERT_EQ(std::system("zip -qr assets.zip pack outside"), 0);
    start_extraction("assets.zip");
    EXPECT_NE(box().find("Extracting assets"), std::string::npos) << box();

    finish_tasks();
    EXPECT_EQ(box(), "");
    EXPECT_EQ(title(), "Main Menu");
    // The subdirectory is cut from the front of the path: pack/icons/d arrives as assets/icons/d,
    // and a file not under pack is left out.
    EXPECT_EQ(test::read_text("assets/icons/d"), "pack/icons/d");
    EXPECT_FALSE(test::exists("assets/outside"));
    EXPECT_EQ(settings().bundle_assets_extract_last_version, 2u);
}

TEST_F(Front, AssetsThatCannotBeUnpackedStayDueAndKeepNobodyWaiting)
{
    test::write_file(scratch_path("damaged.zip"), "no archive");
    // The first archive exists but is no zip file; the second is not written at all.
    for (const char *archive : {"damaged.zip", "missing.zip"}) {
        start_extraction(archive);
        finish_tasks();
        // One screen on the stack means that the waiting screen has been taken away although the
        // task failed. The version stays at 1, below 2, so the extraction remains due.
        EXPECT_EQ(menu_entries_get_stack_size(), 1u) << archive;
        EXPECT_EQ(settings().bundle_assets_extract_last_version, 1u) << archive;
    }
}

TEST_F(Front, HelpAndInformationCoverTheListUntilOk)
{
    open_menu("input_player1_up = w");
    enter({"Help", "Basic Menu Controls"});
    EXPECT_NE(box().find("\n[Scroll Up]: (Key: w)"), std::string::npos) << box();
    press(ZELTO_DEVICE_ID_JOYPAD_A);
    EXPECT_EQ(selected(), "Basic Menu Controls");

    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Settings", "Audio"});
    press_on("Audio Volume Level (dB)", ZELTO_DEVICE_ID_JOYPAD_SELECT);
    EXPECT_NE(box().find("0 dB is normal volume"), std::string::npos) << box();
    // The box takes this press: had it reached the row beneath, the volume would no longer be 0 at
    // the end.
    press(ZELTO_DEVICE_ID_JOYPAD_RIGHT);
    press(ZELTO_DEVICE_ID_JOYPAD_A);
    EXPECT_EQ(box(), "");
    EXPECT_EQ(selected(), "Audio Volume Level (dB)");
    EXPECT_EQ(settings().audio.volume, 0);
}

} // namespace
