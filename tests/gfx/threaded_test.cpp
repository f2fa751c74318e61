// The threaded wrapper, around a driver that only keeps what it is given.
#include "gfx/spy_driver.h"

#include "gfx/video_thread_wrapper.h"

#include <future>

namespace {

// Runs the spy behind the wrapper, so that calls made on the test's thread reach it on another. A
// test must let the driver finish before it looks at `spy`, through finish_drawing(), stop() or a
// call that waits by itself.
class Threaded : public SpiedVideo {
protected:
    Threaded() { video.threaded = true; }

    // Commands wait their turn behind the frame.
    static void finish_drawing()
    {
        // The command does nothing. That it has run shows that the frame before it is done.
        kesta_threaded_video_run([] {});
    }
};

TEST_F(Threaded, TheDriverLivesOnOneOtherThread)
{
    ASSERT_TRUE(start(8, 8));
    video.threaded = false; // the setting has no say over a driver that runs
    // `false` asks for the wrapped driver, whereas `true`, used further down, gives the pointer
    // that goes with the wrapper.
    EXPECT_EQ(video_driver_get_ptr(false), &spy);
    EXPECT_STREQ(video_driver_get_ident(), "Thread wrapper");
    EXPECT_STREQ(kesta_threaded_video_get_ident(), "spy");

    show(pattern(8, 8));
    uintptr_t texture = 0;
    video_driver_texture_load(nullptr, TEXTURE_FILTER_LINEAR, &texture);
    EXPECT_EQ(texture, 7u);
    video_driver_texture_unload(&texture);
    EXPECT_TRUE(video_driver_set_shader(KESTA_SHADER_GLSL, "a.glsl"));
    EXPECT_FALSE(video_driver_set_shader(KESTA_SHADER_GLSL, nullptr));
    stop();

    EXPECT_EQ(spy.frees, 1u);
    EXPECT_EQ(spy.threads.size(), 1u);
    EXPECT_FALSE(spy.threads.contains(std::this_thread::get_id()));
    EXPECT_STREQ(video_driver_get_ident(), "spy");
}

TEST_F(Threaded, FramesOfAnySizeAreCopiedAndARepeatKeepsItsOwnSize)
{
    ASSERT_TRUE(start(8, 8));
    for (const picture &frame : {pattern(8, 8), pattern(300, 280)}) {
        // The 5 pixels of padding make the pitch larger than a row, and the second frame is far
        // larger than the 8x8 given at the start.
        show(frame, 5);
        finish_drawing();
        EXPECT_TRUE(same(spy.frame, frame));
    }
    frontend.message = "Again";
    // No pixels means a repeat. The 900x900 passed along must be ignored in favour of the stored
    // 300x280.
    video_driver_frame(nullptr, 900, 900, 3600);
    finish_drawing();
    EXPECT_TRUE(same(spy.frame, pattern(300, 280)));
    EXPECT_EQ(spy.message, "Again");
}

TEST_F(Threaded, FramesThatFindTheDriverBusyAreDroppedAndCounted)
{
    std::promise<void> release;
    // A std::function has to be copyable, which a plain future is not, so it is shared.
    spy.during_frame = [busy = release.get_future().share()] { busy.wait(); };
    ASSERT_TRUE(start(8, 8));
    for (unsigned frame = 0; frame < 3; frame++)
        show(pattern(8, 8, frame));

    video.refresh_rate = 0; // a wait for the display would now hardly end
    bool nonblock = true;
    video_driver_ctl(KESTA_DISPLAY_CTL_SET_NONBLOCK_STATE, &nonblock);
    show(pattern(8, 8, 3));
    // The driver's thread must be let go first, since stop() would otherwise wait for a thread
    // that is itself waiting. Frame 0 was held all along, so 1, 2 and 3 found it busy.
    release.set_value();
    stop();
    EXPECT_TRUE(same(spy.frame, pattern(8, 8, 0)));
    EXPECT_TRUE(logged("Frames pushed: 1, Frames dropped: 3."));
}

TEST_F(Threaded, WithTheMenuShownEveryFrameIsDrawnBeforeTheNextPass)
{
    ASSERT_TRUE(start(8, 8));
    video_driver_set_texture_enable(true, false);
    for (unsigned frame = 1; frame <= 50; frame++) {
        show(pattern(8, 8));
        // There is no finish_drawing() here: show() itself has to wait for the frame.
        ASSERT_EQ(spy.frames, frame);
    }
}

TEST_F(Threaded, ReadingBackNeedsTheViewportThatTheCallerKnows)
{
    ASSERT_TRUE(start(8, 8));
    for (unsigned frame = 0; frame < 50; frame++) {
        show(pattern(8, 8, frame));
        ASSERT_EQ(read_back().width, 4u);
        ASSERT_TRUE(same(spy.frame, pattern(8, 8, frame)));
    }
    // The viewport changes without a new frame, and the read has to fail, which read_back() turns
    // into an empty picture.
    spy.vp.width = 64;
    EXPECT_EQ(read_back().width, 0u);
}

TEST_F(Threaded, FocusAndClosingAreNoticedWhileNoFramesAreDrawn)
{
    spy.focused = false;
    ASSERT_TRUE(start(8, 8));
    show(pattern(8, 8));
    finish_drawing();
    EXPECT_FALSE(video_driver_ctl(KESTA_DISPLAY_CTL_IS_FOCUSED));
    spy.focused = true;
    // No frame follows the change of focus, so the wrapper has to learn of it without one.
    EXPECT_TRUE(video_driver_ctl(KESTA_DISPLAY_CTL_IS_ALIVE));
    EXPECT_TRUE(video_driver_ctl(KESTA_DISPLAY_CTL_IS_FOCUSED));

    spy.alive = false;
    frontend.paused = true;
    EXPECT_FALSE(video_driver_ctl(KESTA_DISPLAY_CTL_IS_ALIVE));
}

TEST_F(Threaded, OverlayAlphasArriveWithTheNextFrame)
{
    ASSERT_TRUE(start(8, 8));
    const video_overlay_interface_t *overlay = nullptr;
    ASSERT_TRUE(video_driver_overlay_interface(&overlay));
    void *data = video_driver_get_ptr(true);
    ASSERT_TRUE(overlay->load(data, nullptr, 3));
    overlay->set_alpha(data, 1, 0.25f);
    // The three images have the indices 0 to 2. An alpha for 3 has to be dropped on the way, as
    // at() in the spy would throw.
    overlay->set_alpha(data, 3, 0.5f);
    show(pattern(8, 8));
    finish_drawing();
    EXPECT_EQ(spy.alphas, (std::vector<float>{1, 0.25f, 1}));
}

TEST_F(Threaded, AFailedStartLeavesNoWrapper)
{
    spy.starts = false;
    EXPECT_FALSE(start(8, 8));
    EXPECT_EQ(frontend.failed_step, "init_video()");
    EXPECT_FALSE(video_driver_is_threaded());
    EXPECT_EQ(video_driver_get_ptr(true), nullptr);
}

} // namespace
