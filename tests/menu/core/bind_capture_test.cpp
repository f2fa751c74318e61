// Binding keys, buttons, axes and hats.
#include "input/input_config.h"
#include "menu/core/device_fixture.h"

#include <utility>

namespace {

constexpr unsigned B = ZELTO_DEVICE_ID_JOYPAD_B; // the first four binds of a user
constexpr unsigned Y = ZELTO_DEVICE_ID_JOYPAD_Y;
constexpr unsigned SELECT = ZELTO_DEVICE_ID_JOYPAD_SELECT;
constexpr unsigned START = ZELTO_DEVICE_ID_JOYPAD_START;

class BindCapture : public DeviceTest {
protected:
    static zelto_keybind &bind(unsigned id, unsigned user = 0)
    {
        return settings().input.binds[user][id];
    }

    static std::string row_of(unsigned id, unsigned user = 0)
    {
        return "User " + std::to_string(user + 1) + " " + input_config_bind_map_get_desc(id);
    }

    static bool asks_for(unsigned id)
    {
        return box().starts_with(std::string("[") + input_config_bind_map_get_desc(id) + "]\n");
    }

    void open_binds(unsigned user = 0, const std::string &lines = "")
    {
        open_menu(lines);
        enter({"Settings", "Input", "Input User " + std::to_string(user + 1) + " Binds"});
    }

    void move_axis(unsigned axis, int16_t value)
    {
        pads[0].axes[axis] = value;
        frames(2);
    }
};

TEST_F(BindCapture, AButtonReplacesTheAxisAndEndsTheWaitForAKey)
{
    open_binds(0, "input_player1_b_axis = +3");
    const std::string screen = title();
    const zelto_key key = bind(B).key;
    pads[0].joykeys = {2}; // held from before
    enter({row_of(B)});
    frames(3);
    EXPECT_EQ(box(), "[B button (down)]\npress keyboard or joypad\n(timeout 4 seconds)");

    push(218);
    EXPECT_EQ(bind(B).joykey, 218u);
    EXPECT_EQ(bind(B).joyaxis, JOYAXIS_NONE);
    EXPECT_EQ(title(), screen) << "the new Back button acted at once";
    EXPECT_EQ(selected(), row_of(B));
    EXPECT_FALSE(keyboard_is_captured());

    strike(ZELTOK_F12);
    EXPECT_EQ(bind(B).key, key);
    EXPECT_NE(bind(Y).key, ZELTOK_F12);
    push(218);
    EXPECT_NE(title(), screen);
}

TEST_F(BindCapture, AKeyIsTakenWithoutDoingWhatItUsuallyDoes)
{
    open_binds(0, "input_player1_y_btn = 5");
    for (const zelto_key key : {ZELTOK_ESCAPE, ZELTOK_BACKSPACE, ZELTOK_SLASH, ZELTOK_RETURN}) {
        enter({row_of(Y)});
        strike(key);
        EXPECT_EQ(bind(Y).key, key);
        EXPECT_EQ(selected(), row_of(Y));
        EXPECT_EQ(box(), "");
        EXPECT_FALSE(keyboard_is_captured());
    }
    EXPECT_EQ(bind(Y).joykey, 5u);
    EXPECT_NE(run(), -1);
}

TEST_F(BindCapture, AnAxisMustLeaveItsRestAndComeBackBeforeItBindsAgain)
{
    open_binds(0, "input_player1_b_btn = 5");
    pads[0].axes[1] = INPUT_AXIS_MAX; // a trigger
    enter({"User 1 Bind All"});
    move_axis(31, -19999);
    EXPECT_TRUE(asks_for(B));

    move_axis(31, -20000);
    EXPECT_EQ(bind(B).joyaxis, 0x001FFFFFu);
    EXPECT_EQ(bind(B).joykey, JOYKEY_NONE);
    move_axis(31, -32768);
    move_axis(31, -15000);
    move_axis(31, -30000);
    EXPECT_TRUE(asks_for(Y));

    move_axis(31, 0);
    move_axis(31, -30000);
    move_axis(31, 30000);
    move_axis(1, -30000);
    EXPECT_EQ(bind(Y).joyaxis, 0x001FFFFFu);
    EXPECT_EQ(bind(SELECT).joyaxis, 0xFFFF001Fu);
    EXPECT_EQ(bind(START).joyaxis, 0x0001FFFFu);
}

TEST_F(BindCapture, AHatGivesTheFirstOfItsNewDirections)
{
    open_binds();
    enter({"User 1 Bind All"});
    pads[0].joykeys = {joykey_for_hat(3, JOYKEY_HAT_LEFT), joykey_for_hat(3, JOYKEY_HAT_UP)};
    frames(3);
    EXPECT_EQ(bind(B).joykey, 0x8003u);
    EXPECT_TRUE(asks_for(Y));

    push(joykey_for_hat(3, JOYKEY_HAT_RIGHT));
    EXPECT_EQ(bind(Y).joykey, 0x1003u);
}

TEST_F(BindCapture, OnePressOfReturnIsOneStep)
{
    open_binds();
    select("User 1 Bind All");
    strike(ZELTOK_RETURN);
    EXPECT_TRUE(asks_for(B));

    strike(ZELTOK_RETURN);
    EXPECT_EQ(bind(B).key, ZELTOK_RETURN);
    EXPECT_TRUE(asks_for(Y));

    // A driver that reports no key events can only skip.
    input_driver_t silent = *input_get_ptr();
    silent.input_state = [](auto...) -> int16_t { return 1; };
    const input_driver_t *usual = std::exchange(*input_get_double_ptr(), &silent);
    frames(3);
    *input_get_double_ptr() = usual;
    EXPECT_EQ(bind(Y).key, zelto_keybinds_1[Y].key);
    EXPECT_TRUE(asks_for(SELECT));
}

TEST_F(BindCapture, TheTwelfthUserBindsAWholePadOfTheirOwn)
{
    constexpr unsigned USER = 11, PAD = 4;
    open_binds(USER, "input_max_users = 16\ninput_player12_joypad_index = 4");
    enter({"User 12 Bind All"});
    push(99, USER);
    for (unsigned id = 0; id < KESTA_TURBO_ENABLE; id++) {
        ASSERT_TRUE(asks_for(id)) << box();
        wait(3 * SECOND); // each bind has its own time
        push(100 + id, PAD);
        EXPECT_EQ(bind(id, USER).joykey, 100 + id);
        EXPECT_EQ(bind(id).joykey, JOYKEY_NONE);
    }
    EXPECT_EQ(box(), "");
    EXPECT_EQ(selected(), "User 12 Bind All");
}

TEST_F(BindCapture, AUserWithoutAPadBindsKeysOnly)
{
    open_binds(0, "input_max_users = 16");
    for (const unsigned slot : {16u, 4'000'000'000u}) {
        settings().input.joypad_map[0] = slot;
        enter({row_of(Y)});
        push(1);
        EXPECT_TRUE(asks_for(Y));
        strike(ZELTOK_F12);
        EXPECT_EQ(box(), "");
    }
    EXPECT_EQ(bind(Y).joykey, JOYKEY_NONE);
}

TEST_F(BindCapture, ATimeoutMovesOnByOneBindAndChangesNone)
{
    open_binds();
    enter({"User 1 Bind All"});
    for (unsigned id = 0; id < KESTA_TURBO_ENABLE; id++) {
        wait(4 * SECOND);
        ASSERT_TRUE(asks_for(id)) << box();
        EXPECT_TRUE(box().ends_with("(timeout 1 seconds)"));
        wait(1);
        EXPECT_EQ(bind(id).key, zelto_keybinds_1[id].key);
    }
    EXPECT_EQ(box(), "");
    EXPECT_FALSE(keyboard_is_captured());
}

TEST_F(BindCapture, TheLastHotkeyCanTimeOut)
{
    open_menu();
    enter({"Settings", "Input", "Input Hotkey Binds"});
    const texts rows = shown();
    enter({rows.back()});
    EXPECT_TRUE(asks_for(KESTA_MENU_TOGGLE));

    wait(5 * SECOND);
    frames(2);
    EXPECT_EQ(box(), "");
    EXPECT_EQ(shown(), rows);
    EXPECT_EQ(selected(), rows.back());
    strike(ZELTOK_F12);
    EXPECT_EQ(bind(KESTA_MENU_TOGGLE).key, ZELTOK_F1);
}

TEST_F(BindCapture, ClosingTheMenuGivesTheKeyboardBack)
{
    open_quick_menu("input_menu_toggle_gamepad_combo = 2");
    press(B);
    enter({"Settings", "Input", "Input User 1 Binds", "User 1 Bind All"});
    frames(1, input_bit(ZELTO_DEVICE_ID_JOYPAD_L3) | input_bit(ZELTO_DEVICE_ID_JOYPAD_R3));
    frames(1);
    ASSERT_FALSE(menu_is_open());

    strike(ZELTOK_F1);
    EXPECT_EQ(bind(B).key, zelto_keybinds_1[B].key);
    ASSERT_TRUE(menu_is_open());
    EXPECT_EQ(box(), "");
    EXPECT_EQ(selected(), "User 1 Bind All");
}

} // namespace
