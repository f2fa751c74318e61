// The cursor, the screen stack, and what a row answers to.
#include "menu/core/device_fixture.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_entry_setting.h"
#include "menu/menu_navigation.h"

#include <cstdlib>

namespace {

using numbers = std::vector<size_t>;

// Rows are put straight into the current screen's list here, so the cursor and the row bindings
// can be tried on lists that no real screen would show.
class Lists : public DeviceTest {
protected:
    // The rows at which a button stops, until it moves the cursor no more.
    numbers stops_of(unsigned button)
    {
        numbers stops;
        // SIZE_MAX is no row, so the loop runs at least once. It ends when a press leaves the
        // cursor where it was, so the last stop is listed once. Wraparound has to be off, or a
        // jump past the end could keep the loop going for good.
        for (size_t before = SIZE_MAX; before != menu_navigation_get_selection();) {
            stops.push_back(before = menu_navigation_get_selection());
            press(button);
        }
        return stops;
    }

    // Finding the row also moves the cursor onto it.
    static size_t row_of(const std::string &name)
    {
        select(name);
        return menu_navigation_get_selection();
    }
};

TEST_F(Lists, AMovePastAnEndStopsOrWraps)
{
    open_menu();
    // Row 4 plus 5 lands exactly on the last row, 9, in both modes. Row 7 plus 5 goes past it, so
    // it stops at 9 or wraps to 0, and not to 2. Upwards, 5 minus 5 is exactly 0, while 3 minus 5
    // stops at 0 or wraps to 9. A list of one row or none stays at 0.
    const struct {
        size_t rows, from;
        int by;
        size_t stopping, wrapping;
    } cases[] = {
        {10, 4, 5, 9, 9},  {10, 7, 5, 9, 0}, {10, 9, 1, 9, 0}, {10, 5, -5, 0, 0}, {10, 3, -5, 0, 9},
        {10, 0, -1, 0, 9}, {1, 0, 1, 0, 0},  {0, 0, 1, 0, 0},  {0, 0, -1, 0, 0},
    };
    for (const auto &move : cases) {
        list_rows(texts(move.rows, "row"));
        for (const bool wraps : {false, true}) {
            settings().menu.navigation.wraparound.enable = wraps;
            menu_navigation_set_selection(move.from);
            // The step is passed without its sign; the sign chooses the command instead.
            unsigned rows = std::abs(move.by);
            menu_navigation_ctl(
                move.by > 0 ? MENU_NAVIGATION_CTL_INCREMENT : MENU_NAVIGATION_CTL_DECREMENT, &rows);
            EXPECT_EQ(menu_navigation_get_selection(), wraps ? move.wrapping : move.stopping)
                << move.from << " by " << move.by << " of " << move.rows;
        }
    }
    // The list is still empty from the last case, so "last" must not be worked out as the row
    // count minus one.
    menu_navigation_ctl(MENU_NAVIGATION_CTL_SET_LAST);
    EXPECT_EQ(menu_navigation_get_selection(), 0u);
}

TEST_F(Lists, TheShoulderButtonsJumpFromLetterToLetter)
{
    open_menu();
    list_rows({"Arcade", "Nes", "1.zip", "_.zip", "a.zip", "B.zip", "b2.zip", "|", "~", "\xC3\xA9"},
              2);
    // The first two rows are stops of their own although N follows A. After them "1" and "_" share
    // a stop at 2, "B" and "b2" share one at 5 because case is ignored, and "|" and "~" share one
    // at 7. The accented letter, which is not ASCII, has its own at 9.
    EXPECT_EQ(stops_of(ZELTO_DEVICE_ID_JOYPAD_R), (numbers{0, 1, 2, 4, 5, 7, 9}));
    EXPECT_EQ(stops_of(ZELTO_DEVICE_ID_JOYPAD_L), (numbers{9, 7, 5, 4, 2, 1, 0}));

    texts unsorted;
    // The letter changes on each row, which would make 200 stops.
    for (int row = 0; row < 200; row++)
        unsorted.push_back(row % 2 ? "b" : "a");
    list_rows(unsorted);
    const numbers stops = stops_of(ZELTO_DEVICE_ID_JOYPAD_R);
    // The number of stops is limited, so the jumps end early, but the final one still reaches the
    // last row.
    EXPECT_EQ(stops.size(), 57u);
    EXPECT_EQ(stops.back(), 199u);

    list_rows(texts(10, "shorter"));
    // The cursor stood on row 199 and is pulled back to the last row of the shorter list.
    EXPECT_EQ(menu_navigation_get_selection(), 9u);
}

TEST_F(Lists, AScreenWithoutRowsIgnoresButtonsButCanBeRebuiltAndLeft)
{
    open_menu();
    enter({"Settings"});
    const texts groups = shown();
    list_rows({});
    // Back is tried separately below, since it would leave the screen.
    for (unsigned button = ZELTO_DEVICE_ID_JOYPAD_Y; button <= ZELTO_DEVICE_ID_JOYPAD_R; button++) {
        press(button);
        // One of the buttons opens the search. It has to be completed here, or the open line would
        // take the presses that follow.
        if (keyboard_is_captured())
            type("a search\n");
        run();
        EXPECT_EQ(menu_navigation_get_selection(), 0u) << button;
        EXPECT_EQ(title(), "Settings") << button;
    }
    // The refresh builds the rows anew from the screen on top of the stack, so the emptied list
    // fills again with the same groups.
    menu_entries_request_refresh();
    run();
    EXPECT_EQ(shown(), groups);

    list_rows({});
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    EXPECT_EQ(selected(), "Settings");
    // The main menu is the lowest screen, so a further Back changes nothing.
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    EXPECT_EQ(title(), "Main Menu");
    EXPECT_EQ(selected(), "Settings");
}

TEST_F(Lists, AFlushReturnsToTheRowThatLedAway)
{
    open_menu();
    enter({"Settings", "Directory", "System/BIOS Dir"});
    // Takes two screens off the stack, and the cursor returns to Directory, the row that was
    // entered from Settings.
    menu_entries_flush_stack("settings", 0);
    run();
    EXPECT_EQ(selected(), "Directory");
    // A label that is not on the stack removes screens down to the last one, which cannot be left.
    menu_entries_flush_stack("no such screen", 0);
    run();
    EXPECT_EQ(selected(), "Settings");
    EXPECT_FALSE(menu_entries_ctl(MENU_ENTRIES_CTL_SHOW_BACK));
}

TEST_F(Lists, ATapDoesWhatSuitsTheRow)
{
    open_menu("audio_latency = 64");
    // One call does four different things here: it opens a group, flips a switch, raises a number
    // and steps a choice to its next value.
    menu_entry_select(row_of("Settings"));
    menu_entry_select(row_of("Audio"));
    menu_entry_select(row_of("Audio Mute"));
    EXPECT_EQ(value_of("Audio Mute"), "ON");
    menu_entry_select(row_of("Audio Latency (ms)"));
    EXPECT_GT(settings().audio.latency, 64u);

    menu_entry_go_back();
    run();
    menu_entry_select(row_of("Driver"));
    menu_entry_select(row_of("Menu Driver"));
    EXPECT_EQ(settings().menu.driver, "nuvex");
}

TEST_F(Lists, RowsBeyondTheCoreOptionsDoNotStepThem)
{
    open_quick_menu();
    file_list_t *list = menu_entries_get_selection_buf_ptr();
    list_rows({});
    // The rows carry the first type of three neighbouring ranges, where a wrong bound in the
    // binding would show up.
    for (const unsigned type :
         {CORE_OPTION_ENTRY_BASE, PLAYLIST_ASSOCIATION_ENTRY_BASE, ACHIEVEMENT_ENTRY_BASE})
        menu_entries_push(list, std::to_string(type), "", type, 0, 0);
    const auto callbacks = [&](size_t row) {
        return *menu_entries_get_actiondata_at_offset(list, row);
    };
    // Selecting a core option does the same as pressing right on it; the other two kinds must not
    // inherit that.
    EXPECT_EQ(callbacks(0).action_select, callbacks(0).action_right);
    EXPECT_NE(callbacks(1).action_select, callbacks(0).action_select);
    EXPECT_NE(callbacks(2).action_right, callbacks(1).action_right);

    menu_entry_select(2);
    EXPECT_EQ(menu_entries_get_last_stack()->label, "razorov_description");
}

// Their labels come from a server or a shader file, and may spell any row's.
TEST_F(Lists, AchievementsAndShaderParametersAreBoundByTheirTypes)
{
    open_quick_menu();
    file_list_t *list = menu_entries_get_selection_buf_ptr();
    list_rows({});
    // Both rows have the label of the real Quit row. Bound by label, selecting one would end the
    // program; bound by type, the achievement opens its description and the shader parameter has
    // no OK action.
    menu_entries_push(list, "Quit", "quit_kestavane", ACHIEVEMENT_ENTRY_BASE, 0, 0);
    menu_entries_push(list, "Quit", "quit_kestavane", MENU_SETTINGS_SHADER_PARAMETER_0, 0, 0);
    EXPECT_FALSE(menu_entries_get_actiondata_at_offset(list, 1)->action_ok);
    menu_entry_select(0);
    EXPECT_EQ(menu_entries_get_last_stack()->label, "razorov_description");
    EXPECT_TRUE(menu_is_open());
}

TEST_F(Lists, ARowsSettingCanBeEditedDirectly)
{
    open_menu();
    enter({"Settings", "Audio"});
    const size_t volume = row_of("Audio Volume Level (dB)");
    EXPECT_EQ(menu_entry_get_type(volume), MENU_ENTRY_FLOAT);
    EXPECT_EQ(menu_entry_num_min(volume), -80);
    // The value is given as text and converted to the setting's own type. The reset then brings
    // back the default of 0.
    menu_entry_set_value(volume, "-6");
    EXPECT_EQ(settings().audio.volume, -6);
    menu_entry_reset(volume);
    EXPECT_EQ(settings().audio.volume, 0);

    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Input", "Input User 3 Binds"});
    const size_t bind = row_of("User 3 Start button");
    // Users are counted from 0, so User 3 has index 2, here and in the settings.
    EXPECT_EQ(menu_entry_bind_index(bind), 2u);
    menu_entry_bind_joykey_set(bind, 7);
    EXPECT_EQ(settings().input.binds[2][ZELTO_DEVICE_ID_JOYPAD_START].joykey, 7u);

    // Lies far beyond the end of the list. Writes to such a row are ignored, and reads give a
    // plain action and false.
    constexpr size_t NO_ROW = 1000;
    menu_entry_set_value(NO_ROW, "1");
    menu_entry_bind_key_set(NO_ROW, ZELTOK_a);
    EXPECT_EQ(menu_entry_get_type(NO_ROW), MENU_ENTRY_ACTION);
    EXPECT_FALSE(menu_entry_get_bool_value(NO_ROW));
}

} // namespace
