/*
 * Feeds the udev drivers from fake evdev devices, each described by its udev properties, keys,
 * axes and effects. Kernel-style events are written to a device, a poll lets the driver read them,
 * and the results are read back as keys, mouse motion or pad state. Devices made before the start
 * are found by the first scan, while later ones arrive as hotplug events. For rumble the flow is
 * reversed: the fake device records what the driver uploads and plays.
 */
#include "input_fixture.h"

#include "fake_evdev.h"

#include <climits>
#include <cstring>
#include <list>

namespace {

class Udev : public InputFixture {
protected:
    static void start_udev() { ASSERT_TRUE(start("udev", "udev")); }

    // The least that counts as a pad: the joystick property and one button. A device with the
    // property but no buttons gets no port.
    static evdev_description pad_named(const std::string &name)
    {
        return {.properties = {"ID_INPUT_JOYSTICK"}, .name = name, .keys = {BTN_SOUTH}};
    }

    // Polls after the one event. Tests that need several events in the same poll call the device's
    // own send for all but the last.
    static void send(const fake_evdev &device, uint16_t type, uint16_t code, int32_t value)
    {
        device.send(type, code, value);
        input_poll();
    }

    static int axis(unsigned number) { return input_joypad_axis_raw(&udev_joypad, 0, number); }
    static int mouse(unsigned id) { return query(ZELTO_DEVICE_MOUSE, id); }

    // The effects that were started or stopped, as id=value.
    static std::string played(const fake_evdev &pad)
    {
        const std::string bytes = pad.node.received();
        std::string text;
        // The driver writes whole input_event records, so the bytes are walked in steps of that
        // size. They are copied out because a string gives no alignment for the struct.
        for (size_t at = 0; at < bytes.size(); at += sizeof(input_event)) {
            input_event event;
            std::memcpy(&event, &bytes[at], sizeof event);
            EXPECT_EQ(event.type, EV_FF);
            text += std::to_string(event.code) + "=" + std::to_string(event.value) + " ";
        }
        return text;
    }
};

TEST_F(Udev, KeysPressBindsAndType)
{
    const fake_evdev keyboard({.properties = {"ID_INPUT_KEYBOARD"}});
    start_udev();
    // Value 2 is the kernel's autorepeat. It counts as a key that is down even though no press
    // came before it, and all 40 events have to arrive in the one poll that follows.
    for (int repeat = 0; repeat < 40; repeat++) // more than one read takes
        keyboard.send(EV_KEY, KEY_Z, 2);
    // This code lies beyond the kernel's key range. It must add nothing to the list of events,
    // which stays at exactly 40.
    send(keyboard, EV_KEY, 0xFFFF, 1);
    EXPECT_EQ(core_key_events, std::vector<key_event>(40, {true, ZELTOK_z, 'z'}));
    EXPECT_EQ(button(B) + query(ZELTO_DEVICE_KEYBOARD, ZELTOK_z), 2);
    send(keyboard, EV_KEY, KEY_Z, 0);
    EXPECT_EQ(button(B), 0);

    start_line();
    // Nothing is released in between, so Shift is still held when 1 is pressed, and the line still
    // receives the plain digit.
    for (const unsigned key : {KEY_H, KEY_LEFTSHIFT, KEY_1, KEY_ENTER})
        send(keyboard, EV_KEY, key, 1);
    EXPECT_EQ(lines, decltype(lines){"h1"});
}

TEST_F(Udev, MouseMotionLastsOnePollAndButtonsStay)
{
    start_udev();
    // A missing keyboard is only logged; the driver starts regardless and picks up the mouse that
    // appears afterwards.
    EXPECT_TRUE(logged("Couldn't open any keyboard"));
    const fake_evdev device({.properties = {"ID_INPUT_MOUSE"}});
    device.send(EV_REL, REL_X, 7);
    device.send(EV_REL, REL_X, -10);
    device.send(EV_REL, REL_WHEEL, 1);
    device.send(EV_KEY, BTN_MIDDLE, 1);
    send(device, EV_KEY, BTN_RIGHT, 1);
    // All five events fall into one poll, so the two movements add up: 7 - 10 = -3.
    EXPECT_EQ(mouse(ZELTO_DEVICE_ID_MOUSE_X), -3);
    EXPECT_EQ(mouse(ZELTO_DEVICE_ID_MOUSE_WHEELUP), 1);

    input_poll();
    // Motion and wheel are used up by one poll, while the two buttons stay down until a release
    // arrives. The light gun is read from the same mouse.
    EXPECT_EQ(mouse(ZELTO_DEVICE_ID_MOUSE_X) | mouse(ZELTO_DEVICE_ID_MOUSE_WHEELUP), 0);
    EXPECT_EQ(query(ZELTO_DEVICE_LIGHTGUN, ZELTO_DEVICE_ID_LIGHTGUN_START), 1);
    EXPECT_EQ(query(ZELTO_DEVICE_LIGHTGUN, ZELTO_DEVICE_ID_LIGHTGUN_PAUSE), 0);

    device.notify("remove");
    // The device still delivers events after its removal was announced, and the driver must no
    // longer read them.
    send(device, EV_REL, REL_X, 7);
    EXPECT_EQ(mouse(ZELTO_DEVICE_ID_MOUSE_X), 0);
}

TEST_F(Udev, ATouchpadMovesTheMouseButNeverMakesItJump)
{
    start_udev();
    // The triples are value, minimum and maximum. The Y axis has equal limits, so its range is
    // zero and cannot be used to scale; its movement has to stay 0.
    const fake_evdev pad({.properties = {"ID_INPUT_MOUSE", "ID_INPUT_TOUCHPAD"},
                          .axes = {{ABS_X, {0, 100, 500}}, {ABS_Y, {0, 5, 5}}}});
    // The first stroke ends at 300 and the second starts at 400. Had the old position been kept,
    // the new touch would move the mouse by that gap.
    for (const int start : {200, 400}) {
        pad.send(EV_KEY, BTN_TOUCH, 1);
        send(pad, EV_ABS, ABS_X, start);
        EXPECT_EQ(mouse(ZELTO_DEVICE_ID_MOUSE_X), 0);
        pad.send(EV_ABS, ABS_Y, 1);
        pad.send(EV_ABS, ABS_Y, 9);
        send(pad, EV_ABS, ABS_X, start + 100);
        // A quarter of the 400-unit range was crossed, and that counts as 125.
        EXPECT_EQ(mouse(ZELTO_DEVICE_ID_MOUSE_X), 125);
        EXPECT_EQ(mouse(ZELTO_DEVICE_ID_MOUSE_Y), 0);
        pad.send(EV_KEY, BTN_TOUCH, 0);
    }
}

TEST_F(Udev, PadButtonsAreNumberedByCodeAndTheRestIsIgnored)
{
    evdev_description description = pad_named("Pad");
    description.keys = {KEY_A, KEY_DOWN, KEY_UP};
    // With the two arrow keys there are 42 candidates for 32 bits.
    for (unsigned i = 0; i < 40; i++)
        description.keys.insert(BTN_SOUTH + i);
    const fake_evdev pad(description);
    start_udev();

    // The arrows take bits 0 and 1 as their codes are lower, so BTN_SOUTH is bit 2 and BTN_SOUTH +
    // 29 fills bit 31. The next button no longer fits. KEY_A is on the device but is no pad
    // button, and KEY_LEFT is not on it.
    const std::pair<unsigned, uint32_t> cases[] = {
        {KEY_UP, 1}, {KEY_DOWN, 2}, {BTN_SOUTH, 4},      {BTN_SOUTH + 29, 1u << 31},
        {KEY_A, 0},  {KEY_LEFT, 0}, {BTN_SOUTH + 30, 0}, {KEY_MAX, 0},
    };
    for (const auto &[code, buttons] : cases) {
        send(pad, EV_KEY, code, 1);
        EXPECT_EQ(udev_joypad.get_buttons(0), buttons) << code;
        send(pad, EV_KEY, code, 0);
    }
    send(pad, EV_ABS, ABS_X, 5); // it has no axes at all
    EXPECT_EQ(axis(0), 0);
}

TEST_F(Udev, PadAxesAreScaledAndHatsAreNoAxes)
{
    evdev_description description = pad_named("Pad");
    description.axes = {{ABS_X, {0, 3, 3}},
                        {ABS_Y, {255, 0, 255}},
                        {ABS_HAT1Y, {0, -1, 1}},
                        {ABS_PRESSURE, {0, INT_MIN, INT_MAX}}};
    const fake_evdev pad(description);
    start_udev();
    // ABS_X has equal limits and is skipped, which makes ABS_Y axis 0. Its value of 255 is known
    // from the start, before any event.
    EXPECT_EQ(axis(0), 32767);

    // Each of the 255 steps is worth 257, counted from -32767: 127 gives 32639 - 32767 = -128 and
    // 128 gives 129. A value below the minimum stops at the low end.
    for (const auto &[value, scaled] :
         {std::pair(0, -32767), {127, -128}, {128, 129}, {255, 32767}, {-5000, -32767}}) {
        send(pad, EV_ABS, ABS_Y, value);
        EXPECT_EQ(axis(0), scaled);
    }
    // The distance between these limits does not fit in an int. The value lies three quarters of
    // the way up, so about half of the positive side is expected. That it is axis 1 shows that the
    // hat before it was not counted.
    send(pad, EV_ABS, ABS_PRESSURE, INT_MAX / 2);
    EXPECT_NEAR(axis(1), 16384, 1);

    send(pad, EV_ABS, ABS_HAT1Y, -1);
    EXPECT_TRUE(input_joypad_hat_raw(&udev_joypad, 0, JOYKEY_HAT_UP, 1));
    for (const uint16_t other : {0x4001, 0x2001, 0x8000, 0x8004, 0xC001, 0xFFFF})
        EXPECT_FALSE(udev_joypad.button(0, other)) << other;
}

TEST_F(Udev, PadsComeAndGoAndGetTheirProfile)
{
    write_profile("p.cfg", "input_vendor_id = 1118\ninput_product_id = 654\ninput_a_btn = 0\n");
    evdev_description description = pad_named("Pad");
    // udev gives the IDs in hexadecimal and the profile in decimal: 045e is 1118 and 028e is 654.
    description.usb_attributes = {{"idVendor", "045e"}, {"idProduct", "028e"}};
    std::optional<fake_evdev> first(description);
    start_udev();
    EXPECT_EQ(notices(), "Pad configured in port #0.\n");

    // The pad is already known, so a second announcement must neither take another port nor cause
    // a notice. The device without buttons is passed over, and the nameless one is shown by its
    // path in port 1.
    first->notify("add");
    const fake_evdev no_buttons({.properties = {"ID_INPUT_JOYSTICK"}, .name = "Sensor"});
    const fake_evdev nameless(pad_named(""));
    send(*first, EV_KEY, BTN_SOUTH, 1);
    EXPECT_EQ(notices(), "Device #1 (" + nameless.node.path + ") connected.\n");
    EXPECT_EQ(button(A), 1);

    first.reset();
    input_poll();
    EXPECT_EQ(notices(), "Device #0 (Pad) disconnected.\n");
    EXPECT_EQ(button(A), 0);

    // A list builds each device in place and never moves it as more are added.
    std::list<fake_evdev> crowd;
    for (int i = 0; i < 16; i++)
        crowd.emplace_back(pad_named(std::string(5000, 'a' + i)));
    input_poll();
    // Port 1 is still taken, so the pads fill port 0 and then 2 to 15. Port 15 holds the fifteenth
    // pad, whose letter is o, and the sixteenth finds no port.
    EXPECT_EQ(udev_joypad.name(0), std::string(4095, 'a'));
    EXPECT_EQ(input.device_names[15], std::string(63, 'o'));
    EXPECT_EQ(udev_joypad.name(16), nullptr);
}

TEST_F(Udev, RumbleUploadsAndPlaysOnlyWhatChanges)
{
    evdev_description description = pad_named("Pad");
    description.effects = 1;
    const fake_evdev feeble(description);
    description.effects = 2;
    std::optional<fake_evdev> pad(description);
    start_udev();
    const auto rumble = [](int effect, uint16_t strength) {
        return input_driver_set_rumble_state(1, zelto_rumble_effect(effect), strength);
    };
    // The first pad can hold only one effect and is refused, as strong and weak need one each. An
    // effect number that is neither of them is refused too.
    EXPECT_FALSE(input_driver_set_rumble_state(0, ZELTO_RUMBLE_STRONG, 1));
    EXPECT_FALSE(rumble(2, 1));

    // 500 uploads and starts the effect, and its repetition does nothing. 900 updates the running
    // effect under its id without a restart. Of the two zeros only the first stops it, and the
    // last 900 starts it again without an upload, as that strength is already stored.
    for (const uint16_t strength : {500, 500, 900, 0, 0, 900})
        EXPECT_TRUE(rumble(ZELTO_RUMBLE_STRONG, strength));
    EXPECT_TRUE(rumble(ZELTO_RUMBLE_WEAK, 7));
    EXPECT_EQ(played(*pad), "11=1 11=0 11=1 13=1 ");

    std::vector<std::array<int, 3>> uploads;
    for (const ff_effect &each : pad->uploads)
        uploads.push_back({each.id, each.u.rumble.strong_magnitude, each.u.rumble.weak_magnitude});
    // An id of -1 asks for a new effect, while 11 changes the one that was handed out before.
    EXPECT_EQ(uploads, (decltype(uploads){{-1, 500, 0}, {11, 900, 0}, {-1, 0, 7}}));

    pad.reset(); // and the driver has not heard of it yet
    // The write to the vanished pad fails. The second call must fail as well, so a stop that did
    // not get through is not remembered as done.
    EXPECT_FALSE(rumble(ZELTO_RUMBLE_WEAK, 0));
    EXPECT_FALSE(rumble(ZELTO_RUMBLE_WEAK, 0));
}

} // namespace
