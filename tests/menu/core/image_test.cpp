// Loading a picture in the background. The files are libpng's work.
#include "gfx/video_driver.h"
#include "ruzidaze-common/formats/image.h"
#include "support/frontend_fixture.h"
#include "support/test_files.h"
#include "tasks/task_image.h"

#include <optional>
#include <png.h>
#include <random>

namespace {

// At four bytes a pixel this makes 600,000 bytes of raw picture, which the cancelling test needs
// to keep a load busy for several passes.
constexpr unsigned WIDTH = 500;
constexpr unsigned HEIGHT = 300;

// Noise does not compress, so the file takes several passes to read.
std::vector<uint32_t> noise(size_t pixels)
{
    // The fixed seed gives the same picture on each run. One draw is 32 bits wide and so fills a
    // whole pixel, alpha included.
    std::mt19937 random(1);
    std::vector<uint32_t> argb(pixels);
    for (uint32_t &pixel : argb)
        pixel = static_cast<uint32_t>(random());
    return argb;
}

std::string png_of(const std::vector<uint32_t> &argb, unsigned width)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    // The pixel count has to be a multiple of the width, since the division drops a remainder.
    image.height = argb.size() / width;
    // In memory the bytes run blue, green, red, alpha, which on a little-endian machine is a
    // uint32_t of the form 0xAARRGGBB.
    image.format = PNG_FORMAT_BGRA;
    // A stride of 0 lets libpng work out the row length. EXPECT is needed here because ASSERT
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(png_image_write_to_file(&image, "made.png", 0, argb.data(), 0, nullptr));
    return test::read_text("made.png");
}

// The parameter: whether tasks run on a thread of their own.
class ImageTask : public FrontendTest, public testing::WithParamInterface<bool> {
protected:
    struct outcome {
        std::optional<texture_image> image;
        std::string error;
    };

    // Empty until the task's callback has run. An outcome without an image is something else: the
    // callback ran but was given no picture.
    std::optional<outcome> delivered;

    void SetUp() override
    {
        FrontendTest::SetUp();
        ASSERT_TRUE(start({GAME}, GetParam() ? "threaded_data_runloop_enable = true"
                                             : "threaded_data_runloop_enable = false"));
    }

    void request(std::string_view file, const char *type = "cb_menu_wallpaper")
    {
        delivered.reset();
        // The callback captures nothing, so that it can be passed as a plain function pointer; it
        // reaches the fixture through the user data. The fixture must therefore outlive the task.
        const auto keep = [](void *image, void *result, const char *error) {
            outcome &kept = static_cast<std::optional<outcome> *>(result)->emplace();
            // Copies the picture out, so the test does not depend on how long the task keeps its
            // own.
            if (image)
                kept.image = *static_cast<texture_image *>(image);
            kept.error = error ? error : "";
        };
        EXPECT_TRUE(kesta_task_push_image_load(
            test::write_file(test::scratch_path("picture.png"), file), type, keep, &delivered));
    }

    outcome loaded(std::string_view file, const char *type = "cb_menu_wallpaper")
    {
        request(file, type);
        task_queue_ctl(TASK_QUEUE_CTL_WAIT);
        // If the queue ran dry without calling back, value() throws, and the test fails instead of
        // reading an old result.
        return delivered.value();
    }
};

TEST_P(ImageTask, APictureArrivesWholeInTheDriversChannelOrder)
{
    const std::vector<uint32_t> argb = noise(WIDTH * HEIGHT);
    const outcome wallpaper = loaded(png_of(argb, WIDTH));
    ASSERT_TRUE(wallpaper.image) << wallpaper.error;
    EXPECT_EQ(wallpaper.image->width, WIDTH);
    EXPECT_EQ(wallpaper.image->height, HEIGHT);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the two pixel vectors.
    EXPECT_TRUE(wallpaper.image->pixels == argb);

    video_driver_ctl(KESTA_DISPLAY_CTL_SET_RGBA);
    const outcome boxart = loaded(png_of({0x80112233}, 1), "cb_menu_boxart");
    ASSERT_TRUE(boxart.image);
    // Red and blue change places while alpha and green stay: 0x80112233 becomes 0x80332211.
    EXPECT_EQ(boxart.image->pixels.at(0), 0x80332211);
}

TEST_P(ImageTask, ADamagedFileEndsWithAnErrorWhereverItIsCut)
{
    // The closing IEND chunk of a PNG has no data, just a length, a type and a checksum of four
    // bytes each. The longest cut tried is 13 bytes short, so the chunk before it is damaged too.
    constexpr size_t END_CHUNK = 12;
    const std::string whole = png_of(noise(4), 2);
    for (size_t length = 0; length < whole.size() - END_CHUNK; length++) {
        const outcome cut = loaded(whole.substr(0, length));
        EXPECT_FALSE(cut.image) << length;
        EXPECT_NE(cut.error, "") << length;
    }
    EXPECT_NE(loaded(std::string(100, 'x')).error, "");
}

TEST_P(ImageTask, AnotherTypeIsOnlyReadAndAMissingFileIsRefused)
{
    // For a type that is not a picture the callback still runs, with neither an image nor an
    // error.
    const outcome other = loaded("anything", "cb_other");
    EXPECT_FALSE(other.image);
    EXPECT_EQ(other.error, "");
    EXPECT_FALSE(kesta_task_push_image_load("missing.png", "cb_menu_wallpaper", nullptr, nullptr));
}

TEST_P(ImageTask, TakesManyPassesAndCanBeCancelledInAnyOfThem)
{
    // Turns the thread off for both parameters, and the check puts that into effect before a task
    // is queued. From here the work advances just in the passes counted below.
    task_queue_ctl(TASK_QUEUE_CTL_UNSET_THREADED);
    task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    const std::string file = png_of(noise(WIDTH * HEIGHT), WIDTH);
    // Zero passes cancels the task before its first step. The picture must still be unfinished
    // after seven, or an image would arrive instead of the cancellation.
    for (unsigned passes = 0; passes < 8; passes++) {
        request(file);
        run(passes);
        task_queue_ctl(TASK_QUEUE_CTL_RESET);
        // The reset cancels the task, but the callback is delivered when the queue is next worked
        // off.
        task_queue_ctl(TASK_QUEUE_CTL_WAIT);
        EXPECT_FALSE(delivered.value().image);
        EXPECT_EQ(delivered.value().error, "Task canceled.");
    }
}

INSTANTIATE_TEST_SUITE_P(OnEitherThread, ImageTask, testing::Bool());

} // namespace
