/*
 * Checks the menu's easing curves, the tweens that move a float along them, and the ticker that
 * fits a long label into a narrow space. A test pushes tweens and then advances the time by hand,
 * in frames; finished tweens may call back and push others. Tweens and the redraw flag are state
 * of the whole module, shared by all the tests, so a test that looks at the flag has to clear it
 * first. Tweens hold pointers to their floats, which must live until the tween has ended or been
 * killed.
 */
#include "menu/menu_animation.h"

#include <gtest/gtest.h>

namespace {

// Returns whether tweens are still running after this step, counting one that a callback has just
// started.
bool advance(float frames)
{
    return menu_animation_ctl(MENU_ANIMATION_CTL_UPDATE, &frames);
}

bool wants_redraw()
{
    return menu_animation_ctl(MENU_ANIMATION_CTL_IS_ACTIVE);
}

TEST(Easing, EveryCurveFollowsItsEquation)
{
    // From 20 to 120 in 20 frames; worked out from each curve's own equation, in double precision.
    constexpr float TIMES[] = {3, 9, 10, 16, 19};
    // The array has EASING_LAST elements, so a row too many does not compile. A missing row would
    // be filled with zeros and fail against its curve, which starts from 20.
    constexpr struct {
        menu_animation_easing_type type;
        double values[std::size(TIMES)];
    } CURVES[EASING_LAST] = {
        {EASING_LINEAR, {35.000, 65.000, 70.000, 100.000, 115.000}},
        {EASING_IN_QUAD, {22.250, 40.250, 45.000, 84.000, 110.250}},
        {EASING_OUT_QUAD, {47.750, 89.750, 95.000, 116.000, 119.750}},
        {EASING_IN_OUT_QUAD, {24.500, 60.500, 70.000, 112.000, 119.500}},
        {EASING_OUT_IN_QUAD, {45.500, 69.500, 70.000, 88.000, 110.500}},
        {EASING_IN_CUBIC, {20.337, 29.113, 32.500, 71.200, 105.737}},
        {EASING_OUT_CUBIC, {58.588, 103.362, 107.500, 119.200, 119.987}},
        {EASING_IN_OUT_CUBIC, {21.350, 56.450, 70.000, 116.800, 119.950}},
        {EASING_OUT_IN_CUBIC, {52.850, 69.950, 70.000, 80.800, 106.450}},
        {EASING_IN_QUART, {20.051, 24.101, 26.250, 60.960, 101.451}},
        {EASING_OUT_QUART, {67.799, 110.849, 113.750, 119.840, 119.999}},
        {EASING_IN_OUT_QUART, {20.405, 52.805, 70.000, 118.720, 119.995}},
        {EASING_OUT_IN_QUART, {57.995, 69.995, 70.000, 76.480, 102.805}},
        {EASING_IN_QUINT, {20.008, 21.845, 23.125, 52.768, 97.378}},
        {EASING_OUT_QUINT, {75.629, 114.967, 116.875, 119.968, 120.000}},
        {EASING_IN_OUT_QUINT, {20.122, 49.525, 70.000, 119.488, 119.999}},
        {EASING_OUT_IN_QUINT, {61.597, 70.000, 70.000, 73.888, 99.525}},
        {EASING_IN_SINE, {22.763, 43.959, 49.289, 89.098, 112.154}},
        {EASING_OUT_SINE, {43.345, 84.945, 90.711, 115.106, 119.692}},
        {EASING_IN_OUT_SINE, {25.450, 62.178, 70.000, 110.451, 119.384}},
        {EASING_OUT_IN_SINE, {42.700, 69.384, 70.000, 90.611, 112.178}},
        {EASING_IN_EXPO, {20.176, 22.110, 23.025, 44.900, 90.611}},
        {EASING_OUT_EXPO, {84.709, 115.676, 116.972, 119.709, 119.962}},
        {EASING_IN_OUT_EXPO, {20.341, 44.950, 70.025, 119.268, 119.952}},
        {EASING_OUT_IN_EXPO, {63.794, 69.952, 70.000, 73.075, 94.950}},
        {EASING_IN_CIRC, {21.131, 30.697, 33.397, 60.000, 88.775}},
        {EASING_OUT_CIRC, {72.678, 103.516, 106.603, 117.980, 119.875}},
        {EASING_IN_OUT_CIRC, {22.303, 48.206, 70.000, 115.826, 119.749}},
        {EASING_OUT_IN_CIRC, {55.707, 69.749, 70.000, 80.000, 98.206}},
        {EASING_IN_BOUNCE, {25.484, 44.984, 43.438, 89.750, 118.109}},
        {EASING_OUT_BOUNCE, {37.016, 101.891, 96.562, 114.000, 118.453}},
        {EASING_IN_OUT_BOUNCE, {23.469, 66.219, 70.000, 108.625, 119.406}},
        {EASING_OUT_IN_BOUNCE, {54.031, 69.406, 70.000, 74.500, 116.219}},
    };
    for (const auto &[type, values] : CURVES) {
        const easing_cb curve = menu_easing_function(type);
        // The arguments are the time, the start, the change and the duration. The third is the
        // distance of 100 and not the end of 120: linear at time 3 is 20 + 100 * 3 / 20 = 35.
        EXPECT_NEAR(curve(0, 20, 100, 20), 20, 0.002) << type;
        // Two of the exponential curves stop just short of the end by their own equations: easing
        // in lacks 0.1, and out-in, which uses it for its second half at half the height, lacks
        // 0.05.
        EXPECT_NEAR(curve(20, 20, 100, 20),
                    type == EASING_IN_EXPO       ? 119.9
                    : type == EASING_OUT_IN_EXPO ? 119.95
                                                 : 120,
                    0.01)
            << type;
        for (size_t i = 0; i < std::size(TIMES); i++)
            EXPECT_NEAR(curve(TIMES[i], 20, 100, 20), values[i], 0.002) << type << " " << TIMES[i];
    }
}

TEST(Tween, EndsOnItsTargetAndItsCallbackMayStartAnother)
{
    // Static, because the callback captures nothing and still has to reach the second value.
    static float first = 0, second = 0;
    const auto start_second = [] {
        menu_animation_push({.duration = 8, .target_value = 1, .subject = &second});
    };
    ASSERT_TRUE(menu_animation_push(
        {.duration = 10, .target_value = 50, .subject = &first, .cb = start_second}));
    // Four of ten frames cover 50 * 4 / 10 = 20, and eight cover 40. The third step reaches frame
    // 12, past the end, and must give exactly 50. It still returns true, since the callback has
    // started the second tween by then.
    for (const float expected : {20, 40, 50}) {
        EXPECT_TRUE(advance(4));
        EXPECT_FLOAT_EQ(first, expected);
    }
    EXPECT_TRUE(wants_redraw());
    // Eight frames are the whole length of the second tween, so nothing is left running.
    EXPECT_FALSE(advance(8));
    EXPECT_EQ(second, 1);
}

TEST(Tween, IsRefusedWhenThereIsNothingToMove)
{
    float value = 3;
    // Refused in turn are a value already at its target, a duration of 0, a tween without a
    // subject, and EASING_LAST, which is the number of curves and not a curve.
    EXPECT_FALSE(menu_animation_push({.duration = 5, .target_value = 3, .subject = &value}));
    EXPECT_FALSE(menu_animation_push({.duration = 0, .target_value = 4, .subject = &value}));
    EXPECT_FALSE(menu_animation_push({.duration = 5, .target_value = 4}));
    EXPECT_FALSE(menu_animation_push({5, 4, &value, EASING_LAST}));
    // Nothing was queued by the refused calls, so there is nothing to advance.
    EXPECT_FALSE(advance(1));
    EXPECT_EQ(value, 3);
}

TEST(Tween, KilledStaysWhereItIsAndCallsNobody)
{
    float tagged = 0, named = 0, spared = 0;
    // A killed tween must not report an end that it did not reach; a call makes the test fail.
    const tween_cb never = [] { ADD_FAILURE(); };
    menu_animation_push({10, 10, &tagged, EASING_LINEAR, 7, never});
    menu_animation_push({10, 10, &named, EASING_LINEAR, MENU_ANIMATION_NO_TAG, never});
    menu_animation_push({10, 10, &spared});
    // Half of the ten frames, so the three values stand at 5 when two of their tweens are killed.
    advance(5);

    menu_animation_ctx_tag_t none, seven = {7};
    float *const subjects[] = {&named};
    menu_animation_ctx_subject_t by_subject = {subjects};
    // A request without a tag is refused. Otherwise it would match the tweens that have none, and
    // the untagged ones below would be lost.
    EXPECT_FALSE(menu_animation_ctl(MENU_ANIMATION_CTL_KILL_BY_TAG, &none));
    menu_animation_ctl(MENU_ANIMATION_CTL_KILL_BY_TAG, &seven);
    menu_animation_ctl(MENU_ANIMATION_CTL_KILL_BY_SUBJECT, &by_subject);
    advance(5);
    // The killed values keep their 5, neither put back nor moved on to the target; the third tween
    // goes on to 10.
    EXPECT_EQ(std::tuple(tagged, named, spared), std::tuple(5, 5, 10));
}

TEST(Ticker, CutsALongLabelAndMovesItWhenSelected)
{
    menu_animation_ctl(MENU_ANIMATION_CTL_DEINIT); // of an earlier test, which would want redraws
    // The flag outlives the tweens that raised it, so removing them is not enough for the check
    // below.
    menu_animation_ctl(MENU_ANIMATION_CTL_CLEAR_ACTIVE);
    const std::string label = "abcdefghijklmnopqrst";
    // A width of 15 leaves 12 letters and three dots. At 3 there is room for the dots alone, and
    // at 2 not even for them, so bare letters are shown. Zero and negative widths give an empty
    // text.
    const std::pair<int, std::string> cuts[] = {
        {20, label}, {15, "abcdefghijkl..."}, {3, "..."}, {2, "ab"}, {0, ""}, {-9, ""}};
    for (const auto &[width, expected] : cuts)
        EXPECT_EQ(menu_animation_ticker(label, width, 5, false), expected);
    // A label that is not selected stands still, so it asks for no redraw, even when it was cut.
    EXPECT_FALSE(wants_redraw());

    uint64_t step = 0;
    // Twenty letters in a width of 15 can shift by 5 at most. The text rests for three steps at
    // each end and moves one letter a step between them, so the cycle takes 3 + 4 + 3 + 4 = 14
    // steps and step 14 is at offset 0 again.
    for (const size_t offset : {0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 4, 3, 2, 1, 0, 0, 0, 1})
        EXPECT_EQ(menu_animation_ticker(label, 15, step++, true), label.substr(offset, 15));
    EXPECT_TRUE(wants_redraw());
}

} // namespace
