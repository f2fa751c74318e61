// The video front: starting a driver, the frame's road to it, viewports and frame timing.
#include "gfx/spy_driver.h"

#include "gfx/video_coord_array.h"
#include "gfx/video_texture_image.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/file/config_file.h"
#include "ruzidaze-common/formats/png/vpng.h"
#include "support/test_files.h"

#include <cmath>

namespace {

using Front = SpiedVideo;

TEST_F(Front, TheWindowFollowsTheAspectRatioAndTheScale)
{
    const struct {
        unsigned preset;
        float configured;
        bool force_aspect;
        unsigned width;
    } cases[] = {
        {ASPECT_RATIO_CORE, -1, true, 720},    {ASPECT_RATIO_4_3, -1, true, 639},
        {ASPECT_RATIO_4_3, -1, false, 720},    {ASPECT_RATIO_CONFIG, 2, true, 960},
        {ASPECT_RATIO_CONFIG, 0, true, 720},   {ASPECT_RATIO_CONFIG, INFINITY, true, 720},
        {ASPECT_RATIO_END + 5, -1, true, 720},
    };
    video.scale = 3;
    for (const auto &row : cases) {
        video.aspect_ratio_idx = row.preset;
        video.aspect_ratio = row.configured;
        video.force_aspect = row.force_aspect;
        ASSERT_TRUE(start(240, 160));
        EXPECT_EQ(spy.info.width, row.width) << row.preset << " " << row.configured;
        EXPECT_EQ(spy.info.height, 480u);
        stop();
    }
    // The square pixel entry is named from the core's size: 240 by 160 reduces to 3:2.
    EXPECT_EQ(aspectratio_lut[ASPECT_RATIO_SQUARE].name, "3:2 (1:1 PAR)");
}

// Rotations add up in quarter turns, 3 + 2 = 5, which wraps to 1. Forced nonblocking overrides the
// vsync setting, and a height of 300 calls for a scale of 2.
TEST_F(Front, TheDriverIsToldTheCoresNeeds)
{
    video.vsync = true;
    video.rotation = 3;
    runloop_system_info().rotation = 2;
    frontend.nonblock_forced = true;
    ASSERT_TRUE(start(256, 300, ZELTO_PIXEL_FORMAT_RGB565));
    EXPECT_EQ(spy.info.input_scale, 2u);
    EXPECT_FALSE(spy.info.rgb32);
    EXPECT_FALSE(spy.info.vsync);
    EXPECT_EQ(spy.rotation, 1u);
    // The custom viewport takes over the one that the driver reports at the start.
    EXPECT_EQ(frontend.settings.video_viewport_custom, spy.vp);
}

TEST_F(Front, ADriverThatCannotStartFailsTheStartAndIsNotFreed)
{
    spy.starts = false;
    EXPECT_FALSE(start(8, 8));
    EXPECT_EQ(frontend.failed_step, "init_video()");
    // Stopping after a failed start must not hand the driver an instance that it never made.
    stop();
    EXPECT_EQ(spy.frees, 0u);
}

TEST_F(Front, AnUnknownDriverNameGivesTheFirstAndAGpuCoreForcesIt)
{
    const auto chosen = [this](const char *name) {
        video.driver = name;
        video_driver_ctl(KESTA_DISPLAY_CTL_FIND_DRIVER);
        return video_driver_get_ident();
    };
    // Otherwise the platform's driver would be taken and the configured name ignored.
    frontend.platform_driver = nullptr;
    // Case does not matter in the name.
    EXPECT_STREQ(chosen("SDL2"), "sdl2");
    EXPECT_STREQ(chosen("crayon"), "gl");

    zelto_hw_render_callback *request = nullptr;
    // The call yields the front's own record, so writing through the pointer is what makes the
    // request. From then on even the valid name "null" gives way to "gl".
    video_driver_ctl(KESTA_DISPLAY_CTL_HW_CONTEXT_GET, &request);
    request->context_type = ZELTO_HW_CONTEXT_OPENGLES2;
    EXPECT_STREQ(chosen("null"), "gl");
}

// The second size is far beyond the 8 by 8 announced, so the conversion buffer has to cope with
// it.
TEST_F(Front, OldFormatFramesAreConvertedOnceWhateverTheirSize)
{
    ASSERT_TRUE(start(8, 8, ZELTO_PIXEL_FORMAT_0RGB1555));
    for (const unsigned side : {8, 300}) {
        show(solid(side, side, RED), 3);
        EXPECT_TRUE(same(spy.frame, solid(side, side, 0xF800)));
        // The redraw takes the cached frame. Converting that again would read 0xF800 as the old
        // format and give 0xF000, a slightly darker red.
        video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
        EXPECT_TRUE(same(spy.frame, solid(side, side, 0xF800)));
    }
}

TEST_F(Front, ARepeatedFrameLeavesTheCacheAsItWas)
{
    ASSERT_TRUE(start(8, 8));
    show(pattern(8, 6));
    // Null data means that the core repeats its last frame. The size given with it must not
    // replace the cached 8 by 6, or the redraw below would read the pixels with the wrong shape.
    video_driver_frame(nullptr, 500, 400, 2000);
    EXPECT_TRUE(spy.frame.pixels.empty());
    video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
    EXPECT_TRUE(same(spy.frame, pattern(8, 6)));
}

TEST_F(Front, RedrawsCountAsFramesButAreNotRecorded)
{
    uint64_t *count = nullptr;
    // This yields the address of the counter, so *count shows later frames without asking again.
    video_driver_ctl(KESTA_DISPLAY_CTL_GET_FRAME_COUNT, &count);
    ASSERT_TRUE(start(8, 8));
    frontend.recorder = this;
    frontend.message = std::string(300, 'm');
    show(pattern(8, 8));
    // The redraw passes through the same frame function as a new frame, so the recorder has to be
    // set aside meanwhile and put back, which the two checks on it confirm.
    video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
    EXPECT_EQ(*count, 2u);
    EXPECT_EQ(frontend.recorded_widths.size(), 1u);
    EXPECT_EQ(frontend.recorder, this);
    // A message of 300 characters reaches the driver cut to 255.
    EXPECT_EQ(spy.message, std::string(255, 'm'));

    // While idle the redraw still reports success, but the driver's count stays at 2.
    frontend.idle = true;
    EXPECT_TRUE(video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER));
    EXPECT_EQ(spy.frames, 2u);
}

TEST_F(Front, TheStubAndALostOutputKeepFramesFromTheDriver)
{
    ASSERT_TRUE(start(8, 8));
    video_driver_ctl(KESTA_DISPLAY_CTL_SET_STUB_FRAME);
    show(pattern(8, 8));
    EXPECT_EQ(spy.frames, 0u);
    video_driver_ctl(KESTA_DISPLAY_CTL_UNSET_STUB_FRAME);

    // The first frame reaches the driver, which reports that it cannot draw; the second is then
    // held back, so the count is 1 and not 2.
    spy.draws = false;
    show(pattern(8, 8));
    show(pattern(8, 8));
    EXPECT_EQ(spy.frames, 1u);
    EXPECT_FALSE(video_driver_ctl(KESTA_DISPLAY_CTL_IS_ACTIVE));
}

TEST_F(Front, ConsoleScreenSettingsSurviveTheConfigurationFile)
{
    const auto stored = config_file_new_from_string("gamma_correction = true\n"
                                                    "flicker_filter_enable = true\n"
                                                    "soft_filter_enable = false\n"
                                                    "soft_filter_index = 4\n"
                                                    "current_resolution_id = 9\n"
                                                    "flicker_filter_index = 2\n");
    config_file_t saved;
    video_driver_ctl(KESTA_DISPLAY_CTL_LOAD_SETTINGS, stored.get());
    video_driver_ctl(KESTA_DISPLAY_CTL_SAVE_SETTINGS, &saved);
    for (const config_entry &entry : stored->entries) {
        // A fresh string for each key, so that a key not saved cannot pass with the value of the
        // one before.
        std::string value;
        config_get_string(saved, entry.key, value);
        EXPECT_EQ(value, entry.value) << entry.key;
    }
}

// At 1000 by 350 the 240 by 160 picture fits 4 times across and 2 times down. Keeping the aspect
// uses 2 for both, giving 480 by 320 with margins of 260 and 15; without it the width takes its
// own factor and becomes 960. A window of 200 has no room for even one multiple, so the picture
// fills it. The tiny ratio shows that the base width is at least 1, here times 3.
TEST_F(Front, IntegerScalingTakesWholeMultiples)
{
    const struct {
        unsigned width, height;
        float ratio;
        bool keep_aspect;
        video_viewport_t expected;
    } cases[] = {
        {800, 480, 1.5f, true, {40, 0, 720, 480}},    {1000, 350, 1.5f, true, {260, 15, 480, 320}},
        {1000, 350, 1.5f, false, {20, 15, 960, 320}}, {200, 480, 1.5f, true, {0, 0, 200, 480}},
        {800, 480, 0.001f, true, {398, 0, 3, 480}},
    };
    ASSERT_TRUE(start(240, 160));
    for (const auto &row : cases) {
        video_viewport_t vp;
        video_viewport_get_scaled_integer(&vp, row.width, row.height, row.ratio, row.keep_aspect);
        EXPECT_EQ(vp, row.expected) << row.width << "x" << row.height;
    }

    // A custom size is kept and only centred, so one larger than the window gets negative offsets:
    // (320 - 400) / 2 = -40.
    video.aspect_ratio_idx = ASPECT_RATIO_CUSTOM;
    frontend.settings.video_viewport_custom = {0, 0, 400, 300};
    video_viewport_t vp;
    video_viewport_get_scaled_integer(&vp, 320, 240, 1, true);
    EXPECT_EQ(vp, (video_viewport_t{-40, -30, 400, 300}));
}

TEST(Viewport, LetterboxingAddsBarsOnTheLongSide)
{
    using vp = video_viewport_t;
    // The sizes are rounded and the bars cut: 1080 times 1.3333 becomes 1440, while 320 / 1.5
    // gives 213 rows and a bar of 13 from 13.5. In the last line the ratio is close enough to the
    // window's own that no bar is added.
    EXPECT_EQ(video_viewport_letterbox(1920, 1080, 1.3333f), (vp{240, 0, 1440, 1080, 1920, 1080}));
    EXPECT_EQ(video_viewport_letterbox(320, 240, 1.5f), (vp{0, 13, 320, 213, 320, 240}));
    EXPECT_EQ(video_viewport_letterbox(320, 240, 1.3333f), (vp{0, 0, 320, 240, 320, 240}));
}

TEST_F(Front, TheRefreshRateComesFromTheLastFrameTimes)
{
    double rate, deviation;
    unsigned samples;
    int64_t now = 0;
    uint64_t frame = 0;
    // Feeds frame times whose steps alternate, even for even frame numbers and odd for the others.
    // Time and frame number carry on from one call to the next.
    const auto run = [&](unsigned frames, int64_t even, int64_t odd) {
        while (frames--) {
            video_monitor_get_fps(frame, now += frame % 2 ? odd : even);
            frame++;
        }
        return video_monitor_fps_statistics(&rate, &deviation, &samples);
    };
    video_driver_ctl(KESTA_DISPLAY_CTL_MONITOR_RESET); // as a start of the drivers does
    EXPECT_FALSE(run(2, 0, 0)) << "one interval";
    EXPECT_FALSE(run(9, 0, 0)) << "no time has passed";
    // Steps of 19 and 21 ms average 20 ms, hence 50 frames a second, and each lies 1 ms off, a
    // twentieth of the mean. Only the last 2048 steps are kept, so the zero steps from before have
    // dropped out.
    ASSERT_TRUE(run(3000, 19000, 21000));
    EXPECT_DOUBLE_EQ(rate, 50);
    EXPECT_NEAR(deviation, 0.05, 0.0001);
    EXPECT_EQ(samples, 2048u);

    video_driver_ctl(KESTA_DISPLAY_CTL_MONITOR_RESET);
    // The reset discards the stored steps, so a single frame afterwards is too little to work
    // from.
    EXPECT_FALSE(run(1, 20000, 20000));
}

TEST_F(Front, TheTitleChangesEvery256Frames)
{
    // The title is built from the fake core's name and version, and has to be set before the first
    // call below.
    video_driver_ctl(KESTA_DISPLAY_CTL_SET_TITLE_BUF);
    EXPECT_STREQ(video_monitor_get_fps(0, 1000), "Kestavane Core v1");
    // Null tells the caller that the title need not change.
    EXPECT_EQ(video_monitor_get_fps(255, 2000), nullptr);
    // The 256 frames since the first call took 20000 microseconds each, which makes 50.0.
    EXPECT_STREQ(video_monitor_get_fps(256, 1000 + 256 * 20000),
                 "Kestavane Core v1 || FPS:   50.0 || Frames: 256");

    frontend.settings.fps_show = true;
    video_monitor_show_fps(257);
    EXPECT_EQ(frontend.pushed_messages, std::vector<std::string>{"FPS:   50.0 || Frames: 257"});
}

// 75 against 60 is a quarter too fast and forces nonblocking; 62 is close enough and 50 is slower.
// The forced row comes first, so the next one also shows that the flag is taken back.
TEST_F(Front, VsyncIsGivenUpOnlyForACoreFarFasterThanTheDisplay)
{
    video.refresh_rate = 60;
    for (const auto &[fps, forced] : {std::pair{75.0, true}, {62.0, false}, {50.0, false}}) {
        video_viewport_get_system_av_info()->timing.fps = fps;
        video_driver_ctl(KESTA_DISPLAY_CTL_MONITOR_ADJUST_SYSTEM_RATES);
        EXPECT_EQ(frontend.nonblock_forced, forced) << fps;
    }
}

TEST(TextureImage, TheLastExtensionChoosesTheDecoderAndTheDriverTheChannelOrder)
{
    const uint32_t argb = 0x80112233;
    // Written by a bare name while the other files go through scratch_path, so the working
    // directory has to be the scratch directory for the loads below.
    ASSERT_TRUE(vpng_save_image_argb("cover.tga.png", &argb, 1, 1, sizeof argb));
    const uint8_t tga[] = {0, 0, 2, 0, 0, 0,  0, 0,    0,    0,    0,
                           0, 1, 0, 1, 0, 32, 0, 0x33, 0x22, 0x11, 0x80};
    for (const char *name : {"cover.png.tga", "cover.tga.old", "cover.bmp"})
        test::write_file(test::scratch_path(name), tga);

    texture_image image;
    EXPECT_FALSE(video_texture_image_load(&image, "cover.bmp"));
    // The first round expects the pixel as stored, the second with red and blue exchanged,
    // 0x80332211, after the driver has asked for RGBA at the end of round one.
    for (const uint32_t expected : {argb, 0x80332211}) {
        for (const char *name : {"cover.tga.png", "cover.png.tga", "cover.tga.old"}) {
            EXPECT_TRUE(video_texture_image_load(&image, name)) << name;
            EXPECT_EQ(image.pixels, std::vector{expected}) << name;
        }
        video_driver_ctl(KESTA_DISPLAY_CTL_SET_RGBA);
    }
}

TEST(CoordArray, AppendsNoMoreThanTheSetHasAndGrowsByPowersOfTwo)
{
    const float values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The three vertices use 6 texture values, which start at the second number, and 12 colour
    // values, which start at the first.
    const gfx_coords triangle = {values, values, values + 1, values + 2, 3};
    gfx_coord_array_t array;
    gfx_coord_array_add(&array, &triangle, 2);
    // Only 3 vertices are there to take, so the total is 5 and the storage grows to 8.
    gfx_coord_array_add(&array, &triangle, 100);
    EXPECT_EQ(array.allocated, 8u);

    const gfx_coords all = gfx_coord_array_view(&array);
    ASSERT_EQ(all.vertices, 5u);
    EXPECT_EQ(std::vector(all.tex_coord, all.tex_coord + 10),
              (std::vector<float>{2, 3, 4, 5, 2, 3, 4, 5, 6, 7}));
    // Four colour values belong to each vertex, so index 19 is the last one of the fifth vertex,
    // which is the triangle's third: values[11], or 12.
    EXPECT_EQ(all.color[19], 12);
}

} // namespace
