/*
 * Builds the pictures that tests send and expect, and carries them to the video driver and back.
 * show() encodes a picture in the core's format and sends it, read_back() fetches the viewport as
 * a picture again, and same() compares the two. Settings are changed between construction and
 * start(), and what the driver logs goes to a file that logged() searches.
 */
#include "gfx/video_fixture.h"

#include "runtime/log.h"
#include "support/test_files.h"

#include <cstring>

namespace {

constexpr const char *LOG_FILE = "video.log";

uint32_t encode(uint32_t color, zelto_pixel_format format)
{
    // The low bits of each channel are dropped, so only some colours survive exactly. RED becomes
    // 31 << 11 = 0xF800 in RGB565 and 31 << 10 = 0x7C00 in 0RGB1555.
    const uint32_t red = color >> 19 & 31, blue = color >> 3 & 31;
    if (format == ZELTO_PIXEL_FORMAT_RGB565)
        return red << 11 | (color >> 10 & 63) << 5 | blue;
    if (format == ZELTO_PIXEL_FORMAT_0RGB1555)
        return red << 10 | (color >> 11 & 31) << 5 | blue;
    return color;
}

} // namespace

picture paint(unsigned width, unsigned height,
              const std::function<uint32_t(unsigned, unsigned)> &color)
{
    picture made = {width, height};
    for (unsigned at = 0; at < width * height; at++)
        made.pixels.push_back(color(at % width, at / width));
    return made;
}

picture solid(unsigned width, unsigned height, uint32_t color)
{
    return {width, height, std::vector(width * height, color)};
}

picture pattern(unsigned width, unsigned height, unsigned seed)
{
    return paint(width, height, [seed](unsigned x, unsigned y) {
        // The product wraps at 32 bits and its top three bits switch the channels. With seed 0,
        // pixel (0,0) gives 0 and is black, and (1,0) gives 3, red plus green.
        const uint32_t bits = ((x + 1) * (x + 37 * y + 5) + seed) * 2654435761u >> 29;
        return (bits & 1 ? RED : 0) | (bits & 2 ? GREEN : 0) | (bits & 4 ? BLUE : 0);
    });
}

picture enlarged(const picture &source, unsigned factor)
{
    return paint(source.width * factor, source.height * factor,
                 [&](unsigned x, unsigned y) { return source.at(x / factor, y / factor); });
}

picture turned_left(const picture &source, unsigned quarter_turns)
{
    if (quarter_turns == 0)
        return source;
    // The top row of the result is the right column of the source read downwards, and width and
    // height change places.
    const auto once = [&](unsigned x, unsigned y) { return source.at(source.width - 1 - y, x); };
    return turned_left(paint(source.height, source.width, once), quarter_turns - 1);
}

testing::AssertionResult same(const picture &actual, const picture &expected, int tolerance)
{
    // Equal sizes are needed before the loop, which uses one index for both pictures.
    if (actual.width != expected.width || actual.height != expected.height)
        return testing::AssertionFailure() << "the size is " << actual.width << "x" << actual.height
                                           << ", not " << expected.width << "x" << expected.height;
    for (size_t at = 0; at < actual.pixels.size(); at++) {
        const int is = actual.pixels[at], wanted = expected.pixels[at];
        for (const int shift : {0, 8, 16}) {
            if (std::abs((is >> shift & 0xFF) - (wanted >> shift & 0xFF)) > tolerance)
                return testing::AssertionFailure()
                       << (testing::Message()
                           << "pixel " << at % actual.width << "," << at / actual.width << " is "
                           << std::hex << is << ", not " << wanted);
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult logged(std::string_view text)
{
    // Text still in the stream's buffer would be missing from the file that is read next.
    std::fflush(zelto_main_log_file());
    const std::string log = test::read_text(LOG_FILE);
    zelto_main_log_file_init(LOG_FILE);
    return testing::AssertionResult(log.find(text) != std::string::npos) << "the log is:\n" << log;
}

Video::Video()
{
    fake::frontend_reset(); // what an earlier test set
    *zelto_main_verbosity() = true;
    zelto_main_log_file_init(LOG_FILE);
    video.scale = 2;
    video.smooth = false;
    video.vsync = false;
    video.font_size = 10;
}

bool Video::start(unsigned width, unsigned height, zelto_pixel_format format)
{
    video_viewport_get_system_av_info()->geometry = {width, height, width, height, 0};
    video_driver_set_pixel_format(format);
    video_driver_ctl(KESTA_DISPLAY_CTL_SET_ACTIVE);
    // A driver that starts but is not alive counts as a failure too.
    return video_driver_ctl(KESTA_DISPLAY_CTL_INIT) && video_driver_ctl(KESTA_DISPLAY_CTL_IS_ALIVE);
}

void Video::stop()
{
    // The destructor calls this as well, so it also runs for a driver that a test has already
    // stopped or that never started.
    video_driver_ctl(KESTA_DISPLAY_CTL_DEINIT);
}

void Video::show(const picture &frame, unsigned padding)
{
    const zelto_pixel_format format = video_driver_get_pixel_format();
    const size_t size = video_pixel_size(format == ZELTO_PIXEL_FORMAT_XRGB8888);
    const size_t pitch = (frame.width + padding) * size;
    // The last row has no padding, so copying it with the full pitch would run past the end. For
    // 8x8 at 4 bytes with 5 pixels of padding the pitch is 52 and the buffer 8 * 52 - 20 = 396
    // bytes. It is a member, so the pixels outlive this call.
    frame_bytes = std::vector<uint8_t>(pitch * frame.height - padding * size, 0x5A);
    for (size_t at = 0; at < frame.pixels.size(); at++) {
        const uint32_t word = encode(frame.pixels[at], format);
        std::memcpy(&frame_bytes[at / frame.width * pitch + at % frame.width * size], &word, size);
    }
    video_driver_frame(frame_bytes.data(), frame.width, frame.height, pitch);
}

video_viewport_t Video::viewport()
{
    video_viewport_t vp;
    EXPECT_TRUE(video_driver_ctl(KESTA_DISPLAY_CTL_VIEWPORT_INFO, &vp));
    return vp;
}

picture Video::read_back()
{
    const video_viewport_t vp = viewport();
    std::vector<uint8_t> bgr(vp.width * vp.height * 3, 0x5A);
    if (!video_driver_ctl(KESTA_DISPLAY_CTL_READ_VIEWPORT, bgr.data()))
        return {};
    return paint(vp.width, vp.height, [&](unsigned x, unsigned y) {
        // The rows arrive bottom first and the channels as blue, green, red. In a 16x8 viewport
        // the top left pixel starts at byte 7 * 16 * 3 = 336.
        const uint8_t *pixel = &bgr[((vp.height - 1 - y) * vp.width + x) * 3];
        return pixel[2] << 16 | pixel[1] << 8 | pixel[0];
    });
}
