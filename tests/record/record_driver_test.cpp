/*
 * Runs the recording layer against a fake driver whose callbacks copy what they receive into one
 * shared object, which the tests then compare with what the test core produces. The fixture clears
 * that object, `start` brings up the frontend from a generated config, and `recording_init` hands
 * over the driver. After that, frames and sound reach the callbacks as the run loop turns or as a
 * test dumps a frame itself. The core has to be running before recording is initialised.
 */
#include "record/record_driver.h"

#include "frontend/frontend_driver.h"
#include "runtime/kesta.h"
#include "support/service_fixture.h"
#include "support/test_core.h"

#include <array>

namespace {

using namespace test;

// Frames are copied without their pixels, so a stored `data` pointer must not be followed after
// the callback; `first_bytes` holds the three bytes that are checked later.
struct {
    record_params params;
    std::vector<record_video_data> frames;
    std::array<uint8_t, 3> first_bytes;
    size_t audio_frames;
    bool finalized;
} recorded;

const record_driver_t recorder = {
    .init = [](const record_params *params) -> void * { return &(recorded.params = *params); },
    .free = [](void *) {},
    .push_video =
        [](void *, const record_video_data *frame) {
            recorded.frames.push_back(*frame);
            if (frame->data)
                std::copy_n(static_cast<const uint8_t *>(frame->data), 3,
                            recorded.first_bytes.begin());
            return true;
        },
    .push_audio = [](void *, auto *audio) { return (recorded.audio_frames += audio->frames) > 0; },
    .finalize = [](void *) { return recorded.finalized = true; },
    .ident = "test",
};

struct Recording : service_fixture {
    // Starts the test core on null drivers, except where `more` says otherwise.
    static void start(const std::string &more = "")
    {
        // `more` goes last because the last line of a repeated key holds: "video_driver = sdl2"
        // there beats the null driver above it.
        write_file("test.cfg", "video_driver = null\naudio_driver = null\n"
                               "input_driver = null\ninput_joypad_driver = null\n"
                               "pause_nonactive = false\n" +
                                   more);
        // The arguments must be writable characters that outlast the call, so they live in strings
        // and `argv` only points into them.
        std::string words[] = {"test", "-c", "test.cfg", write_file("game.bin", "content")};
        char *argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(),
                        nullptr};
        frontend_driver_init_first(nullptr);
        kesta_ctl(KESTA_CTL_INIT);
        ASSERT_EQ(kesta_main_init(4, argv), 0);
        *recording_is_enabled() = true;
    }

    static void run_frame()
    {
        unsigned sleep_ms = 0;
        runloop_iterate(&sleep_ms);
    }

    Recording() { recorded = {}; }
    ~Recording() override { kesta_ctl(KESTA_CTL_MAIN_DEINIT); }
};

TEST_F(Recording, NeverStartsWithTheNullDriver)
{
    start();
    start_log();
    EXPECT_FALSE(recording_init());
    EXPECT_TRUE(logged("Failed to start recording."));
    EXPECT_FALSE(recording_deinit());
}

TEST_F(Recording, HandsOverTheCoresFramesAndSound)
{
    start();
    global().record = {.path = "a.mkv",
                       .config = "",
                       .output_dir = "/films",
                       .config_dir = "",
                       .use_output_dir = true};
    ASSERT_TRUE(recording_init(recorder));
    EXPECT_EQ(recorded.params.filename, "/films/a.mkv");
    EXPECT_EQ(recorded.params.out_width, test_core::WIDTH);
    EXPECT_EQ(recorded.params.samplerate, test_core::SAMPLE_RATE);

    run_frame();
    // A dump without pixels stands for a repeat of the last frame, so the driver still gets it,
    // marked as a dupe.
    recording_dump_frame(nullptr, test_core::WIDTH, test_core::HEIGHT, 0);
    ASSERT_EQ(recorded.frames.size(), 2u);
    EXPECT_FALSE(recorded.frames[0].is_dupe);
    EXPECT_TRUE(recorded.frames[1].is_dupe);
    EXPECT_EQ(recorded.audio_frames, test_core::SAMPLE_RATE / test_core::FRAME_RATE);

    EXPECT_TRUE(recording_deinit());
    EXPECT_TRUE(recorded.finalized);
}

TEST_F(Recording, OfTheScreenStartsAtTheTopRowAndEndsWhenItsSizeChanges)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    start("video_driver = sdl2\nvideo_gpu_record = true\nvideo_smooth = false\n");
    run_frame();
    ASSERT_TRUE(recording_init(recorder));
    EXPECT_EQ(recorded.params.pix_fmt, RECORD_PIX_BGR24);
    EXPECT_EQ(recorded.params.out_width, 3 * test_core::WIDTH);
    EXPECT_EQ(recorded.params.fb_width, 256u);

    run_frame();
    ASSERT_EQ(recorded.frames.size(), 1u);
    // Three bytes per pixel, and negative because the rows lie bottom-up in memory: `data` points
    // at the top row and the next one is at a lower address.
    EXPECT_EQ(recorded.frames[0].pitch, -3 * int(recorded.params.out_width));
    EXPECT_EQ(recorded.first_bytes, (std::array<uint8_t, 3>{0, 0, 0xFF})); // the red top row

    // One pixel less no longer matches the size at the start, so the next dump finalizes the
    // recording without a call of `recording_deinit`.
    global().record.gpu_width--;
    recording_dump_frame(nullptr, 0, 0, 0);
    EXPECT_TRUE(recorded.finalized);
    EXPECT_EQ(shown_message(), "Recording terminated due to resize.");
}

} // namespace
