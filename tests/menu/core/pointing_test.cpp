// The mouse and the touch pointer, over the default renderer's picture of 320 by 240.
#include "menu/core/device_fixture.h"
#include "menu/menu_entries.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"

#include <algorithm>

namespace {

class Pointing : public DeviceTest {
protected:
    // The first row is at y 30 and the others follow 11 pixels apart, so the third is at 30 + 2 *
    // 11 = 52. Scrolling is not reckoned with, so the list must stand at its top.
    static int16_t line_of(const std::string &row)
    {
        const texts rows = shown();
        return static_cast<int16_t>(30 + 11 * (std::ranges::find(rows, row) - rows.begin()));
    }

    // Holds the button for the given passes, then lets go for one, so that the next click counts
    // as a new press.
    void click(unsigned button, unsigned passes = 3)
    {
        mouse_buttons = {button};
        frames(passes);
        mouse_buttons = {};
        frames(1);
    }

    void touch(int x, int y)
    {
        // Aims at the middle of the pixel, so rounding cannot slip into its neighbour. Pixel 100
        // of 320 gives 201 * 65535 / 640 = 20582, from which the axis maximum is taken.
        const auto middle_of = [](int pixel, int pixels) {
            return static_cast<int16_t>((2 * pixel + 1) * 0xFFFF / (2 * pixels) - INPUT_AXIS_MAX);
        };
        position = {
            .x = middle_of(x, 320), .y = middle_of(y, 240), .touching = true, .back = false};
        frames(1);
    }

    void lift()
    {
        // The finger leaves where it last was: the coordinates stay as they are.
        position.touching = false;
        frames(2);
    }

    static float speed()
    {
        float value = 0;
        menu_input_ctl(MENU_INPUT_CTL_POINTER_ACCEL_READ, &value);
        return value;
    }
};

TEST_F(Pointing, AClickActsOnceOnTheRowUnderTheMouseEvenAtTheLeftEdge)
{
    open_menu("menu_mouse_enable = true");
    enter({"Settings"});
    // Just y is set; x stays at 0, the left edge.
    position.y = line_of("Audio");
    frames(1);
    click(ZELTO_DEVICE_ID_MOUSE_LEFT);
    EXPECT_EQ(selected(), "Audio");
    // The first click selected the row, and this one opens it, making three screens. Each is held
    // for three passes but acts once.
    click(ZELTO_DEVICE_ID_MOUSE_LEFT);
    EXPECT_EQ(menu_entries_get_stack_size(), 3u);

    click(ZELTO_DEVICE_ID_MOUSE_RIGHT);
    EXPECT_EQ(selected(), "Audio");
    settings().menu.mouse.enable = false;
    click(ZELTO_DEVICE_ID_MOUSE_RIGHT);
    EXPECT_EQ(selected(), "Audio");
}

TEST_F(Pointing, TheWheelMovesTheSelectionVisiblyAndLeavesAnEmptyListAlone)
{
    open_menu("menu_mouse_enable = true\nmenu_navigation_wraparound_enable = true");
    const unsigned before = pictures;
    frames(5);
    EXPECT_EQ(pictures, before);
    click(ZELTO_DEVICE_ID_MOUSE_WHEELDOWN, 3);
    click(ZELTO_DEVICE_ID_MOUSE_WHEELUP, 1);
    EXPECT_EQ(menu_navigation_get_selection(), 2u);
    // Three steps down and one up make four pictures, one a step; passes without a move draw
    // nothing.
    EXPECT_EQ(pictures, before + 4);

    list_rows({});
    // Wraparound is on, and with no rows there is nothing to wrap to.
    for (const unsigned wheel : {ZELTO_DEVICE_ID_MOUSE_WHEELUP, ZELTO_DEVICE_ID_MOUSE_WHEELDOWN}) {
        click(wheel, 1);
        EXPECT_EQ(menu_navigation_get_selection(), 0u);
    }
}

// The null video driver knows no DPI, so the setting's holds: a tenth of an inch is 20 pixels.
TEST_F(Pointing, ATouchTapsOnReleaseUnlessItHasStrayed)
{
    open_menu("menu_pointer_enable = true\ndpi_override_value = 200");
    const std::string first = selected();
    const int y = line_of("Settings");
    // The finger goes 21 pixels away, one too many. Coming back to its starting point does not
    // make it a tap again.
    for (const int x : {100, 121, 100})
        touch(x, y);
    lift();
    EXPECT_EQ(selected(), first);

    touch(100, y);
    // Exactly 20 pixels is still a tap, and it acts on release, not before.
    touch(120, y);
    EXPECT_EQ(selected(), first);
    lift();
    EXPECT_EQ(selected(), "Settings");
    touch(100, y);
    lift();
    enter({"Audio"});

    position.back = true;
    // Back is held for four passes but leaves one screen, not four.
    frames(4);
    EXPECT_EQ(selected(), "Audio");
}

TEST_F(Pointing, ADragHasASmoothedSpeedThatOutlastsIt)
{
    open_menu("menu_pointer_enable = true\ndpi_override_value = 200");
    // The speed of 30 pixels in one frame at 200 DPI, before smoothing.
    constexpr float STEP = 30 * 550e6 / (FRAME * 200);
    touch(100, 100);
    touch(100, 130);
    EXPECT_EQ(menu_input_pointer_state(MENU_POINTER_DELTA_Y_AXIS), 30);
    EXPECT_NEAR(speed(), STEP / 3, 1);
    touch(100, 160);
    lift();
    EXPECT_EQ(menu_input_pointer_state(MENU_POINTER_DELTA_Y_AXIS), 0);
    // Each pass adds the new speed to the old and divides by 3: first (0 + STEP) / 3, then (STEP /
    // 3 + STEP) / 3, or 4/9 of STEP. Lifting clears the distance but keeps the speed.
    EXPECT_NEAR(speed(), (STEP / 3 + STEP) / 3, 1);

    // With neither a known DPI nor an override, no speed can be worked out, and it reads 0.
    settings().menu.dpi.override_value = 0;
    touch(100, 100);
    touch(100, 130);
    EXPECT_EQ(speed(), 0);
}

} // namespace
