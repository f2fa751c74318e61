/*
 * Runs the touch overlay from its description on disk to the keys it presses. A test writes a
 * description, and at times PNG images, to a scratch directory, loads it through the task queue,
 * then places fake fingers and polls. What was pressed comes back as a bit mask, and what was
 * drawn is read from the recorded screen. The queue has to run before the first load, and the
 * overlay is freed before the queue ends.
 */
#include "input_fixture.h"

#include "input/input_overlay.h"
#include "ruzidaze-common/formats/png/vpng.h"
#include "ruzidaze-common/queues/task_queue.h"

namespace {

class Overlay : public InputFixture {
protected:
    Overlay()
    {
        use_fake_controls();
        bool threaded = true;
        task_queue_ctl(TASK_QUEUE_CTL_INIT, &threaded);
        input.overlay = test::write_file(test::scratch_path("skin/pad.cfg"), "");
    }
    ~Overlay() override
    {
        input_overlay_free();
        task_queue_ctl(TASK_QUEUE_CTL_DEINIT);
        input_driver_ctl(KESTA_INPUT_CTL_UNSET_OSK_ENABLED); // the user's choice outlives drivers
    }

    static void write_image(const std::string &name, unsigned width, unsigned height)
    {
        const std::vector<uint32_t> pixels(width * height, 0xFF808080);
        ASSERT_TRUE(vpng_save_image_argb(test::scratch_path("skin/" + name), pixels.data(), width,
                                         height, width * 4));
    }

    // Rewrites the file that input.overlay names and waits for the queue, so the answer is the
    // final state of the load and not a snapshot taken halfway. A later call in the same test
    // replaces the overlay of the earlier one.
    bool load(const std::string &description)
    {
        test::write_file(input.overlay, description);
        input_overlay_init();
        task_queue_ctl(TASK_QUEUE_CTL_WAIT);
        return input_overlay_is_alive();
    }

    // The entries of one overlay in normalized coordinates.
    static std::string page(int index, const std::vector<std::string> &descs)
    {
        // For index 0 and the single entry "x" this builds overlay0_normalized = true,
        // overlay0_descs = 1 and overlay0_desc0 = "x". The quotes keep an entry with commas and
        // spaces together as one value.
        const std::string prefix = "overlay" + std::to_string(index);
        std::string text = prefix + "_normalized = true\n";
        text += prefix + "_descs = " + std::to_string(descs.size()) + "\n";
        for (size_t i = 0; i < descs.size(); i++)
            text += prefix + "_desc" + std::to_string(i) + " = \"" + descs[i] + "\"\n";
        return text;
    }

    static std::string single(const std::vector<std::string> &descs)
    {
        return "overlays = 1\n" + page(0, descs);
    }

    // Replaces the whole set of fingers, so a finger that is left out has been lifted and an empty
    // list lifts them all. Exactly one poll follows, which matters to the tests that depend on
    // what the previous poll saw.
    static zelto_input_t touch(const std::vector<fake_controls::finger> &fingers)
    {
        controls.fingers = fingers;
        input_poll();
        return input_keys_pressed();
    }

    static void expect_place(unsigned image, overlay_rect expected)
    {
        const overlay_rect &place = screen.images.at(image).place;
        for (const auto edge :
             {&overlay_rect::x, &overlay_rect::y, &overlay_rect::w, &overlay_rect::h})
            EXPECT_NEAR(place.*edge, expected.*edge, 0.001) << "image " << image;
    }
};

TEST_F(Overlay, TouchesPressWhatLiesBeneathThem)
{
    // The three entries separate their tokens differently: by commas with spaces, by spaces alone
    // and by commas alone. The nul between a and b adds no key, and the seventh token is ignored.
    ASSERT_TRUE(load(single({"a|nul|b, 0.2, 0.5, radial, 0.1, 0.1", "up 0.3 0.5 rect 0.1 0.1 extra",
                             "menu_toggle,0.9,0.9,rect,0.05,0.05"})));
    EXPECT_TRUE(screen.overlay_enabled);
    EXPECT_EQ(touch({{0.15, 0.5}}), input_bit(A) | input_bit(B));
    // The circle spans 0.1 to 0.3 and the rectangle 0.2 to 0.4, so a finger at 0.25 lies in both
    // and presses the keys of both.
    EXPECT_EQ(touch({{0.25, 0.5}}), input_bit(A) | input_bit(B) | input_bit(UP));
    // From the circle's centre the finger is 0.09 away on both axes, and 0.0081 + 0.0081 exceeds
    // the squared radius of 0.01. The rectangle reaches 0.1 to each side, corners included.
    EXPECT_EQ(touch({{0.29, 0.59}}), input_bit(UP)); // the corner that the circle lacks
    EXPECT_EQ(touch({{0.35, 0.5}, {0.9, 0.9}}), input_bit(UP) | input_bit(KESTA_MENU_TOGGLE));
    EXPECT_EQ(button(UP), 1);
    EXPECT_EQ(button(UP, 1), 0);

    input_overlay_free();
    EXPECT_FALSE(screen.overlay_enabled);
    // No poll happens after the free, so the keys have to be dropped by the free itself.
    EXPECT_EQ(input_keys_pressed(), 0u);
}

TEST_F(Overlay, ImagesArePlacedScaledAndFollowTheFinger)
{
    write_image("base.png", 60, 40);
    write_image("knob.png", 8, 8);
    input.overlay_scale = 0.5f;
    input.overlay_opacity = 0.4f;
    // These entries are not normalized, so their numbers are pixels of the 60 by 40 base image:
    // 30, 20 becomes 0.5, 0.5 and the range 6, 8 becomes 0.1, 0.2. The missing image of the first
    // entry does not stop the load; it only leaves two images instead of three.
    ASSERT_TRUE(
        load("overlays = 1\noverlay0_overlay = base.png\noverlay0_full_screen = true\n"
             "overlay0_rect = \"0, 0.5, 1, 0.5\"\noverlay0_alpha_mod = 2\n"
             "overlay0_descs = 2\n"
             "overlay0_desc0 = \"b, 3, 3, rect, 1, 1\"\noverlay0_desc0_overlay = absent.png\n"
             "overlay0_desc1 = \"a, 30, 20, rect, 6, 8\"\noverlay0_desc1_overlay = knob.png\n"
             "overlay0_desc1_movable = true\noverlay0_desc1_range_mod = 3\n"));
    ASSERT_EQ(screen.images.size(), 2u);
    EXPECT_TRUE(screen.overlay_full_screen);
    // The rectangle is scaled by 0.5 around its own centre at 0.5, 0.75, which leaves a width of
    // 0.5 and a height of 0.25.
    expect_place(0, {0.25, 0.625, 0.5, 0.25});
    // The left edge is 0.25 + (0.5 - 0.1) * 0.5 = 0.45 and the top edge 0.625 + (0.5 - 0.2) * 0.25
    // = 0.7.
    expect_place(1, {0.45, 0.7, 0.1, 0.1});

    // In overlay coordinates this is x = (0.6 - 0.25) / 0.5 = 0.7, which is 0.2 from the centre
    // and beyond the range of 0.1. The same point hits further down, once the area is held.
    EXPECT_EQ(touch({{0.6, 0.75}}), 0u);
    EXPECT_EQ(touch({{0.52, 0.75}}), input_bit(A));
    EXPECT_EQ(controls.pointer_device, KESTA_DEVICE_POINTER_SCREEN);
    // The finger is at 0.54 in the overlay, 0.04 off the centre, and half of that on the screen
    // moves the image by 0.02.
    expect_place(1, {0.47, 0.7, 0.1, 0.1});
    EXPECT_EQ(std::pair(screen.images[0].alpha, screen.images[1].alpha), std::pair(0.4f, 0.8f));

    // The area has grown under the finger, but the image stays within its range.
    EXPECT_EQ(touch({{0.6, 0.75}}), input_bit(A));
    // Held, the range is three times 0.1, so an offset of 0.2 still counts. The image moves by no
    // more than the original 0.1, which is 0.05 on the screen.
    expect_place(1, {0.5, 0.7, 0.1, 0.1});
    touch({});
    expect_place(1, {0.45, 0.7, 0.1, 0.1});
    EXPECT_EQ(screen.images[1].alpha, 0.4f);
}

TEST_F(Overlay, SticksSaturateAndCanBeTheDpad)
{
    ASSERT_TRUE(load(
        single({"analog_right, 0.5, 0.5, radial, 0.4, 0.4", "l_y_minus, 0, 0, rect, 0.05, 0.05"}) +
        "overlay0_desc0_saturate_pct = 0.5\n"));
    EXPECT_EQ(touch({{0.8, 0.45}}), 0u);
    // The finger is 0.3 / 0.4 = 0.75 of the way out, and half of the way is already full
    // deflection. Vertically it is -0.05 / 0.4 = -0.125, doubled to a quarter of the range.
    EXPECT_EQ(stick(1, 0), 32767);
    EXPECT_NEAR(stick(1, 1), -8192, 8);

    input.analog_dpad_mode[0] = ANALOG_DPAD_RSTICK;
    // Only the horizontal direction turns into a key; the quarter deflection upwards is too small
    // for one.
    EXPECT_EQ(touch({{0.8, 0.45}}), input_bit(RIGHT));
    touch({{0, 0}});
    EXPECT_EQ(stick(0, 1), -32767);
}

TEST_F(Overlay, SwitchesToTheNamedOrNextPageAndWaitsForRelease)
{
    ASSERT_TRUE(load("overlays = 3\noverlay2_name = last\noverlay0_desc0_next_target = last\n" +
                     page(0, {"overlay_next, 0.5, 0.5, rect, 1, 1"}) +
                     page(1, {"b, 0.5, 0.5, rect, 1, 1"}) + page(2, {"a, 0.5, 0.5, rect, 1, 1"})));
    // The first switch follows next_target from page 0 to the page named last, skipping page 1.
    // That page names no target, so the second switch goes to the next one and wraps round to page
    // 0.
    for (const zelto_input_t next_page : {input_bit(A), input_bit(KESTA_OVERLAY_NEXT)}) {
        touch({{0.5, 0.5}});
        input_overlay_next(1);
        // The finger has not been lifted since the switch, so it must not press what the new page
        // shows at the same place.
        EXPECT_EQ(touch({{0.5, 0.5}}), 0u);
        touch({});
        EXPECT_EQ(touch({{0.5, 0.5}}), next_page);
    }
}

TEST_F(Overlay, TheOnScreenKeyboardTypesOnlyCharacters)
{
    settings().osk.overlay = test::write_file(
        test::scratch_path("keys.cfg"),
        single({"zeltok_q, 0.1, 0, rect, 0.05, 1", "zeltok_shift, 0.3, 0, rect, 0.05, 1",
                "zeltok_subtract, 0.5, 0, rect, 0.05, 1", "zeltok_enter, 0.7, 0, rect, 0.05, 1"}));
    input_driver_ctl(KESTA_INPUT_CTL_SET_OSK_ENABLED);
    // The ordinary description is empty and could not be loaded, so a live overlay proves that the
    // keyboard's description was used.
    ASSERT_TRUE(load(""));

    touch({{0.1, 0}, {0.3, 0}});
    EXPECT_EQ(query(ZELTO_DEVICE_KEYBOARD, ZELTOK_q), 1);
    // Shift comes second in the list, yet the event for q already carries it: the modifiers are
    // gathered from all fingers before any key is sent.
    EXPECT_EQ(core_key_events, (std::vector<key_event>{{true, ZELTOK_q, 0, ZELTOKMOD_SHIFT},
                                                       {true, ZELTOK_LSHIFT, 0, ZELTOKMOD_SHIFT}}));
    touch({});
    start_line();
    // The second 0.1 is the same q still held and types nothing new. Shift and the keypad's minus
    // add no character, so only the later q follows before Enter ends the line.
    for (const float x : {0.1, 0.1, 0.3, 0.5, 0.1, 0.7})
        touch({{x, 0}});
    EXPECT_EQ(lines, decltype(lines){"qq"});
}

TEST_F(Overlay, AFaultyDescriptionInstallsNothing)
{
    const std::string good = "a, 0.5, 0.5, rect, 1, 1";
    const std::pair<std::string, const char *> cases[] = {
        {"overlay0_descs = 0\n", "overlays variable not defined"},
        {"overlays = 0\n", ""},
        {"overlays = 4294967295\n", ""},
        {"overlays = 2\n" + page(0, {good}), "from config key: overlay1_descs."},
        {"overlays = 1\noverlay0_descs = 4294967295\n", "Failed to allocate descs."},
        {single({good}) + "overlay0_descs = 2\n", "Didn't find key: overlay0_desc1."},
        {"overlay0_desc0_normalized = false\n" + single({good}), "Base overlay is not set"},
        {"overlay0_overlay = pad.cfg\n" + single({good}), "Failed to load image"},
        {"overlay0_rect = \"0.5, 0.5\"\n" + single({good}), "Failed to split rect \"0.5, 0.5\""},
        {single({"a, 0.5, 0.5, rect, 1"}), "at least 6 tokens"},
        {single({"analog_left, 0.5, 0.5, rect, 1, 1"}), "Analog hitbox type"},
        {"overlays = 2\n" + page(0, {good}) + page(1, {"a,0,0,oval,1,1"}), "for overlay #1."},
        {"overlay0_desc0_next_target = gone\n" + single({"overlay_next,0,0,rect,1,1"}),
         "Couldn't find overlay called: \"gone\"."},
    };
    for (const auto &[description, message] : cases) {
        // A working overlay is loaded before every case, so a failed load must also leave none of
        // the previous one alive.
        ASSERT_TRUE(load(single({good})));
        EXPECT_FALSE(load(description)) << description;
        EXPECT_TRUE(logged(message)) << message;
    }
}

TEST_F(Overlay, DegenerateAreasAreNeverHit)
{
    // The centre lies off both fingers, so a finger at 0.5 would deflect the stick if the
    // saturation of zero or nan were not caught.
    const std::string stick_area = "analog_left, 0.4, 0.4, radial, 1, 1";
    for (const std::string &description :
         {single({"a, 0, 0, rect, 0, 0", "b, nan, inf, radial, 1, 1"}),
          "overlay0_desc0_saturate_pct = 0\n" + single({stick_area}),
          "overlay0_desc0_saturate_pct = nan\n" + single({stick_area}),
          "overlay0_rect = \"0, 0, 0, 0\"\n" + single({stick_area, "a, 0, 0, rect, inf, inf"})}) {
        ASSERT_TRUE(load(description));
        EXPECT_EQ(touch({{0, 0}, {0.5, 0.5}}), 0u) << description;
        EXPECT_EQ(stick(0, 0), 0) << description;
    }
}

TEST_F(Overlay, ALoadThatIsNoLongerWantedIsDropped)
{
    test::write_file(input.overlay, single(std::vector<std::string>(200, "a, 0, 0, rect, 1, 1")));
    // Nobody waits for this load of 200 entries. The next one overtakes it, and the A key would
    // show if the first were still installed.
    input_overlay_init();
    ASSERT_TRUE(load(single({"b, 0, 0, rect, 1, 1"})));
    EXPECT_EQ(touch({{0, 0}}), input_bit(B));

    input_overlay_init();
    // The free comes while the load may still be under way, and finishing the queue afterwards
    // must not bring the overlay back.
    input_overlay_free();
    task_queue_ctl(TASK_QUEUE_CTL_WAIT);
    EXPECT_FALSE(input_overlay_is_alive());
}

} // namespace
