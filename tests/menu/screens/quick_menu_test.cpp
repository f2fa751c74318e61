// The screens about the running game.
#include "menu/menu_shader.h"
#include "menu/screens/screen_fixture.h"
#include "runtime/cheats.h"

using test::scratch_path;

namespace {

using QuickMenu = ScreenTest;

TEST_F(QuickMenu, SavesAndLoadsAStateAndResumes)
{
    open_quick_menu();
    EXPECT_EQ(shown(), (texts{"Resume Content", "Restart Content", "Close Content",
                              "Take Screenshot", "State Slot", "Save State", "Load State",
                              "Core Options", "Core Cheat Options", "Shader Options"}));
    // The frame counter belongs to the saved state, so it shows whether loading really went back.
    const uint32_t saved_frame = machine().frame;
    enter({"Save State"});
    // The counter only moves on when the game runs, so this also shows that saving has closed the
    // menu. That is why it is toggled open again below.
    run(50);
    ASSERT_GE(machine().frame, saved_frame + 50);

    press(KESTA_MENU_TOGGLE);
    enter({"Load State"});
    // Without the load the counter would be at least 50 above the saved one. The margin of 5
    // allows for the frames that pass while the menu is worked.
    EXPECT_LT(machine().frame, saved_frame + 5);
    EXPECT_FALSE(menu_is_open());
}

TEST_F(QuickMenu, ACheatFileIsListedAndAppliedButABadOneLosesNothing)
{
    // The file promises 150 cheats but describes only numbers 0, 1 and 149. The last is enabled
    // from the start and lies beyond the rows that the list shows.
    std::string cheats = "cheats = 150\ncheat0_desc = \"Lives\"\ncheat0_code = AAAA\n"
                         "cheat149_code = ZZZZ\ncheat149_enable = true\n";
    make_file("cheats/good.cht", cheats + "cheat1_desc = " + std::string(200, 'x'));
    make_file("cheats/bad.cht", "nothing = here");
    open_quick_menu();
    enter({"Core Cheat Options", "Cheat File Load", "good.cht"});
    // Four rows of commands come first, and the list stops at 100 of the 150 cheats.
    ASSERT_EQ(shown().size(), 4u + 100);
    EXPECT_EQ(shown()[4], "Cheat #0: Lives");
    // "Cheat #1: " takes 10 characters, so 53 of the 200 letters remain in a row of 63.
    EXPECT_EQ(shown()[5].size(), 63u);

    press_on("Cheat #0: Lives", ZELTO_DEVICE_ID_JOYPAD_RIGHT);
    enter({"Apply Cheat Changes"});
    EXPECT_TRUE(holds(test_core::calls, "cheat 0 AAAA"));
    // The core is given the enabled cheats under consecutive numbers: number 149 is the second
    // enabled one and arrives as 1.
    EXPECT_TRUE(holds(test_core::calls, "cheat 1 ZZZZ"));

    enter({"Cheat File Load", "bad.cht"});
    // A file without a count of cheats is refused before the loaded ones are given up.
    EXPECT_EQ(cheat_manager_get_size(), 150u);
}

TEST_F(QuickMenu, AGameGetsAnOptionsFileOfItsOwn)
{
    open_quick_menu("game_specific_options = true");
    enter({"Core Options"});
    EXPECT_EQ(shown(), (texts{"Create game-options file", "Top row"}));
    enter({"Create game-options file"});
    EXPECT_EQ(message(), "Core options file created successfully");
    press_on("Top row", ZELTO_DEVICE_ID_JOYPAD_RIGHT);
    // The file is read after the shutdown, when the changed option must have been written.
    stop();
    EXPECT_EQ(test::read_text("Test Core/game.opt"), "test_core_top_row = \"green\"\n");

    open_quick_menu("game_specific_options = true");
    enter({"Core Options"});
    // The file now exists, so the row that offered to create it names it instead.
    EXPECT_EQ(shown().front(), "Game-options file");
}

void describe_controls(zelto_environment_t environment)
{
    // The ports count from 0 and the users in the rows from 1. The third entry is for user 3, who
    // does not exist with two users, and the empty one ends the array.
    static zelto_input_descriptor controls[] = {
        {0, ZELTO_DEVICE_JOYPAD, 0, ZELTO_DEVICE_ID_JOYPAD_A, "Jump"},
        {1, ZELTO_DEVICE_ANALOG, ZELTO_DEVICE_INDEX_ANALOG_LEFT, ZELTO_DEVICE_ID_ANALOG_Y, "Climb"},
        {2, ZELTO_DEVICE_JOYPAD, 0, ZELTO_DEVICE_ID_JOYPAD_A, "Of an absent user"},
        {}};
    environment(ZELTO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, controls);
}

TEST_F(QuickMenu, ARemapIsSavedAndLoadedAgain)
{
    test_core::behaviour.announce = describe_controls;
    open_quick_menu("input_max_users = 2");
    enter({"Core Input Options"});
    const texts rows = shown();
    // The first four rows are not compared here.
    EXPECT_EQ(texts(rows.begin() + 4, rows.end()),
              (texts{"Load Remap File", "Save Core Remap File", "Save Game Remap File",
                     "User 1 Jump : ", "User 2 Climb : "}));

    // The reference follows the setting itself, so it shows the value after the remap file has
    // been loaded.
    unsigned &jump = settings().input.remap_ids[0][ZELTO_DEVICE_ID_JOYPAD_A];
    press_on("User 1 Jump : ", ZELTO_DEVICE_ID_JOYPAD_RIGHT);
    enter({"Save Game Remap File"});
    EXPECT_EQ(message(), "Remap file saved successfully");
    // The game's file has been saved with A + 1. This second press makes it A + 2 for the core's
    // file, so the value after loading tells which of the two was read.
    press_on("User 1 Jump : ", ZELTO_DEVICE_ID_JOYPAD_RIGHT);
    enter({"Save Core Remap File", "Load Remap File", "Test Core"});
    EXPECT_EQ(shown(), (texts{"..", "game.rmp", "Test Core.rmp"}));
    enter({"game.rmp"});
    EXPECT_EQ(jump, ZELTO_DEVICE_ID_JOYPAD_A + 1);
    EXPECT_EQ(title(), "Core Input Options");

    // The directory is set to a regular file, in which no folder or file can be created, so saving
    // has to fail.
    settings().input_remapping_directory = make_file("a file");
    enter({"Save Core Remap File"});
    EXPECT_EQ(message(), "Error saving remap file");
}

// The callbacks are plain function pointers and cannot carry state, so the drive lives outside the
// test. Nothing resets it; another test that used it would start with what this one left.
struct {
    bool open = false;
    unsigned inserted = 0;
    texts images = {"first"};
} drive;

void offer_drive(zelto_environment_t environment)
{
    zelto_disk_control_callback control = {
        .set_eject_state = [](bool open) { return drive.open = open, true; },
        .get_eject_state = [] { return drive.open; },
        .get_image_index = [] { return drive.inserted; },
        .set_image_index = [](unsigned index) { return drive.inserted = index, true; },
        .get_num_images = [] { return static_cast<unsigned>(drive.images.size()); },
        .replace_image_index =
            [](unsigned index, const zelto_game_info *image) {
                return drive.images[index] = image->path, true;
            },
        .add_image_index = [] { return drive.images.emplace_back(), true; }};
    environment(ZELTO_ENVIRONMENT_SET_DISK_CONTROL_INTERFACE, &control);
}

TEST_F(QuickMenu, OpensTheTrayAndAppendsADisc)
{
    test_core::behaviour.announce = offer_drive;
    const std::string image = make_file("roms/disc 2.bin");
    open_quick_menu();
    enter({"Core Disk Options", "Disk Cycle Tray Status"});
    EXPECT_TRUE(drive.open);
    // Appending adds an empty slot, fills it with the path and inserts it. There was one image at
    // index 0, so the new one is at index 1, and the tray is closed again before the game resumes.
    enter({"Disk Image Append", "disc 2.bin"});
    EXPECT_EQ(drive.images, (texts{"first", image}));
    EXPECT_EQ(drive.inserted, 1u);
    EXPECT_FALSE(drive.open);
    EXPECT_FALSE(menu_is_open());
}

TEST_F(QuickMenu, APassTakesItsFileAndBringsItsParametersToTheWorkingPreset)
{
    // The numbers after the label are the initial value, the minimum, the maximum and the step.
    // The menu shows the label and not the identifier.
    const std::string source =
        make_file("shaders/dim.glsl", "#pragma parameter DIM \"Dimming\" 0.5 0.0 1.0 0.1\n");
    open_quick_menu("video_shader_dir = " + scratch_path("shaders"));
    enter({"Shader Options"});
    // Two presses give two passes, numbered from 0, so that "Shader #1" is the second one.
    press_on("Shader Passes", ZELTO_DEVICE_ID_JOYPAD_RIGHT);
    press_on("Shader Passes", ZELTO_DEVICE_ID_JOYPAD_RIGHT);
    enter({"Shader #1", "dim.glsl"});
    EXPECT_EQ(menu_shader_get()->pass[1].source.path, source);

    enter({"Menu Shader Parameters"});
    EXPECT_EQ(shown(), texts{"Dimming"});
    // Entering a parameter opens no screen of its own, so a single B leads back to the shader
    // options.
    enter({"Dimming"});
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    // The changes have not been applied, so the preset in use still has no parameters.
    enter({"Preview Shader Parameters"});
    EXPECT_EQ(shown(), texts{"No shader parameters."});
}

} // namespace
