/*
 * Takes screenshots through the null video driver and checks which files appear, under which names
 * and with which pixels. The fixture hands the driver a small known frame, and the tests then
 * choose the name, the folder or the content path before they call take_screenshot. Results are
 * judged from the disk and from the message shown to the player.
 */
#include "runtime/screenshot.h"

#include "frontend/frontend_driver.h"
#include "gfx/video_driver.h"
#include "gfx/video_front.h"
#include "ruzidaze-common/formats/png/vpng.h"
#include "support/service_fixture.h"

#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace {

using namespace test;

struct Screenshot : service_fixture {
    Screenshot()
    {
        // Two by two pixels of RGB565, in rows of three.
        static constexpr uint16_t frame[] = {0xF800, 0x07E0, 0xDEAD, 0x001F, 0xFFFF, 0xDEAD};
        settings().video.driver = "null";
        settings().video.gpu_screenshot = false;
        video_driver_ctl(KESTA_DISPLAY_CTL_FIND_DRIVER);
        video_driver_set_pixel_format(ZELTO_PIXEL_FORMAT_RGB565);
        // The pitch is 6 bytes, three 16-bit pixels, for a width of two. The 0xDEAD that ends each
        // row is therefore padding, and it would open the second row of the picture if the width
        // were taken for the pitch.
        video_driver_cached_frame_set(frame, 2, 2, 6);
        std::filesystem::create_directory("roms");
    }

    static auto files_in(const char *directory)
    {
        // Counts every entry, so a temporary file left behind would spoil the exact numbers the
        // tests expect. The iterator throws on a missing folder, which is why the constructor
        // makes roms even for tests that expect it to stay empty.
        return std::distance(std::filesystem::directory_iterator(directory), {});
    }
};

TEST_F(Screenshot, OfTheCoresFrameIsUprightAndNamedAfterTheContent)
{
    settings().auto_screenshot_filename = false;
    // The dot belongs to the name: .v1 must not be cut off as if it were an extension, so the file
    // is roms/game.v1.png.
    global().name.base = "roms/game.v1";
    ASSERT_TRUE(take_screenshot());
    EXPECT_EQ(shown_message(), "Taking screenshot.");

    texture_image image;
    ASSERT_TRUE(vpng_load_image_argb("roms/game.v1.png", image));
    EXPECT_EQ(image.pixels,
              (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
}

TEST_F(Screenshot, NeverReplacesThePictureThatIsBeingViewed)
{
    settings().auto_screenshot_filename = false;
    // The content is itself the picture roms/photo.png, exactly the name the shot would get. The
    // shot has to go under another name, which makes two files.
    runloop_set_content_path(write_file(scratch_path("roms/photo.png"), "original"));
    global().name.base = "roms/photo";
    ASSERT_TRUE(take_screenshot());
    EXPECT_EQ(read_text("roms/photo.png"), "original");
    EXPECT_EQ(files_in("roms"), 2);
}

TEST_F(Screenshot, ABurstGivesEveryShotAFileOfItsOwn)
{
    settings().screenshot_directory = "roms";
    for (int shot = 0; shot < 3; shot++)
        ASSERT_TRUE(take_screenshot());
    EXPECT_EQ(files_in("roms"), 3);

    // Named after the game, the second shot of it keeps the first.
    settings().auto_screenshot_filename = false;
    global().name.base = "roms/game";
    ASSERT_TRUE(take_screenshot());
    ASSERT_TRUE(take_screenshot());
    EXPECT_TRUE(std::filesystem::is_regular_file("roms/game.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file("roms/game-1.png"));
}

// The picture is encoded and written once, under the first free name: a taken name costs no
// write of its own.
TEST_F(Screenshot, IsWrittenOnceHoweverManyNamesAreTaken)
{
    settings().screenshot_directory = "roms";
    settings().auto_screenshot_filename = false;
    global().name.base = "roms/game";
    write_file(scratch_path("roms/game.png"), "taken");
    for (int number = 1; number < 300; number++)
        write_file(scratch_path("roms/game-" + std::to_string(number) + ".png"), "taken");

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch starts after the 300 taken files are made (game.png and game-1 to game-299), so
    // their creation is not among the events.
    ASSERT_GE(inotify_add_watch(watch, "roms", IN_CREATE), 0);
    ASSERT_TRUE(take_screenshot());
    EXPECT_TRUE(std::filesystem::is_regular_file("roms/game-300.png"));
    int made = 0;
    alignas(inotify_event) char events[64 * 1024];
    // The descriptor does not block, so read returns -1 once the queue is empty and the loop ends.
    for (ssize_t length; (length = read(watch, events, sizeof events)) > 0;)
        for (char *at = events; at < events + length;) {
            const auto &event = *reinterpret_cast<inotify_event *>(at);
            made += event.len > 0 && std::string_view(event.name).starts_with(".replace-");
            // Events vary in length: a fixed header, then len bytes of name with its padding.
            // Stepping by the header alone would land inside the name.
            at += sizeof(inotify_event) + event.len;
        }
    close(watch);
    EXPECT_EQ(made, 1);
}

// The same folder for both programs: the setting's, or else the program's own.
TEST_F(Screenshot, GoIntoTheProgramsOwnFolderWhileTheSettingNamesNone)
{
    const std::string kept = std::exchange(g_defaults.dir.screenshot, "own/shots");
    global().name.base = "roms/game";
    // This does not stop the test on failure, because the global default below has to be put back
    // for the tests that follow.
    EXPECT_TRUE(take_screenshot());
    g_defaults.dir.screenshot = kept;
    EXPECT_EQ(files_in("own/shots"), 1);
    EXPECT_EQ(files_in("roms"), 0);
}

TEST_F(Screenshot, MakesTheFolderThatIsNamedForThem)
{
    settings().screenshot_directory = "absent/shots";
    ASSERT_TRUE(take_screenshot());
    EXPECT_EQ(files_in("absent/shots"), 1);
}

TEST_F(Screenshot, FailsCleanlyWithoutAPlaceOrAPicture)
{
    // Neither a folder nor a content name is set here, so there is nothing to build a path from.
    EXPECT_FALSE(take_screenshot());
    EXPECT_EQ(shown_message(), "Failed to take screenshot.");
    // A plain file stands where the parent folder would be, so shots cannot be created beneath it.
    settings().screenshot_directory = write_file(scratch_path("in-the-way"), "") + "/shots";
    EXPECT_FALSE(take_screenshot());

    // The null driver offers a read-back, but has no viewport.
    settings().screenshot_directory = "roms";
    EXPECT_FALSE(take_screenshot_viewport());

    // Until the core has sent a frame, only the black stand-in for redraws is there.
    video_frame_cache_reset();
    EXPECT_FALSE(take_screenshot());
    EXPECT_EQ(files_in("roms"), 0);
}

} // namespace
