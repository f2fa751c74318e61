// What only the "gl" driver has: contexts, overlays, placed text, and cores that draw with the GPU.
#include "gfx/fake_display.h"
#include "ruzidaze-common/utils/quit_signal.h"

#include "gfx/bitmap_font.h"
#include "gfx/font_driver.h"
#include "gfx/video_context_driver.h"
#include "ruzidaze-common/formats/image.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

using Gl = Display;

std::string context_in_use()
{
    gfx_ctx_ident_t answer;
    gfx_ctx_ctl(GFX_CTL_IDENT_GET, &answer);
    // The ident is null while no context is in use, and a std::string must not be built from null.
    return answer.ident ? answer.ident : "none";
}

bool alive()
{
    return video_driver_ctl(KESTA_DISPLAY_CTL_IS_ALIVE);
}

// A received signal stays for the rest of the process, so the tests send theirs from a child of
// their own, which ends with status 2 and the fault where a check fails.
void check(bool holds, const char *fault)
{
    // A failed gtest expectation in the child would not reach the parent, so the exit status
    // carries the result. _Exit skips destructors and atexit handlers.
    if (!holds) {
        std::fputs(fault, stderr);
        std::_Exit(2);
    }
}

TEST_F(Gl, WithoutAFramebufferTheNextContextIsTriedAndASignalStillQuits)
{
    display.has_framebuffer = false;
    video.context_driver = "fbdev";
    EXPECT_FALSE(start(8, 8)) << "a named context is tried alone";
    EXPECT_EQ(context_in_use(), "none");

    // The fast style forks without running the test anew, so the child keeps the settings and the
    // fake display as they stand here.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Only a regular exit with 0 passes. A SIGTERM that still had its default action would kill
    // the child, which is no exit with a status.
    EXPECT_EXIT(
        {
            // As in a process of its own: an earlier start on the framebuffer took SIGTERM over,
            // and the window would never see it.
            std::signal(SIGTERM, SIG_DFL);
            video.context_driver = "fbdev";
            check(!start(8, 8), "no framebuffer, yet a start on it");
            video.context_driver = "";
            check(start(8, 8), "no start");
            check(context_in_use() == "sdl_gl", "not on the SDL context");
            std::raise(SIGTERM);
            check(!alive(), "the window stays open");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// The two SIGINTs must count as one request, or the child would end before it is asked whether it
// is alive. The SIGTERM after stop() is the second request and must end it with status 1, which a
// failed check, with its 2, cannot be mistaken for.
TEST_F(Gl, OnTheFramebufferOneSignalAsksToQuitAndASecondEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            check(start(8, 8), "no start");
            check(context_in_use() == "fbdev", "not on the framebuffer");
            std::raise(SIGINT);
            std::raise(SIGINT); // to the process and then to its group, which is one request
            check(!alive(), "still alive");
            stop();
            check(quit_signal_received(), "a restart of the driver forgot the request");
            std::raise(SIGTERM);
        },
        testing::ExitedWithCode(1), "");
}

TEST_F(Gl, TheSwapIntervalIsSetOnceThereIsAContext)
{
    video.vsync = true;
    ASSERT_TRUE(start(8, 8));
    EXPECT_TRUE(logged("eglSwapInterval(1)"));
    bool nonblock = true;
    video_driver_ctl(KESTA_DISPLAY_CTL_SET_NONBLOCK_STATE, &nonblock);
    EXPECT_TRUE(logged("eglSwapInterval(0)"));
}

TEST_F(Gl, AResizeAndAQuitInOneCheckAreBothReported)
{
    video.context_driver = "sdl_gl";
    ASSERT_TRUE(start(8, 8));
    SDL_Event resize = {
        .window = {SDL_WINDOWEVENT, 0, 0, SDL_WINDOWEVENT_RESIZED, 0, 0, 0, 40, 10}};
    SDL_Event quit = {SDL_QUIT};
    // Both events wait in the queue before the one poll in alive(). If the quit hid the resize,
    // the viewport below would still be that of the old window.
    SDL_PushEvent(&resize);
    SDL_PushEvent(&quit);
    EXPECT_FALSE(alive());
    show(pattern(8, 8));
    // In a window of 40 by 10 the square frame becomes 10 by 10, centred at x = (40 - 10) / 2 =
    // 15.
    EXPECT_EQ(viewport(), (video_viewport_t{15, 0, 10, 10, 40, 10}));
}

TEST_F(Gl, TheContextSettingStepsThroughTheRegistry)
{
    EXPECT_FALSE(gfx_ctx_ctl(GFX_CTL_FIND_NEXT_DRIVER)) << "none is named";
    // The name is matched whatever its case. It is the first entry, so there is no step back, and
    // two steps forward lead to the last one, "null", where a further step fails and changes
    // nothing.
    video.context_driver = "FBDEV";
    EXPECT_FALSE(gfx_ctx_ctl(GFX_CTL_FIND_PREV_DRIVER));
    EXPECT_TRUE(gfx_ctx_ctl(GFX_CTL_FIND_NEXT_DRIVER) && gfx_ctx_ctl(GFX_CTL_FIND_NEXT_DRIVER));
    EXPECT_FALSE(gfx_ctx_ctl(GFX_CTL_FIND_NEXT_DRIVER));
    EXPECT_EQ(video.context_driver, "null");
}

TEST_F(Gl, SteadyFramesAllocateNoTextureAndUploadNoVertices)
{
    ASSERT_TRUE(start(8, 8));
    show(pattern(8, 8));
    // The first frame may still allocate and upload, so the counting starts after it.
    display.texture_allocations = display.vertex_uploads = display.draws = display.swaps = 0;
    for (unsigned frame = 0; frame < 10; frame++)
        show(pattern(8, 8, frame));
    EXPECT_EQ(display.texture_allocations, 0u);
    EXPECT_EQ(display.vertex_uploads, 0u);
    EXPECT_EQ(display.draws, 10u);

    video.black_frame_insertion = true;
    show(pattern(8, 8));
    // Ten frames made ten swaps. Black frame insertion gives the next frame two, which makes 12,
    // and while paused a frame is back to one, which makes 13.
    EXPECT_EQ(display.swaps, 12u);
    frontend.paused = true;
    show(pattern(8, 8));
    EXPECT_EQ(display.swaps, 13u);
}

TEST_F(Gl, AFrameTooLargeForTheGpuLeavesTheLastOneOnScreen)
{
    ASSERT_TRUE(start(8, 8));
    show(pattern(8, 8));
    show(solid(70000, 1, RED));
    EXPECT_TRUE(same(read_back(), enlarged(pattern(8, 8), 2)));
}

TEST_F(Gl, SmoothingPicksUpNothingOfAnEarlierLargerFrame)
{
    video.smooth = true;
    ASSERT_TRUE(start(8, 8));
    for (int frame = 0; frame < 4; frame++)
        show(solid(8, 8, RED));
    show(solid(4, 4, BLUE));
    // This pixel is filtered with what lies past the frame's edge. Without red, no texel of the
    // earlier frames was read; with less than full blue, something darker was mixed in.
    const uint32_t corner = read_back().at(15, 15);
    EXPECT_EQ(corner & RED, 0u);
    EXPECT_LT(corner & BLUE, BLUE) << "it is smoothed";
}

TEST_F(Gl, OverlayImagesArePlacedFromTheTopAndBlended)
{
    video.scale = 1;
    ASSERT_TRUE(start(8, 8));
    show(solid(8, 8, BLUE));
    const video_overlay_interface_t *overlay = nullptr;
    ASSERT_TRUE(video_driver_overlay_interface(&overlay));
    void *data = video_driver_get_ptr(true);
    const texture_image images[] = {{1, 2, {0xFFFF0000, 0xFF00FF00}}, {1, 2, {0, 0xFFFFFFFF}}};
    ASSERT_TRUE(overlay->load(data, images, 2));
    // Places are fractions of the 8 by 8 screen: the first image starts at column 0.5 * 8 = 4 and
    // is 0.25 * 8 = 2 rows high. The second gets the single pixel in column 0, row 0.875 * 8 = 7.
    overlay->vertex_geom(data, 0, 0.5f, 0, 0.5f, 0.25f);
    overlay->vertex_geom(data, 1, 0, 0.875f, 0.125f, 0.125f);
    // This picks the lower half of the image, its white pixel, which at alpha 0.5 over blue gives
    // 0x8080FF.
    overlay->tex_geom(data, 1, 0, 0.5f, 1, 0.5f);
    overlay->set_alpha(data, 1, 0.5f);
    // Just images 0 and 1 were loaded, so the two calls for index 2 must change nothing.
    overlay->set_alpha(data, 2, 0);
    overlay->tex_geom(data, 2, 0, 0, 0, 0);
    overlay->enable(data, true);
    // The game turns but the overlay must not. Plain blue looks the same upside down, so a
    // difference can only come from the overlay.
    video_driver_set_rotation(2);
    EXPECT_TRUE(same(read_back(),
                     paint(8, 8,
                           [](unsigned x, unsigned y) {
                               if (x >= 4 && y < 2)
                                   return y == 0 ? RED : GREEN;
                               return x == 0 && y == 7 ? 0x8080FF : BLUE;
                           }),
                     2));
}

class Text : public Display {
protected:
    void SetUp() override
    {
        video.scale = 1;
        ASSERT_TRUE(start(512, 64));
        show(solid(512, 64, BLACK));
        ASSERT_TRUE(font_driver_init_first(nullptr, &font, video_driver_get_ptr(false), "any.ttf",
                                           24, true, FONT_DRIVER_RENDER_OPENGL_API));
        video_driver_set_texture_enable(true, false);
    }

    // TearDown runs before the destructors, so the font is released while the display it was made
    // for still stands.
    void TearDown() override { font_driver_free(font); }

    // At twice the font's size.
    void expect_text(std::string_view text, unsigned left, unsigned baseline, uint32_t color)
    {
        // One counter walks the pixels of all cells, 200 to a glyph. At 213 it is in glyph 1,
        // column 3, row 1, which is pixel (1, 0) of the font's own 5 by 10 cell.
        for (unsigned at = 0; at < text.size() * 10 * 20; at++) {
            const unsigned index = at / 200, x = at % 10, y = at / 10 % 20;
            // The baseline lies 16 rows below the top of the cell, and glyphs are 12 columns
            // apart. Unlit pixels are left alone, so a later text can lie over an earlier one.
            if (bitmap_font_pixel(bitmap_bin.data(), text[index], x / 2, y / 2))
                expected.pixels.at((baseline - 16 + y) * 512 + left + index * 12 + x) = color;
        }
    }

    void *font = nullptr;
    picture expected = solid(512, 64, BLACK);
};

TEST_F(Text, LinesAreAlignedAndOneLineHeightApart)
{
    // Positions are fractions from the bottom left: x = 0.25 * 512 = 128, and the baseline is row
    // (1 - 0.75) * 64 = 16. Colours are RGBA, and the alpha of 0 here must still give solid red.
    const font_params right = {
        .x = 0.25f, .y = 0.75f, .color = 0xFF000000, .text_align = TEXT_ALIGN_RIGHT};
    // The shadow falls one column to the right and three rows down, as drop_y counts upwards, and
    // is half as bright.
    const font_params centred = {.x = 0.5f,
                                 .y = 0.5f,
                                 .drop_mod = 0.5f,
                                 .drop_x = 1,
                                 .drop_y = -3,
                                 .color = 0x00FF00FF,
                                 .text_align = TEXT_ALIGN_CENTER};
    frontend.menu_frame = [&] {
        video_driver_set_osd_msg("Gr\366\337e\n\njy", &right, font);
        video_driver_set_osd_msg("mid", &centred, font);
    };
    expect_text("Gr\366\337e", 128 - 60, 16, RED);
    // The empty line counts too, so this one is two line heights of 20 down: 16 + 40 = 56.
    expect_text("jy", 128 - 24, 56, RED);
    // The shadow goes in first because the text covers it.
    expect_text("mid", 256 - 18 + 1, 35, 0x008000);
    expect_text("mid", 256 - 18, 32, GREEN);
    EXPECT_TRUE(same(read_back(), expected, 1));
    EXPECT_EQ(font_driver_get_message_width(font, "abc", 1.5f), 54);
}

TEST_F(Text, ABlockCollectsItForOneDraw)
{
    const std::string line(100, 'x');
    // x = -1.5 * 512 = -768 is the width of 64 glyphs of 12 columns, so the 65th starts at column
    // 0.
    const font_params params = {.x = -1.5f, .y = 0.5f, .color = 0xFFFFFFFF};
    const auto draws_with = [&](gfx_font_raster_block_t *block) {
        frontend.menu_frame = [&] {
            // The block has to be bound before the message, which it then collects until the flush
            // draws it.
            font_driver_bind_block(font, block);
            video_driver_set_osd_msg(line.c_str(), &params, font);
            font_driver_flush(font);
        };
        display.draws = 0;
        EXPECT_TRUE(same(read_back(), expected));
        return display.draws - 1; // one is the game's
    };
    expect_text(line.substr(64), 0, 32, WHITE); // the first 64 are left of the screen
    gfx_font_raster_block_t block;
    EXPECT_EQ(draws_with(nullptr), 2u);
    EXPECT_EQ(draws_with(&block), 1u);
}

TEST(BitmapFont, EveryPrintableCodeHasAGlyphAndTheLettersAllDiffer)
{
    const auto glyph = [](unsigned code) {
        const auto first = bitmap_bin.begin() + code * FONT_GLYPH_BYTES;
        return std::vector(first, first + FONT_GLYPH_BYTES);
    };
    EXPECT_EQ(glyph('A'), (std::vector<uint8_t>{0x80, 0x10, 0xA5, 0x5C, 0x8C, 0, 0}));

    const std::set<unsigned> unused = {127, 129, 141, 143, 144, 157, 160, 173};
    std::set<std::vector<uint8_t>> shapes;
    for (unsigned code = 0; code < FONT_GLYPHS; code++) {
        const bool blank = code <= ' ' || unused.contains(code);
        EXPECT_EQ(glyph(code) == glyph(0), blank) << code;
        // Codes 0x80 to 0xBF need a glyph but may look like another. They are not put into shapes,
        // so a letter may resemble one of them.
        const bool plain_or_letter = code < 0x80 || code >= 0xC0;
        EXPECT_TRUE(blank || !plain_or_letter || shapes.insert(glyph(code)).second) << code;
    }
}

// Plays a core that draws with the GPU and leaves the GL's state in disorder.
TEST_F(Gl, ACoreCanDrawItsFrameWithTheGpu)
{
    for (const bool shared_context : {false, true}) {
        SCOPED_TRACE(shared_context);
        zelto_hw_render_callback *request = nullptr;
        // This yields a pointer to the driver's own request, which must be filled in before
        // start() makes the context.
        video_driver_ctl(KESTA_DISPLAY_CTL_HW_CONTEXT_GET, &request);
        *request = {.context_type = ZELTO_HW_CONTEXT_OPENGLES2,
                    .depth = true,
                    .stencil = true,
                    .bottom_left_origin = true};
        video.shared_context = shared_context;
        video.threaded = true; // which such a core cannot have
        ASSERT_TRUE(start(8, 8));
        ASSERT_NE(video_driver_get_proc_address("glClear"), nullptr);

        glBindFramebuffer(GL_FRAMEBUFFER, video_driver_get_current_framebuffer());
        GLint stencil_bits = 0;
        // The answer describes the bound framebuffer, so the binding has to come first.
        glGetIntegerv(GL_STENCIL_BITS, &stencil_bits);
        EXPECT_EQ(stencil_bits, 8);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom, so the green block lies in the lower left corner. At
        // twice the size it covers x < 4 and y >= 16 - 3 * 2 = 10.
        glScissor(0, 0, 2, 3);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, 1, 1);
        // With both faces culled no triangle is drawn, so a driver that shares this state must
        // reset it before it can show the frame.
        glCullFace(GL_FRONT_AND_BACK);
        glEnable(GL_CULL_FACE);
        glFlush();
        video_driver_frame(ZELTO_HW_FRAME_BUFFER_VALID, 8, 8, 0);

        EXPECT_TRUE(video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_HAS_VALID_FB));
        const auto drawn = [](unsigned x, unsigned y) { return x < 4 && y >= 10 ? GREEN : RED; };
        EXPECT_TRUE(same(read_back(), paint(16, 16, drawn)));
        // With a context of its own the core finds culling still on; in a common one the driver
        // had to turn it off.
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), shared_context) << "its own context is left alone";
        stop();
    }
}

} // namespace
