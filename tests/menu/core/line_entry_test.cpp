// Typing a line, and what becomes of it.
#include "menu/core/device_fixture.h"
#include "menu/drivers/menu_renderer.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_input.h"
#include "runtime/cheats.h"
#include "support/test_files.h"

namespace {

class LineEntry : public DeviceTest {
protected:
    // The prompt and the text; empty while no line is open.
    static std::string line() { return menu_renderer_keyboard_message(); }

    // Opens the row's line, types the text and completes it with the newline. The two passes after
    // it let the new value take effect before the caller looks.
    void type_into(const std::string &row, const std::string &text)
    {
        enter({row});
        type(text + "\n");
        run(2);
    }
};

TEST_F(LineEntry, ASearchGoesToTheMatchAndKeysAreOnlyText)
{
    open_menu();
    list_rows({"apple", "maze", "zebra"});
    strike(ZELTOK_SLASH);
    // The z and x are typed, Backspace removes the x, the e is added and Escape leaves no
    // character, so "ze" remains.
    for (const zelto_key key : {ZELTOK_z, ZELTOK_x, ZELTOK_BACKSPACE, ZELTOK_e, ZELTOK_ESCAPE})
        strike(key); // Back, OK, Back again, and Quit
    press(ZELTO_DEVICE_ID_JOYPAD_DOWN);
    EXPECT_EQ(line(), "Search:\nze");
    // The joypad's Down did not move the cursor either while the line was open.
    EXPECT_EQ(selected(), "apple");

    strike(ZELTOK_RETURN);
    EXPECT_EQ(line(), "");
    // "maze" also contains the text and comes first, but a row that begins with it wins.
    EXPECT_EQ(selected(), "zebra");
    EXPECT_FALSE(keyboard_is_captured());

    // This button opens the same search as the slash key. A search without a match leaves the
    // cursor alone.
    press(ZELTO_DEVICE_ID_JOYPAD_X);
    type("no such row\n");
    EXPECT_EQ(selected(), "zebra");
}

TEST_F(LineEntry, EveryCharacterIsDrawnAtOnce)
{
    open_menu();
    strike(ZELTOK_SLASH);
    const unsigned before = pictures;
    queue_key(true, ZELTOK_q);
    // One pass is enough for the picture to change, without waiting for Return.
    frames(1);
    EXPECT_GT(pictures, before);
}

TEST_F(LineEntry, TheBackButtonCompletesTheLineAndGoesNoFurther)
{
    open_menu("netplay_nickname = old");
    enter({"Settings", "User", "Username"});
    const std::string screen = title();
    // The button is held far longer than the line needs to close. The rest of the hold must not
    // count as Back on the screen beneath.
    frames(40, input_bit(ZELTO_DEVICE_ID_JOYPAD_B));
    frames(1);
    EXPECT_EQ(line(), "");
    EXPECT_EQ(title(), screen);
    // The line was completed empty, and an empty line keeps the old name.
    EXPECT_EQ(settings().username, "old");

    enter({"Username"});
    type("new");
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    EXPECT_EQ(settings().username, "new");
}

TEST_F(LineEntry, NumbersAndColoursReachTheirSettings)
{
    open_menu("menu_show_advanced_settings = true");
    enter({"Settings", "Menu"});
    // The order matters: the empty text must leave the 0xFF that the first row has set. The hash
    // sign is optional and the digits may be in either case.
    const std::pair<const char *, uint32_t> colours[] = {
        {"#ff", 0xFF}, {"", 0xFF}, {"Ff102030", 0xFF102030}};
    for (const auto &[text, colour] : colours) {
        type_into("Menu title color", text);
        EXPECT_EQ(settings().menu.title_color, colour) << text;
    }

    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Network"});
    type_into("Netplay TCP/UDP Port", "4242");
    EXPECT_EQ(value_of("Netplay TCP/UDP Port"), "4242");
}

TEST_F(LineEntry, ACheatTakesItsCodeAndTheListIsSavedUnderATypedName)
{
    open_quick_menu("cheat_database_path = " + test::scratch_path());
    cheat_manager_alloc_if_empty();
    // With two cheats the last row shown belongs to the second, whose index is 1.
    cheat_manager_realloc(2);
    enter({"Core Cheat Options"});
    type_into(shown().back(), "7E0010:FF");
    EXPECT_STREQ(cheat_manager_get_code(1), "7E0010:FF");

    type_into("Cheat File Save As", "mine");
    // The typed name gets its .cht ending, and the file lands in the cheat directory set above.
    // Cheats are counted from 0 in the file, so the second is cheat1.
    EXPECT_NE(test::read_text("mine.cht").find("cheat1_code = \"7E0010:FF\""), std::string::npos);
}

TEST_F(LineEntry, ClosingTheMenuDropsTheLineAndGivesTheKeyboardBack)
{
    open_quick_menu("input_menu_toggle_gamepad_combo = 2\nnetplay_nickname = old");
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Settings", "User", "Username"});
    type("half");
    // Both sticks pressed together are the combination that closes the menu, while "half" is still
    // uncompleted.
    frames(1, input_bit(ZELTO_DEVICE_ID_JOYPAD_L3) | input_bit(ZELTO_DEVICE_ID_JOYPAD_R3));
    frames(1);
    ASSERT_FALSE(menu_is_open());

    // Return must not complete the dropped line, and F1 opening the menu again shows that keys are
    // no longer captured as text.
    strike(ZELTOK_RETURN);
    EXPECT_EQ(settings().username, "old");
    strike(ZELTOK_F1);
    EXPECT_TRUE(menu_is_open());
    EXPECT_EQ(line(), "");
}

TEST_F(LineEntry, AnOpenLineDoesNotOutliveTheMenu)
{
    open_menu();
    press(ZELTO_DEVICE_ID_JOYPAD_X);
    MenuTest::open_menu();
    select("Settings");
    // With no line open, Return acts as OK on the selected row. A line left over from the earlier
    // menu would have swallowed it, and the title would not change.
    type("\n");
    run();
    EXPECT_EQ(title(), "Settings");
}

} // namespace
