// The joypad drivers that open their nodes by name, and those without hardware.
#include "input_fixture.h"

#include "input/common/device_node.h"
#include "support/fake_device.h"

#include <cstring>
#include <filesystem>
#include <linux/joystick.h>
#include <linux/ppdev.h>

namespace {

class NamedNodes : public InputFixture {
protected:
    NamedNodes()
    {
        // Relative to the working directory, so the drivers look at the nodes made here and not at
        // the real ones.
        input_device_root = "dev";
        std::filesystem::create_directories("dev/input");
    }

    // Checks the identity as well, since an unknown name falls back to another driver and the test
    // would then run against the wrong one. Failed assertions return from this helper only.
    static void start_with(const std::string &joypad_driver)
    {
        ASSERT_TRUE(start("udev", joypad_driver.c_str()));
        ASSERT_EQ(input_driver_get_joypad_driver()->ident, joypad_driver);
    }
};

struct fake_joystick {
    fake_joystick(const std::string &file, const std::string &name)
        : node("dev/input/" + file), hook(node.path, [name](unsigned request, void *argument) {
              // A name that fills the buffer is left without a terminator, as the 100 letters
              // below do.
              std::strncpy(static_cast<char *>(argument), name.c_str(), _IOC_SIZE(request));
              return true;
          })
    {
    }

    void send(uint8_t type, uint8_t number, int16_t value) const
    {
        // The kernel's order is time, value, type, number, unlike the parameters.
        node.send(js_event{0, value, type, number});
    }

    // Comes before the hook, which needs its path.
    test::fake_node node;
    test::ioctl_hook hook;
};

TEST_F(NamedNodes, AJoystickReportsItsStateFromTheStart)
{
    const fake_joystick pad("js1", std::string(100, 'n'));
    // Sent before the driver starts and marked as initial state, which has to count like a real
    // press. The driver takes slot 1 from the file name.
    pad.send(JS_EVENT_BUTTON | JS_EVENT_INIT, 4, 1);
    start_with("linuxraw");
    EXPECT_EQ(linuxraw_joypad.get_buttons(1), 1u << 4);
    // 63 letters remain, with room for the terminator.
    EXPECT_EQ(linuxraw_joypad.name(1), std::string(63, 'n'));

    // Number 32 is one past the last button and axis that are kept, and 31 is the last. If 32
    // wrapped round, button 0 would show as pressed.
    pad.send(JS_EVENT_BUTTON, 32, 1);
    pad.send(JS_EVENT_AXIS, 32, 1);
    pad.send(JS_EVENT_BUTTON, 4, 0);
    pad.send(JS_EVENT_AXIS, 31, -20000);
    input_poll();
    EXPECT_EQ(linuxraw_joypad.get_buttons(1), 0u);
    // A bind sees only its own half of the axis: the negative one gets -20000 and the positive one
    // gets 0.
    EXPECT_EQ(linuxraw_joypad.axis(1, joyaxis_negative(31)), -20000);
    EXPECT_EQ(linuxraw_joypad.axis(1, joyaxis_positive(31)), 0);
    EXPECT_FALSE(input_driver_set_rumble_state(1, ZELTO_RUMBLE_WEAK, 1));
}

TEST_F(NamedNodes, JoysticksComeAndGoWithTheirNodes)
{
    write_profile("p.cfg", "input_device = Pad\ninput_a_btn = 0\n");
    start_with("linuxraw");
    // None of these may take a slot: no number, no digit, a number past the last slot, and another
    // kind of node.
    const fake_joystick strangers[] = {{"js", "x"}, {"jsx", "x"}, {"js16", "x"}, {"event3", "x"}};
    test::write_file("dev/input/js2", "a plain file cannot be waited for");
    // Appears after the driver has started, so only the next poll can find it.
    std::optional<fake_joystick> pad(std::in_place, "js3", "Pad");
    input_poll();
    // Includes the slot just past the end, which must answer false.
    for (unsigned slot = 0; slot <= INPUT_MAX_PADS; slot++)
        EXPECT_EQ(linuxraw_joypad.query_pad(slot), slot == 3) << slot;
    EXPECT_NE(notices().find("Device #3 (Pad) connected."), std::string::npos);

    // Pressed and not released, so that unplugging has to clear it.
    pad->send(JS_EVENT_BUTTON, 0, 1);
    input_poll();
    EXPECT_EQ(button(A, 3), 1);

    pad.reset();
    input_poll();
    EXPECT_EQ(notices(), "Device #3 (Pad) disconnected.\n");
    EXPECT_EQ(button(A, 3), 0);
    EXPECT_FALSE(input.autoconfigured[3]);
}

// A port whose three registers are plain bytes that the driver reads and writes by request. The
// hook holds `this`, so the object must stay where it is. The request in `refused` fails; 0
// refuses none of those handled here.
struct fake_parallel_port {
    explicit fake_parallel_port(const std::string &file)
        : hook(test::write_file("dev/" + file, ""), [this](unsigned request, void *argument) {
              return request != refused && answer(request, static_cast<uint8_t *>(argument));
          })
    {
    }

    bool answer(unsigned request, uint8_t *value)
    {
        // Both requests set the flag, to true for a claim and to false for a release.
        if (request == PPCLAIM || request == PPRELEASE)
            claimed = request == PPCLAIM;
        else if (request == PPRDATA || request == PPRSTATUS || request == PPRCONTROL)
            *value = request == PPRDATA ? data : request == PPRSTATUS ? status : control;
        else if (request == PPWDATA || request == PPWCONTROL)
            (request == PPWDATA ? data : control) = *value;
        else if (request == PPFCONTROL)
            control = (control & ~value[0]) | value[1];
        return true;
    }

    // All lines are high; the port inverts the last one.
    uint8_t data = 0xFF, status = 0x7F, control = 0x15;
    bool claimed = false;
    unsigned refused = 0;
    test::ioctl_hook hook;
};

TEST_F(NamedNodes, ParallelPortLinesAreButtonsUnlessLowFromTheStart)
{
    fake_parallel_port whole("parport0"), partial("parport1"), bare("parport2"), busy("parport3");
    // Data bits 0 to 7 are buttons 0 to 7, and status bits 3 to 7 are buttons 8 to 12. Bit 3 of
    // 0xF7 is low, and bit 7 of 0xFF is low once inverted, hence 3 and 12 in the log.
    partial.data = 0xF7;
    partial.status = 0xFF;
    // With all lines low the port counts as having nothing attached, and the driver gives it back.
    bare.data = 0;
    bare.status = 0x80;
    busy.refused = PPCLAIM;
    start_with("parport");
    EXPECT_TRUE(logged("Pin(s) 3 12 on dev/parport1 were low"));
    EXPECT_TRUE(logged("Generic Parallel Port device"));
    // From 0x15 the driver has cleared bits 0 and 4 and left bit 2.
    EXPECT_EQ(whole.control, 0x04);
    EXPECT_FALSE(bare.claimed || parport_joypad.query_pad(2) || parport_joypad.query_pad(3));

    whole.data = partial.data = 0xF6;
    whole.status = partial.status = 0xF0;
    input_poll();
    // Data 0xF6 has bits 0 and 3 low, giving buttons 0 and 3; status 0xF0 gives 8 and 12. On the
    // partial port 3 and 12 were low from the start and stay masked.
    EXPECT_EQ(parport_joypad.get_buttons(0), 0b1'0001'0000'1001u);
    EXPECT_EQ(parport_joypad.get_buttons(1), 0b0'0001'0000'0001u);

    input_driver_ctl(KESTA_INPUT_CTL_DEINIT);
    // The registers go back to what they held before the start, although data has changed to 0xF6
    // since.
    EXPECT_EQ(std::tuple(whole.claimed, whole.data, whole.control), std::tuple(false, 0xFF, 0x15));
}

TEST_F(NamedNodes, DriversWithoutHardwareAnswerEverything)
{
    // Binds a button and an axis, so that a driver without hardware is really asked for both.
    input.binds[0][A].joykey = 0;
    input.binds[0][A].joyaxis = joyaxis_positive(0);
    // The name is matched whatever its case, an unknown joypad driver falls back to udev, and the
    // null input driver has no joypad driver at all.
    for (const auto &[driver, joypad_driver, chosen] : {std::tuple("udev", "hid", "hid"),
                                                        {"udev", "null", "null"},
                                                        {"UDEV", "unknown", "udev"},
                                                        {"null", "udev", ""}}) {
        ASSERT_TRUE(start(driver, joypad_driver));
        const input_device_driver_t *joypad = input_driver_get_joypad_driver();
        EXPECT_STREQ(joypad ? joypad->ident : "", chosen);
        input_poll();
        EXPECT_EQ(input_keys_pressed(), 0u);
        EXPECT_FALSE(input_driver_set_rumble_state(0, ZELTO_RUMBLE_WEAK, 1));
        // Ends this round's driver before the next one starts.
        input_driver_ctl(KESTA_INPUT_CTL_DEINIT);
    }
}

} // namespace
