// From buttons and keys to actions.
#include "menu/core/device_fixture.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"

namespace {

constexpr zelto_input_t UP = input_bit(ZELTO_DEVICE_ID_JOYPAD_UP);
constexpr zelto_input_t DOWN = input_bit(ZELTO_DEVICE_ID_JOYPAD_DOWN);
constexpr zelto_input_t A = input_bit(ZELTO_DEVICE_ID_JOYPAD_A);
constexpr zelto_input_t B = input_bit(ZELTO_DEVICE_ID_JOYPAD_B);
constexpr zelto_input_t X = input_bit(ZELTO_DEVICE_ID_JOYPAD_X);
constexpr zelto_input_t Y = input_bit(ZELTO_DEVICE_ID_JOYPAD_Y);
constexpr zelto_input_t L = input_bit(ZELTO_DEVICE_ID_JOYPAD_L);
constexpr zelto_input_t R = input_bit(ZELTO_DEVICE_ID_JOYPAD_R);
constexpr zelto_input_t START = input_bit(ZELTO_DEVICE_ID_JOYPAD_START);
constexpr zelto_input_t SELECT = input_bit(ZELTO_DEVICE_ID_JOYPAD_SELECT);

using numbers = std::vector<size_t>;

class Buttons : public DeviceTest {
protected:
    struct moves {
        numbers passes, rows;
    };

    // Holds Down through passes of the given length: when the selection moved, and how far.
    moves hold_down(size_t passes, int64_t length = FRAME)
    {
        moves seen;
        wait(length);
        for (size_t pass = 0; pass < passes; pass++) {
            const size_t before = menu_navigation_get_selection();
            pass_time(length);
            run(1, DOWN);
            if (const size_t rows = menu_navigation_get_selection() - before) {
                seen.passes.push_back(pass);
                seen.rows.push_back(rows);
            }
        }
        return seen;
    }

    static menu_action action_of(zelto_input_t pressed)
    {
        return menu_input_frame_zeltopad(0, pressed);
    }
};

TEST_F(Buttons, AHeldDirectionRepeatsAfterTwelveFramesThenEverySixAndGathersSpeed)
{
    open_menu();
    list_rows(texts(3000, "row"));
    for (int hold = 0; hold < 2; hold++) {
        const moves seen = hold_down(67);
        EXPECT_EQ(seen.passes, (numbers{0, 12, 18, 24, 30, 36, 42, 48, 54, 60, 66}));
        EXPECT_EQ(seen.rows, (numbers{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3}));
    }
    EXPECT_EQ(hold_down(13, 2 * FRAME).passes, (numbers{0, 6, 9, 12}));
    EXPECT_EQ(hold_down(500).rows.back(), 16u);
}

TEST_F(Buttons, StartSelectXAndYDoNotRepeat)
{
    open_menu();
    for (int pass = 0; pass < 30; pass++)
        ASSERT_EQ(menu_input_frame_zeltopad(START | SELECT | X | Y, 0), MENU_ACTION_NOOP);
}

TEST_F(Buttons, OnlyTheFirstOfSeveralActs)
{
    open_menu();
    const std::pair<zelto_input_t, menu_action> by_precedence[] = {
        {UP, MENU_ACTION_UP},         {DOWN, MENU_ACTION_DOWN}, {L, MENU_ACTION_SCROLL_UP},
        {R, MENU_ACTION_SCROLL_DOWN}, {B, MENU_ACTION_CANCEL},  {A, MENU_ACTION_OK},
        {X, MENU_ACTION_SEARCH},      {Y, MENU_ACTION_SCAN},    {START, MENU_ACTION_START},
        {SELECT, MENU_ACTION_INFO},
    };
    zelto_input_t pressed = UP | DOWN | L | R | B | A | X | Y | START | SELECT;
    for (const auto &[button, action] : by_precedence) {
        EXPECT_EQ(action_of(pressed), action);
        pressed &= ~button;
    }
}

TEST_F(Buttons, TheConfigurationMayMoveAnActionOrNameNoButton)
{
    open_menu("menu_ok_btn = 0\nmenu_cancel_btn = 8");
    settings().menu_search_btn = 64 + ZELTO_DEVICE_ID_JOYPAD_X;
    EXPECT_EQ(action_of(B), MENU_ACTION_OK);
    EXPECT_EQ(action_of(A), MENU_ACTION_CANCEL);
    EXPECT_EQ(action_of(X), MENU_ACTION_NOOP);
}

TEST_F(Buttons, ReturnSpaceAndBackspaceActOnceEach)
{
    open_menu();
    enter({"Settings"});
    select("Menu");
    strike(ZELTOK_RETURN);
    select("Menu Linear Filter");
    const bool usual = settings().menu.linear_filter;
    strike(ZELTOK_RETURN); // also the key of Start, which would undo it
    EXPECT_NE(settings().menu.linear_filter, usual);
    strike(ZELTOK_SPACE);
    EXPECT_EQ(settings().menu.linear_filter, usual);
    strike(ZELTOK_BACKSPACE);
    EXPECT_EQ(selected(), "Menu");
}

// A key that is held through a long load repeats, and the repeat arrives as the menu closes.
TEST_F(Buttons, AKeyThatCameTooLateIsNotKeptForTheNextOpening)
{
    open_quick_menu();
    menu_driver_ctl(KESTA_MENU_CTL_SET_PENDING_QUIT);
    strike(ZELTOK_RETURN);
    ASSERT_FALSE(menu_is_open());
    press(KESTA_MENU_TOGGLE);
    EXPECT_TRUE(menu_is_open());
}

TEST_F(Buttons, TheKeyboardStillWorksTheMenuAfterTheGameWasClosed)
{
    open_quick_menu();
    enter({"Close Content"});
    run(3);
    ASSERT_TRUE(menu_is_open());
    menu_entries_flush_stack(nullptr, MENU_SETTINGS);
    run();
    select("Settings");
    type("\n");
    run();
    EXPECT_EQ(title(), "Settings");
}

} // namespace
