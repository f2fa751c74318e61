#include "runtime/screenshot.h"

#include "gfx/video_driver.h"
#include "intl/msg_hash.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/formats/png/vpng.h"
#include "ruzidaze-common/gfx/scaler/scaler.h"
#include "ruzidaze-common/utils/allocation.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr int BGR24_BYTES = 3;
constexpr unsigned MAX_SHOT_NUMBER = 9999; // a bound on the search for a free name

// Empty when there is nowhere to put a shot.
std::string target_directory()
{
    const std::string &chosen = config_get_ptr()->screenshot_directory;
    const std::string &content = global_get_ptr()->name.base;
    return !chosen.empty() || content.empty() ? chosen : fill_pathname_basedir(content);
}

// A shot is named after the game where the player asked for that, and after the time otherwise.
// Without the extension, which a number may come before.
std::string shot_stem(std::string_view folder)
{
    const std::string &content = global_get_ptr()->name.base;
    if (!config_get_ptr()->auto_screenshot_filename && !content.empty())
        return fill_pathname_dir(folder, content, "");
    std::string dated = fill_dated_filename("png");
    path_remove_extension(dated);
    return fill_pathname_join(folder, dated);
}

// A shot never takes the place of a file, be it an earlier shot of the same second or the picture
// that the image viewer shows: a name in use gets the first free number.
bool store_shot(std::string_view folder, std::span<const uint8_t> file)
{
    const std::string stem = shot_stem(folder);
    for (unsigned number = 0; number <= MAX_SHOT_NUMBER; number++) {
        const std::string path =
            number == 0 ? stem + ".png" : stem + '-' + std::to_string(number) + ".png";
        if (file_create(path, file))
            return true;
        if (errno != EEXIST) {
            KESTA_ERR("Cannot write the screenshot %s: %s.\n", path.c_str(), std::strerror(errno));
            return false;
        }
    }
    KESTA_ERR("Every name for the screenshot %s.png is taken.\n", stem.c_str());
    return false;
}

const uint8_t *row_at(const void *first_row, unsigned row, ptrdiff_t pitch)
{
    return static_cast<const uint8_t *>(first_row) + ptrdiff_t(row) * pitch;
}

bool allocate_bgr24(std::vector<uint8_t> &pixels, unsigned width, unsigned height)
{
    return width > 0 && height > 0 && try_resize(pixels, uint64_t{width} * height * BGR24_BYTES);
}

scaler_pix_fmt core_pixel_format()
{
    const bool wide = video_driver_get_pixel_format() == ZELTO_PIXEL_FORMAT_XRGB8888;
    return wide ? SCALER_FMT_ARGB8888 : SCALER_FMT_RGB565;
}

bool dump_core_frame(const void *frame, unsigned width, unsigned height, size_t pitch)
{
    return frame && height > 0 &&
           screenshot_dump(target_directory(), row_at(frame, height - 1, pitch), width, height,
                           -int(pitch), false);
}

// For a core that draws on the GPU, and so leaves no frame in the cache.
bool take_screenshot_from_driver()
{
    if (!video_driver_ctl(KESTA_DISPLAY_CTL_SUPPORTS_READ_FRAME_RAW))
        return false;
    unsigned width = 0, height = 0;
    size_t pitch = 0;
    const std::vector<uint8_t> frame = video_driver_read_frame_raw(&width, &height, &pitch);
    return !frame.empty() && dump_core_frame(frame.data(), width, height, pitch);
}

bool take_from_best_source()
{
    if (video_driver_ctl(KESTA_DISPLAY_CTL_SUPPORTS_VIEWPORT_READ)) {
        video_driver_set_texture_enable(false, false);
        video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
        return take_screenshot_viewport();
    }
    if (video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_HAS_VALID_FB))
        return take_screenshot_from_driver();
    return take_screenshot_raw();
}

// A paused game draws no frames, so the message gets one of its own.
void report(const char *message)
{
    const bool paused = runloop_ctl(RUNLOOP_CTL_IS_PAUSED);
    KESTA_LOG("%s.\n", message);
    runloop_msg_queue_push(message, NOTICE_PRIORITY, paused ? 1 : NOTICE_FRAMES, true);
    if (paused)
        video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
}

} // namespace

bool take_screenshot()
{
    const std::string folder = target_directory();
    const bool taken = !folder.empty() && kesta_make_folder(folder) && take_from_best_source();
    report(msg_hash_to_str(taken ? MSG_TAKING_SCREENSHOT : MSG_FAILED_TO_TAKE_SCREENSHOT));
    return taken;
}

bool take_screenshot_viewport()
{
    video_viewport_t viewport;
    video_driver_ctl(KESTA_DISPLAY_CTL_VIEWPORT_INFO, &viewport);
    std::vector<uint8_t> pixels;
    return allocate_bgr24(pixels, viewport.width, viewport.height) &&
           video_driver_ctl(KESTA_DISPLAY_CTL_READ_VIEWPORT, pixels.data()) &&
           screenshot_dump(target_directory(), pixels.data(), viewport.width, viewport.height,
                           viewport.width * BGR24_BYTES, true);
}

bool take_screenshot_raw()
{
    const void *frame = nullptr;
    unsigned width = 0, height = 0;
    size_t pitch = 0;
    video_driver_cached_frame_get(&frame, &width, &height, &pitch);
    return !video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_HAS_VALID_FB) &&
           dump_core_frame(frame, width, height, pitch);
}

bool screenshot_dump(std::string_view folder, const void *frame, unsigned width, unsigned height,
                     int pitch, bool bgr24)
{
    scaler_ctx scaler = {
        .in_width = int(width),
        .in_height = int(height),
        .in_stride = -pitch,
        .out_width = int(width),
        .out_height = int(height),
        .out_stride = int(width * BGR24_BYTES),
        .in_fmt = bgr24 ? SCALER_FMT_BGR24 : core_pixel_format(),
        .out_fmt = SCALER_FMT_BGR24,
        .scaler_type = SCALER_TYPE_POINT,
    };
    std::vector<uint8_t> pixels;
    if (!allocate_bgr24(pixels, width, height) || !scaler_ctx_gen_filter(scaler))
        return false;
    scaler_ctx_scale(scaler, pixels.data(), row_at(frame, height - 1, pitch));

    KESTA_LOG("Using VPNG for PNG screenshots.\n");
    std::vector<uint8_t> file;
    if (vpng_encode_image_bgr24(pixels.data(), width, height, scaler.out_stride, file) &&
        store_shot(folder, file))
        return true;
    KESTA_ERR("Failed to take screenshot.\n");
    return false;
}
