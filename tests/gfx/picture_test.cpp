// What the real drivers put on screen, read back and compared with pictures made by plain loops.
#include "gfx/fake_display.h"

#include "gfx/video_thread_wrapper.h"

#include <algorithm>
#include <cstdlib>

namespace {

// One row of the table below, which fills the members by position, so their order matters. An
// empty context names none.
struct output {
    const char *name;
    const char *driver;
    const char *context = "";
    bool plain_gles2 = false;
    bool threaded = false;
    const char *sdl_driver = "offscreen";
};

// gtest finds this by the type of its argument and builds the test names from it, so each name
// must be unique and made of letters, digits or underscores.
void PrintTo(const output &choice, std::ostream *out)
{
    *out << choice.name;
}

class Picture : public Display, public testing::WithParamInterface<output> {
protected:
    Picture()
    {
        video.driver = GetParam().driver;
        video.context_driver = GetParam().context;
        video.threaded = GetParam().threaded;
        // SDL reads the variable when its video starts, so it is set before any start(). The 1
        // replaces the value that an earlier parameter left behind.
        setenv("SDL_VIDEODRIVER", GetParam().sdl_driver, 1);
        display.plain_gles2 = GetParam().plain_gles2;
    }

    picture seen(const picture &frame, unsigned padding = 0)
    {
        show(frame, padding);
        // The empty job is a barrier for the threaded output: once it has run, the video thread is
        // done with the frame, and read_back does not get an older one.
        kesta_threaded_video_run([] {});
        return read_back();
    }
};

const output outputs[] = {
    {"Framebuffer", "gl", "fbdev"},
    {"PlainGles2", "gl", "fbdev", true},
    {"ThreadedGl", "gl", "fbdev", false, true},
    {"SdlGl", "gl", "sdl_gl"},
    {"Sdl2", "sdl2"},
    {"Sdl2Software", "sdl2", "", false, false, "dummy"},
};
INSTANTIATE_TEST_SUITE_P(Drivers, Picture, testing::ValuesIn(outputs),
                         testing::PrintToStringParamName());

TEST_P(Picture, EveryFormatPitchAndSizeArrives)
{
    // The third frame is larger than the core had announced.
    const std::pair<unsigned, unsigned> cases[] = {{8, 0}, {8, 6}, {1, 1}, {4, 0}};
    // The window is 35 * 8 = 280 by 9 * 8 = 72, and each case divides it evenly, so every frame
    // fills it without bars. In 16 bits 35 pixels take 70 bytes, which is no multiple of GL's
    // default row alignment of four.
    video.scale = 8;
    for (const auto format :
         {ZELTO_PIXEL_FORMAT_RGB565, ZELTO_PIXEL_FORMAT_XRGB8888, ZELTO_PIXEL_FORMAT_0RGB1555}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(start(35, 9, format));
        for (const auto &[factor, padding] : cases) {
            const picture frame = pattern(280 / factor, 72 / factor, padding);
            // SDL widens six bits of green to at most 254.
            EXPECT_TRUE(same(seen(frame, padding), enlarged(frame, factor), 1)) << factor;
        }
        stop();
    }
}

TEST_P(Picture, ATurnedPictureFillsTheViewport)
{
    ASSERT_TRUE(start(12, 8));
    for (unsigned turns = 0; turns < 4; turns++) {
        // An odd number of turns swaps width and height, so the upright frame fills the same 24 by
        // 16 window as the others.
        const picture frame = turns % 2 ? pattern(8, 12) : pattern(12, 8);
        video_driver_set_rotation(turns);
        EXPECT_TRUE(same(seen(frame), enlarged(turned_left(frame, turns), 2))) << turns;
    }
}

TEST_P(Picture, TheViewportFollowsTheSettings)
{
    const picture frame = pattern(12, 12);
    const auto placed = [&] {
        video_driver_ctl(KESTA_DISPLAY_CTL_SET_ASPECT_RATIO);
        // The braces evaluate from left to right, so the viewport is read after the frame has been
        // shown with the new settings.
        return std::pair{seen(frame), viewport()};
    };
    video.scale = 1;
    video.force_aspect = false;
    ASSERT_TRUE(start(60, 36));
    // With an aspect of 0 the shape follows from 12 by 12. The square is 36 high and starts at x =
    // (60 - 36) / 2 = 12.
    video_viewport_get_system_av_info()->geometry = {12, 12, 12, 12, 0};
    EXPECT_EQ(placed().second, (video_viewport_t{12, 0, 36, 36, 60, 36}));
    EXPECT_TRUE(same(placed().first, enlarged(frame, 3)));

    video.aspect_ratio_idx = ASPECT_RATIO_2_1;
    video.scale_integer = true;
    // Three times the height would need 72 columns of the 60, so the whole factor is 2: 48 by 24,
    // with 6 left on each side.
    EXPECT_EQ(placed().second, (video_viewport_t{6, 6, 48, 24, 60, 36}));

    // A custom viewport that hangs over the top left corner.
    video.scale_integer = false;
    video.aspect_ratio_idx = ASPECT_RATIO_CUSTOM;
    frontend.settings.video_viewport_custom = {-4, -2, 24, 24};
    const picture clipped = paint(24, 24, [&](unsigned x, unsigned y) {
        return x < 4 || y < 2 ? BLACK : frame.at(x / 2, y / 2);
    });
    // Reading back covers the whole viewport, and its part outside the window comes out black.
    EXPECT_EQ(placed().second, (video_viewport_t{-4, -2, 24, 24, 60, 36}));
    EXPECT_TRUE(same(placed().first, clipped));

    frontend.settings.video_viewport_custom = {};
    EXPECT_EQ(placed().second, (video_viewport_t{12, 0, 36, 36, 60, 36})) << "not set up";
}

TEST_P(Picture, ReadingBackFailsWhenNothingIsDrawnOrTheViewportMoves)
{
    ASSERT_TRUE(start(12, 8));
    frontend.idle = true;
    EXPECT_EQ(read_back().width, 0u);
    frontend.idle = false;

    video.aspect_ratio_idx = ASPECT_RATIO_CUSTOM;
    frontend.settings.video_viewport_custom = {0, 0, 100, 100};
    // The new viewport takes effect with the next frame, the one that read_back asks for, so its
    // size changes in the middle of the reading.
    video_driver_ctl(KESTA_DISPLAY_CTL_APPLY_STATE_CHANGES);
    EXPECT_EQ(read_back().width, 0u);
}

TEST_P(Picture, TheMenuTextureAndTheMessageLieOverTheGame)
{
    // Filtering would spread the single menu pixels into their neighbours.
    frontend.settings.menu.linear_filter = false;
    video.msg_pos_x = 0.25f;
    video.msg_pos_y = 0.25f;
    video.scale = 1;
    ASSERT_TRUE(start(32, 16));
    const picture game = solid(32, 16, BLUE);
    std::vector<uint16_t> menu(32 * 16);
    menu[1] = 0xF00F; // opaque red
    menu[2] = 0x0F08; // green, half seen through
    video_driver_set_texture_frame(menu.data(), false, 32, 16, 1);
    video_driver_set_texture_enable(true, false);
    picture expected = game;
    expected.pixels[1] = RED;
    // The alpha of 8 out of 15 leaves 255 * 8 / 15 = 136 (0x88) of green and 255 * 7 / 15 = 119
    // (0x77) of the blue beneath.
    expected.pixels[2] = 0x008877;
    EXPECT_TRUE(same(seen(game), expected, 2));
    video_driver_set_texture_enable(false, false);
    EXPECT_TRUE(same(seen(game), game));

    // The baseline lies under row 11, and "A" starts in column 8.
    frontend.message = "A";
    const picture text = seen(solid(32, 16, BLACK));
    std::string drawn;
    // The text starts at 0.25 * 32 = 8, and its baseline is 0.25 * 16 = 4 rows above the bottom.
    // The window of rows 4 to 12 has an empty row on either side of the letter.
    for (unsigned y = 4; y < 13; y++) {
        for (unsigned x = 8; x < 13; x++)
            drawn += text.at(x, y) == YELLOW ? '#' : '.';
        drawn += ' ';
    }
    EXPECT_EQ(drawn, "..... ..#.. ..#.. .#.#. .#.#. .###. #...# #...# ..... ");
}

// A message wider than the screen goes on in lines above its last, and none of it is cut off.
TEST_P(Picture, AMessageWiderThanTheScreenIsWrapped)
{
    video.msg_pos_x = 0.05f;
    video.msg_pos_y = 0.3f;
    video.scale = 1;
    ASSERT_TRUE(start(64, 64));
    const auto lit = [&](const char *message) {
        frontend.message = message;
        const picture text = seen(solid(64, 64, BLACK));
        return std::ranges::count(text.pixels, YELLOW);
    };
    const auto one = lit("A");
    // If nothing were lit, the comparisons below would hold as 0 == 0.
    ASSERT_GT(one, 0);
    // The count comes out as an exact multiple only if no letter is cut off or lies over another.
    EXPECT_EQ(lit("A A A A A A A A A A A A"), 12 * one);
    EXPECT_EQ(lit("AAAAAAAAAAAAAAAAAAAA"), 20 * one) << "a word wider than the screen";
}

} // namespace
