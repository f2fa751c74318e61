// The SDL drivers, with SDL's virtual joysticks and events pushed into its queue.
#include "input_fixture.h"

#include <SDL.h>

namespace {

// Starts SDL with virtual devices before a test chooses its drivers. Tests attach pads or push
// events, then poll, because the drivers take in what SDL has queued during a poll.
class Sdl : public InputFixture {
protected:
    Sdl()
    {
        // Both hints have to be set before the subsystem starts. The first lets joystick input
        // through without a focused window, and the second keeps SDL's HIDAPI drivers out of the
        // test.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    ~Sdl() override
    {
        // The driver gives up its SDL objects first, as SDL_Quit shuts down every subsystem no
        // matter who still uses it.
        input_driver_ctl(KESTA_INPUT_CTL_DEINIT);
        SDL_Quit();
    }

    // As a controller, its last button is the D-pad's up and its last axis the right stick's Y.
    static void attach(const char *name, SDL_JoystickType type = SDL_JOYSTICK_TYPE_UNKNOWN)
    {
        SDL_VirtualJoystickDesc description = {};
        // SDL refuses a description whose version field does not match its own.
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.naxes = 2;
        description.nbuttons = 3;
        description.nhats = 1;
        description.name = name;
        description.type = type;
        // The bits are handed out in ascending order: raw button 0 is A, 1 is B and 2 is the
        // D-pad's up. In the same way raw axis 0 is the left stick's X and 1 the right stick's Y.
        description.button_mask = 1 << SDL_CONTROLLER_BUTTON_A | 1 << SDL_CONTROLLER_BUTTON_B |
                                  1 << SDL_CONTROLLER_BUTTON_DPAD_UP;
        description.axis_mask = 1 << SDL_CONTROLLER_AXIS_LEFTX | 1 << SDL_CONTROLLER_AXIS_RIGHTY;
        ASSERT_GE(SDL_JoystickAttachVirtualEx(&description), 0);
    }

    // The handle that the driver has opened.
    static SDL_Joystick *handle(int device)
    {
        // SDL finds only joysticks that are open by their instance ID, so this works once the
        // driver has taken the device, and gives null before.
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    }

    // Polls first, so that pads attached or detached since the last call have been handled. An
    // empty slot shows as a dash, so two pads in the first and third slots read "A-C-".
    static std::string slots()
    {
        input_poll();
        std::string names;
        for (unsigned slot = 0; slot < 4; slot++)
            names += sdl_joypad.query_pad(slot) ? sdl_joypad.name(slot) : "-";
        return names;
    }

    static void push_key(SDL_Keycode key, Uint16 modifiers = 0, Uint32 type = SDL_KEYDOWN,
                         Uint8 repeat = 0)
    {
        SDL_Event event = {};
        // The type sits at the start of each member of the event union, so setting it here also
        // sets event.type.
        event.key = {
            .type = type,
            .repeat = repeat,
            .keysym = {.scancode = SDL_GetScancodeFromKey(key), .sym = key, .mod = modifiers}};
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
};

TEST_F(Sdl, EachPadKeepsItsSlotWhileOthersComeAndGo)
{
    for (const char *name : {"A", "B", "C"})
        attach(name);
    ASSERT_TRUE(start("sdl2", "sdl2"));
    EXPECT_EQ(slots(), "ABC-");

    // Throws away the messages about the three pads that connected, leaving only the later
    // disconnection to compare.
    notices();
    SDL_JoystickDetachVirtual(0);
    EXPECT_EQ(slots(), "-BC-");
    EXPECT_EQ(notices(), "Device #0 (sdl2) disconnected.\n");
    attach("D");
    EXPECT_EQ(slots(), "DBC-");
    // SDL's device numbers close up when a pad goes, unlike the slots. With A gone, B and C are
    // devices 0 and 1 and D becomes 2, although D sits in slot 0.
    SDL_JoystickDetachVirtual(2);
    EXPECT_EQ(slots(), "-BC-");
    EXPECT_EQ(input.device_names[0] + input.device_names[1], "B");
}

TEST_F(Sdl, AJoystickHasItsOwnNumbersAndAControllerTheStandardOnes)
{
    attach("plain");
    attach("known", SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    ASSERT_TRUE(start("sdl2", "sdl2"));
    input_poll();

    for (const int device : {0, 1}) {
        SDL_JoystickSetVirtualButton(handle(device), 0, 1);
        SDL_JoystickSetVirtualButton(handle(device), 2, 1);
        // The lowest value has no positive counterpart, so the driver is expected to report -32767
        // for it.
        SDL_JoystickSetVirtualAxis(handle(device), 1, -32768);
        SDL_JoystickSetVirtualHat(handle(device), 0, SDL_HAT_LEFTDOWN);
    }
    input_poll();
    EXPECT_TRUE(sdl_joypad.button(0, 2));
    EXPECT_EQ(input_joypad_axis_raw(&sdl_joypad, 0, 1), -32767);
    EXPECT_TRUE(sdl_joypad.button(1, SDL_CONTROLLER_BUTTON_DPAD_UP));
    EXPECT_EQ(input_joypad_axis_raw(&sdl_joypad, 1, SDL_CONTROLLER_AXIS_RIGHTY), -32767);
    for (const unsigned slot : {0, 1}) {
        EXPECT_TRUE(sdl_joypad.button(slot, JOYKEY_HAT_LEFT) &&
                    sdl_joypad.button(slot, JOYKEY_HAT_DOWN));
        // None of these numbers stands for a button or hat direction that the pads have, and each
        // must read as not pressed instead of reaching past the device's own buttons.
        for (const uint16_t other : {0x8000, 0x1000, 0x2001, 0x0FFF, 0xFFFF})
            EXPECT_FALSE(sdl_joypad.button(slot, other)) << other;
        // The virtual pads were described without any rumble support, so the request has to report
        // failure.
        EXPECT_FALSE(input_driver_set_rumble_state(slot, ZELTO_RUMBLE_STRONG, 100));
    }
}

TEST_F(Sdl, PadEventsDoNotPileUpInTheQueue)
{
    ASSERT_TRUE(start("sdl2", "sdl2"));
    for (const Uint32 type : {SDL_JOYAXISMOTION, SDL_JOYBUTTONUP, SDL_CONTROLLERAXISMOTION,
                              SDL_CONTROLLERBUTTONUP, SDL_QUIT}) {
        SDL_Event event = {.type = type};
        SDL_PushEvent(&event);
    }
    input_poll();
    // The range of event types from SDL_KEYDOWN to SDL_FINGERDOWN takes in the joystick and
    // controller events. SDL_QUIT lies below it and must stay in the queue for others to read.
    EXPECT_FALSE(SDL_HasEvents(SDL_KEYDOWN, SDL_FINGERDOWN));
    EXPECT_TRUE(SDL_HasEvent(SDL_QUIT));
}

TEST_F(Sdl, KeysCarryModifiersAndOnlyCharactersAreTyped)
{
    ASSERT_TRUE(start("sdl2", "null"));
    push_key(SDLK_F5, KMOD_RSHIFT | KMOD_LCTRL | KMOD_LGUI);
    input_poll();
    // The left and right variants fold into one modifier each, and the GUI key is left out.
    EXPECT_EQ(core_key_events,
              (std::vector<key_event>{{true, ZELTOK_F5, 0, ZELTOKMOD_SHIFT | ZELTOKMOD_CTRL}}));

    start_line();
    // All five keys wait for a single poll, so typing takes in every event at once. Shift and the
    // arrow key add no characters, and Return completes the line.
    for (const SDL_Keycode key : {SDLK_o, SDLK_LSHIFT, SDLK_LEFT, SDLK_k, SDLK_RETURN})
        push_key(key);
    input_poll();
    EXPECT_EQ(lines, decltype(lines){"ok"});
}

// The screenshot key's events between polls, and whether the hotkeys read it held at each poll. A
// frame can take longer than a player's taps; each press must show as a poll held after one not.
TEST_F(Sdl, EveryPressBetweenPollsReachesTheHotkeysAndAHoldIsOne)
{
    // In "dudu" the first poll shows the first press, the second its release, and only the third
    // the second press, giving 1010. In "d", "ud" the release shows at the second poll and the new
    // press at the third, where it stays until the final u.
    const struct {
        const char *name;
        std::vector<std::string> events; // before each poll: d down, r repeat, u up
        std::string held;                // at each poll
    } cases[] = {
        {"a tap", {"du", "", ""}, "100"},
        {"two taps", {"dudu", "", "", ""}, "1010"},
        {"a tap at each poll", {"du", "du", "du", "", "", ""}, "101010"},
        {"held, repeating", {"d", "r", "rr", "u", ""}, "11100"},
        {"let go and pressed again", {"d", "ud", "", "", "u"}, "10110"},
        {"held on after taps", {"dud", "", "", "", "u"}, "10110"},
    };
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy"); // for the key map
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    ASSERT_TRUE(start("sdl2", "null"));
    const zelto_input_t shot = input_bit(KESTA_SCREENSHOT);
    // The cases share one driver, so each has to end with the key released and no press left over;
    // every expected string therefore ends in 0.
    for (const auto &[name, events, held] : cases) {
        std::string seen;
        for (const std::string &before : events) {
            // A repeat is a key-down event with its repeat flag set, and it must not count as
            // another press.
            for (const char event : before)
                push_key(SDLK_F8, 0, event == 'u' ? SDL_KEYUP : SDL_KEYDOWN, event == 'r');
            input_poll();
            seen += (input_keys_pressed() & shot) != 0 ? '1' : '0';
        }
        EXPECT_EQ(seen, held) << name;
    }
}

TEST_F(Sdl, EachWheelStepLastsOnePoll)
{
    ASSERT_TRUE(start("sdl2", "null"));
    // Both steps are queued before the first poll. Added together they would cancel out, so each
    // has to be given a poll of its own, in order, and the third poll reads 0.
    for (const int amount : {1, -1}) {
        SDL_Event event = {};
        event.wheel = {.type = SDL_MOUSEWHEEL, .y = amount};
        SDL_PushEvent(&event);
    }
    for (const int expected : {1, -1, 0}) {
        input_poll();
        EXPECT_EQ(query(ZELTO_DEVICE_MOUSE, ZELTO_DEVICE_ID_MOUSE_WHEELUP) -
                      query(ZELTO_DEVICE_MOUSE, ZELTO_DEVICE_ID_MOUSE_WHEELDOWN),
                  expected);
    }
}

} // namespace
