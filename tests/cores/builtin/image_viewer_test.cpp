#include "cores/builtin/image_viewer.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr unsigned LEFT = 1 << ZELTO_DEVICE_ID_JOYPAD_LEFT;
constexpr unsigned RIGHT = 1 << ZELTO_DEVICE_ID_JOYPAD_RIGHT;
constexpr unsigned UP = 1 << ZELTO_DEVICE_ID_JOYPAD_UP;
constexpr unsigned DOWN = 1 << ZELTO_DEVICE_ID_JOYPAD_DOWN;
constexpr unsigned Y = 1 << ZELTO_DEVICE_ID_JOYPAD_Y;

const zelto_core_t &core = ruzidaze_imageviewer_core;

struct {
    unsigned buttons;
    const uint32_t *frame;
    unsigned width;
    unsigned announced_width;
    uint32_t pixel_redrawn;
    bool shut_down;
} seen;

std::string logged;

void log(zelto_log_level, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char line[256];
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    logged += line;
}

bool environment(unsigned command, void *data)
{
    if (command == ZELTO_ENVIRONMENT_SET_GEOMETRY) {
        seen.announced_width = static_cast<zelto_game_geometry *>(data)->base_width;
        seen.pixel_redrawn = seen.frame ? seen.frame[0] : 0;
    }
    if (command == ZELTO_ENVIRONMENT_GET_LOG_INTERFACE)
        static_cast<zelto_log_callback *>(data)->log = log;
    seen.shut_down |= command == ZELTO_ENVIRONMENT_SHUTDOWN;
    return true;
}

// Picture n is a TGA file of one row, n + 1 pixels wide.
std::string picture_path(unsigned n)
{
    return "album/" + std::string(1, char('a' + n)) + ".tga";
}

void write_picture(const std::string &path, uint8_t width)
{
    std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, width, 0, 1, 0, 24, 0};
    for (unsigned x = 0; x < width; x++)
        file.insert(file.end(), {0x33, 0x22, 0x11});
    test::write_file(path, file);
}

struct ImageViewer : testing::Test {
    ImageViewer()
    {
        for (unsigned n = 0; n < 13; n++)
            write_picture(picture_path(n), n + 1);
        test::write_file("album/notes.txt", "");
        core.zelto_set_environment(environment);
        core.zelto_set_input_poll([] {});
        core.zelto_set_input_state([](unsigned, unsigned, unsigned, unsigned id) {
            return int16_t(seen.buttons >> id & 1);
        });
        core.zelto_set_video_refresh([](const void *frame, unsigned width, unsigned, size_t) {
            seen.frame = static_cast<const uint32_t *>(frame);
            seen.width = width;
        });
        core.zelto_init();
    }

    static bool open(const std::string &path)
    {
        seen = {};
        zelto_game_info game = {};
        game.path = path.c_str();
        return core.zelto_load_game(&game);
    }

    // The number of the picture that is shown after holding the buttons.
    static unsigned hold(unsigned buttons, unsigned frames = 1)
    {
        seen.buttons = buttons;
        while (frames-- > 0)
            core.zelto_run();
        EXPECT_EQ(seen.announced_width, seen.width);
        return seen.width - 1;
    }
};

TEST_F(ImageViewer, PagesFromTheOpenedPicture)
{
    const struct {
        unsigned from, buttons, to;
    } cases[] = {
        {2, RIGHT, 3}, {2, LEFT, 1}, {0, LEFT, 0}, {12, RIGHT, 12},      {6, UP, 11},
        {8, UP, 12},   {6, DOWN, 1}, {4, DOWN, 0}, {3, LEFT | RIGHT, 2}, {3, UP | DOWN, 8},
    };
    for (const auto &[from, buttons, to] : cases) {
        ASSERT_TRUE(open(picture_path(from)));
        EXPECT_EQ(hold(0), from);
        EXPECT_EQ(hold(buttons, 3), to) << from << " with " << buttons;
        EXPECT_EQ(seen.frame[0], 0xFF112233);
    }
}

TEST_F(ImageViewer, TheSlideshowAdvancesEveryTwoSecondsAndStopsAtTheEnd)
{
    ASSERT_TRUE(open(picture_path(10)));
    EXPECT_EQ(hold(Y, 120), 10u);
    EXPECT_EQ(hold(0), 11u);
    EXPECT_EQ(hold(0, 500), 12u);
}

TEST_F(ImageViewer, ThePictureThatTheFrontendHoldsStaysValid)
{
    test::write_file(picture_path(2), "damaged");
    EXPECT_FALSE(open(picture_path(2)));
    ASSERT_TRUE(open(picture_path(0)));
    hold(0);
    hold(RIGHT);
    EXPECT_EQ(seen.pixel_redrawn, 0xFF112233);
    hold(0);

    EXPECT_EQ(hold(RIGHT), 1u);
    EXPECT_TRUE(seen.shut_down);
    EXPECT_EQ(seen.frame[0], 0xFF112233);
}

TEST_F(ImageViewer, PagingDoesNothingWithoutAList)
{
    write_picture("alone/picture.dat", 5);
    ASSERT_TRUE(open("alone/picture.dat"));
    EXPECT_EQ(hold(UP | DOWN | RIGHT), 4u);
    EXPECT_FALSE(seen.shut_down);
}

// One pixel, 0x112233, with a width and height as given.
std::vector<uint8_t> bmp_file(int32_t width, int32_t height)
{
    std::vector<uint8_t> file(58);
    const auto put = [&](size_t at, uint32_t value, unsigned bytes) {
        for (unsigned byte = 0; byte < bytes; byte++)
            file[at + byte] = uint8_t(value >> 8 * byte);
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, file.size(), 4);
    put(10, 54, 4); // where the pixels start
    put(14, 40, 4); // the size of the information header
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);  // planes
    put(28, 24, 2); // bits for each pixel
    put(34, 4, 4);  // bytes of pixels, a row being padded to four
    put(54, 0x112233, 3);
    return file;
}

TEST_F(ImageViewer, ABmpOpensFromEitherEndAndASizeWithoutMagnitudeIsRefusedBeforeDecoding)
{
    const struct {
        int32_t width, height;
        bool opens;
    } cases[] = {
        {1, 1, true},
        {1, -1, true},
        {1, INT32_MIN, false},
        {INT32_MIN, 1, false},
    };
    for (const auto &[width, height, opens] : cases) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        const std::string path =
            test::write_file(test::scratch_path("odd.bmp"), bmp_file(width, height));
        logged.clear();
        EXPECT_EQ(open(path), opens);
        if (opens) {
            EXPECT_EQ(hold(0), 0u);
            EXPECT_EQ(seen.frame[0], 0xFF112233);
        } else {
            EXPECT_EQ(logged, path + ": the picture's width or height is out of range.\n");
        }
    }
}

} // namespace
