/*
 * Checks what the input front makes of keys, pad buttons and axes on their way to a core, to the
 * hotkeys or to a line of text. The tests write to the fake `controls` and to the bind tables,
 * then ask through button(), stick() or input_keys_pressed(), without starting a driver. Many go
 * through several stages on the same state, so keys and binds left from one stage count in the
 * next.
 */
#include "input_fixture.h"

#include "input/input_remapping.h"

#include <linux/input.h>

namespace {

class InputFront : public InputFixture {
protected:
    InputFront() { use_fake_controls(); }

    static void bind_left_stick(input_bind_table &binds)
    {
        binds[KESTA_ANALOG_LEFT_X_PLUS].joyaxis = joyaxis_positive(0);
        binds[KESTA_ANALOG_LEFT_X_MINUS].joyaxis = joyaxis_negative(0);
        binds[KESTA_ANALOG_LEFT_Y_PLUS].joyaxis = joyaxis_positive(1);
        binds[KESTA_ANALOG_LEFT_Y_MINUS].joyaxis = joyaxis_negative(1);
    }

    // What a core sees of a button over some frames.
    static std::string pattern(unsigned id, int frames)
    {
        std::string seen;
        for (int frame = 0; frame < frames; frame++) {
            // Stands for the frame itself: turbo moves on here, before the button is looked at.
            input_keys_pressed();
            seen += std::to_string(button(id));
        }
        return seen;
    }

    static void type(std::initializer_list<uint32_t> characters)
    {
        for (const uint32_t character : characters) {
            for (const bool down : {true, false})
                input_keyboard_event(down, character, character, 0, ZELTO_DEVICE_KEYBOARD);
        }
    }

    // Replaces whatever keys were held. True only if the menu toggle is the sole result, so
    // another bound key or a stuck button would fail it too.
    static bool hotkeys_work()
    {
        controls.keys = {KEY_F1};
        return input_keys_pressed() == input_bit(KESTA_MENU_TOGGLE);
    }
};

TEST_F(InputFront, DefaultKeysReachTheFirstUserAndTheRunLoop)
{
    controls.keys = {KEY_Z, KEY_UP, KEY_F2, KEY_KPPLUS};
    EXPECT_EQ(input_keys_pressed(), input_bit(B) | input_bit(UP) | input_bit(KESTA_SAVE_STATE_KEY) |
                                        input_bit(KESTA_VOLUME_UP));
    EXPECT_EQ(button(B), 1);
    EXPECT_EQ(query(ZELTO_DEVICE_JOYPAD | 0x300, B), 1);
    EXPECT_EQ(button(A), 0);
    EXPECT_EQ(button(B, 1), 0);
    // F2 is held and shows in the bits above, but a core that asks for a hotkey's id gets nothing.
    EXPECT_EQ(button(KESTA_SAVE_STATE_KEY), 0);

    // Z is still held, so only the flushing can silence B.
    input_driver_ctl(KESTA_INPUT_CTL_SET_FLUSHING_INPUT);
    EXPECT_EQ(button(B), 0);
}

TEST_F(InputFront, OwnBindsGoBeforeTheProfileOfTheMappedPad)
{
    input.joypad_map[1] = 7;
    // Profiles are indexed by pad, here 7, and own binds by user, here 1. Button 3 would press
    // both A and B, but the user's own hat bind takes the place of the profile's for B, which
    // stays up until the hat goes left.
    input.autoconf_binds[7][A].joykey = 3;
    input.autoconf_binds[7][B].joykey = 3;
    input.binds[1][B].joykey = joykey_for_hat(1, JOYKEY_HAT_LEFT);
    controls.joypads[7].set_button(3, true);
    EXPECT_EQ(button(A, 1), 1);
    EXPECT_EQ(button(B, 1), 0);
    controls.joypads[7].hats[1].x = -1;
    EXPECT_EQ(button(B, 1), 1);

    input.joypad_map[1] = 16;
    EXPECT_EQ(button(A, 1), 0);
}

TEST_F(InputFront, AnAxisIsAButtonBeyondTheThresholdAndButtonsAreAnAxis)
{
    input.binds[0][A].joyaxis = joyaxis_negative(0);
    bind_left_stick(input.binds[0]);
    // The threshold itself does not press: -16384 is still up and -16385 is down. The stick
    // reports the plain value in either case, and 30000 lies on the side that A is not bound to.
    for (const auto &[value, pressed] : {std::pair(-16384, 0), {-16385, 1}, {30000, 0}}) {
        controls.joypads[0].axes[0] = value;
        EXPECT_EQ(button(A), pressed) << value;
        EXPECT_EQ(stick(0, 0), value);
    }
    EXPECT_EQ(stick(2, 0), 0);

    input.binds[0][KESTA_ANALOG_LEFT_X_MINUS].key = ZELTOK_j;
    controls.keys = {KEY_J};
    // The held key outweighs the axis, which still stands at 30000 from the loop.
    EXPECT_EQ(stick(0, 0), -32767);

    input.binds[0][KESTA_ANALOG_RIGHT_Y_MINUS].joykey = 1;
    input.binds[0][KESTA_ANALOG_RIGHT_Y_PLUS].joykey = 2;
    controls.joypads[0].set_button(1, true);
    EXPECT_EQ(stick(1, 1), -32767);
    controls.joypads[0].set_button(2, true);
    // Both directions held cancel out.
    EXPECT_EQ(stick(1, 1), 0);
}

TEST_F(InputFront, TheEnableHotkeyOfTheMappedPadGatesBothWays)
{
    input.joypad_map[0] = 2;
    input.autoconf_binds[0][KESTA_ENABLE_HOTKEY].joykey = 5; // somebody else's pad
    EXPECT_TRUE(hotkeys_work());

    input.autoconf_binds[2][KESTA_ENABLE_HOTKEY].joykey = 5;
    // Once the enable button is bound but up, F1 is withheld and Z reaches the core. Holding the
    // button turns both around.
    controls.keys = {KEY_Z, KEY_F1};
    EXPECT_EQ(input_keys_pressed(), input_bit(B));
    EXPECT_EQ(button(B), 1);

    controls.joypads[2].set_button(5, true);
    EXPECT_TRUE(input_has(input_keys_pressed(), KESTA_MENU_TOGGLE));
    EXPECT_EQ(button(B), 0);
}

TEST_F(InputFront, TurboLatchesUntilTheButtonIsReleasedAndSparesTheDpad)
{
    input.binds[0][KESTA_TURBO_ENABLE].key = ZELTOK_c;
    controls.keys = {KEY_C, KEY_Z, KEY_UP};
    // Three frames on and three off, entered in the middle of an on run. Six frames make one whole
    // period, so the next pattern starts at the same point.
    EXPECT_EQ(pattern(B, 6), "110001");
    EXPECT_EQ(pattern(UP, 6), "111111");

    // C is up now, but B has been down throughout and keeps its turbo.
    controls.keys = {KEY_Z};
    EXPECT_EQ(pattern(B, 6), "110001");
    input.turbo_period = 0;
    EXPECT_EQ(pattern(B, 6), "111111");
    input.turbo_period = 6;

    // A single frame with B up ends the turbo, so Z alone then gives a steady press.
    controls.keys = {};
    EXPECT_EQ(pattern(B, 1), "0");
    controls.keys = {KEY_Z};
    EXPECT_EQ(pattern(B, 6), "111111");
}

TEST_F(InputFront, AStickDrivesTheDpadWithoutChangingTheBindsForGood)
{
    input.joypad_map[0] = input.joypad_map[1] = 3; // two users share the pad
    input.analog_dpad_mode[0] = input.analog_dpad_mode[1] = ANALOG_DPAD_LSTICK;
    bind_left_stick(input.autoconf_binds[3]);
    input.autoconf_binds[3][UP].joyaxis = joyaxis_negative(7);
    // Axis 0 goes right and axis 1 goes up; axis 7, which UP is really bound to, stays at rest.
    controls.joypads[3].axes = {20000, -20000};

    EXPECT_TRUE(input_has(input_keys_pressed(), UP));
    // Both users change the same profile, and input_keys_pressed() pushes once more on top. The
    // first saved binds must survive that, or the last pop would leave the stick in place of axis
    // 7.
    input_push_analog_dpad_all();
    input_keys_pressed(); // pushes and pops within
    EXPECT_EQ(button(UP) + button(RIGHT), 2);
    input_pop_analog_dpad_all();

    EXPECT_EQ(button(UP) + button(RIGHT), 0);
    EXPECT_EQ(input.autoconf_binds[3][UP].joyaxis, joyaxis_negative(7));

    // With no right stick to take over, UP has to keep its own axis.
    input.analog_dpad_mode.fill(ANALOG_DPAD_RSTICK); // which is not bound
    controls.joypads[3].axes[7] = -20000;
    EXPECT_TRUE(input_has(input_keys_pressed(), UP));
}

TEST_F(InputFront, BearsAnyPortIdAndNumberOfUsers)
{
    input.max_users = 1000;
    // Z is B by default as well, so turbo is at work while the odd ports are asked for.
    input.binds[0][KESTA_TURBO_ENABLE].key = ZELTOK_z;
    controls.keys = {KEY_Z};
    input_keys_pressed();
    for (const unsigned wild : {57u, 64u, 400u, ~0u}) {
        for (unsigned device = 0; device < 8; device++) {
            EXPECT_EQ(input_state(wild, device, 0, 0), 0);
            EXPECT_EQ(input_state(0, device, wild, wild), 0);
        }
        EXPECT_EQ(input_get_auto_bind(wild, 0), nullptr);
        EXPECT_FALSE(input_driver_set_rumble_state(wild, ZELTO_RUMBLE_WEAK, 1));
    }
    EXPECT_EQ(input_driver_state(nullptr, 0, ZELTO_DEVICE_JOYPAD, 0, B), 0);
}

TEST_F(InputFront, WindowPixelsBecomePointerCoordinates)
{
    input_pointer_position at;
    // The viewport starts at x 100 and is 200 wide, in a window 400 wide. So 300 is its right
    // edge, 32767, but three quarters of the window, 16383.
    ASSERT_TRUE(input_translate_coord_viewport(300, 50, at));
    EXPECT_EQ(std::tuple(at.x, at.y, at.screen_x, at.screen_y), std::tuple(32767, 0, 16383, 0));
    // -32768 marks a coordinate outside the viewport. The y is chosen for overflow: 2 * 65637 *
    // 32767 is 4301455158, which cut to 32 bits is 6487862, and that over the height of 100, less
    // 32767, would pass for 32111, a point inside.
    ASSERT_TRUE(input_translate_coord_viewport(0, 65637, at));
    EXPECT_EQ(std::tuple(at.x, at.y, at.screen_x), std::tuple(-32768, -32768, -32767));

    screen.viewport.height = 0;
    EXPECT_FALSE(input_translate_coord_viewport(0, 0, at));
}

TEST_F(InputFront, RemapsRedirectButtonsAndAxesAndIgnoreNonsense)
{
    // A device already set for the second player must win over the file's value.
    global().has_set.ruzidaze_device[1] = true;
    const auto file = config_file_new_from_string(
        "input_player1_b = 8\ninput_player1_r_y = 0\ninput_player1_a = 16\ninput_player1_up = -1\n"
        "input_player1_l_x = 5\ninput_player16_joypad_index = 2\n"
        "input_ruzidaze_device_p1 = 5\ninput_ruzidaze_device_p2 = 5\n");
    ASSERT_TRUE(input_remapping_load_file(*file, "game.rmp"));
    EXPECT_EQ(global().name.remapfile, "game.rmp");
    EXPECT_EQ(input.joypad_map[15], 2u);
    EXPECT_EQ(input.ruzidaze_device[0], 5u);
    EXPECT_NE(input.ruzidaze_device[1], 5u);

    bind_left_stick(input.binds[0]);
    controls.joypads[0].axes[0] = 123;
    controls.keys = {KEY_X, KEY_UP};
    // B is pressed through A, which is button 8 and held by X. The targets 16 and -1 are out of
    // range, so A and UP keep their own keys.
    EXPECT_EQ(button(B) + button(A) + button(UP), 3);
    // The right stick's y reads axis 0 of the remap, the left stick's x. The left x itself was
    // sent to 5, which is no axis, and stays as it was.
    EXPECT_EQ(stick(1, 1), 123);
    EXPECT_EQ(stick(0, 0), 123);

    input.remap_binds_enable = false;
    // Without remaps B needs its own key, Z, which is up.
    EXPECT_EQ(button(B), 0);
}

TEST_F(InputFront, ASavedRemapHoldsOnlyChangesAndKeepsForeignKeys)
{
    settings().input_remapping_directory = test::scratch_path("remaps");
    EXPECT_FALSE(input_remapping_save_file("game"));

    const std::string path = test::write_file(test::scratch_path("remaps/game.rmp"),
                                              "note = mine\ninput_player1_y = 3\n");
    // Leaves out the second user, whose remap below must not be written.
    input.max_users = 1;
    input.remap_ids[0][B] = A;
    // Entries from 16 on are the stick axes; 19 is the right stick's y.
    input.remap_ids[0][19] = 1;
    input.remap_ids[1][B] = A;
    input.analog_dpad_mode[0] = ANALOG_DPAD_RSTICK;
    ASSERT_TRUE(input_remapping_save_file("game"));
    // The old entry for y is gone, since y is not remapped now, while the foreign note stays.
    EXPECT_EQ(test::read_keys(path), (test::stored_keys{{"note", "mine"},
                                                        {"input_player1_b", "8"},
                                                        {"input_player1_r_y", "1"},
                                                        {"input_player1_analog_dpad_mode", "2"},
                                                        {"input_ruzidaze_device_p1", "1"}}));
}

TEST_F(InputFront, ALineTakesTheKeyboardUntilEnter)
{
    const std::string *text = start_line();
    EXPECT_FALSE(hotkeys_work());
    EXPECT_TRUE(input_driver_ctl(KESTA_INPUT_CTL_IS_KEYBOARD_LINEFEED_ENABLED));
    // Deleting from an empty line does nothing, the second '\b' takes away the b, the tab is left
    // out and 0xE9 becomes a question mark.
    type({'\b', 'a', 'b', '\b', '\t', 0xE9, 'c'});
    EXPECT_EQ(*text, "a?c");
    EXPECT_TRUE(core_key_events.empty());
    type({'\r'});
    EXPECT_TRUE(hotkeys_work());
    EXPECT_FALSE(input_driver_ctl(KESTA_INPUT_CTL_IS_KEYBOARD_LINEFEED_ENABLED));

    start_line();
    type({'x'});
    start_line(); // drops that one
    type({'\n'});
    start_line();
    type({'x', 127, '\r'});
    // The dropped line reports nothing. The one ended at once by '\n' gives a null text, and the
    // one whose x was deleted gives an empty string.
    EXPECT_EQ(lines, (decltype(lines){"a?c", std::nullopt, ""}));
}

TEST_F(InputFront, ALinesCallbackMayStartTheNext)
{
    // Static, because the callbacks are plain function pointers and cannot capture.
    static std::string second;
    input_keyboard_start_line(nullptr, [](void *, const char *) {
        input_keyboard_start_line(nullptr, [](void *, const char *text) { second = text; });
    });
    type({'a', '\r'});
    // The first line's end must not clear the line that its callback has just started.
    EXPECT_FALSE(hotkeys_work());
    type({'b', '\r'});
    EXPECT_EQ(second, "b");
}

TEST_F(InputFront, ACaptureSwallowsItsKeysAndTheLastRelease)
{
    std::vector<unsigned> taken;
    // Returning true asks for more keys, so b is the last one taken.
    input_keyboard_wait_keys(&taken, [](void *userdata, unsigned code) {
        static_cast<std::vector<unsigned> *>(userdata)->push_back(code);
        return code != 'b';
    });
    type({0, 'a'});
    EXPECT_FALSE(hotkeys_work());
    // The capture ends when b goes down, yet its release must not reach the core either. Only c
    // gets through, down and up.
    type({'b', 'c'});
    EXPECT_TRUE(hotkeys_work());
    EXPECT_EQ(taken, (std::vector<unsigned>{'a', 'b'}));
    EXPECT_EQ(core_key_events, (std::vector<key_event>{{true, 'c', 'c'}, {false, 'c', 'c'}}));
}

} // namespace
