#include "runtime/screenshot.h"

#include "frontend/frontend_driver.h"
#include "gfx/video_driver.h"
#include "intl/msg_hash.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/formats/png/vpng.h"
#include "ruzidaze-common/gfx/scaler/scaler.h"
#include "ruzidaze-common/utils/allocation.h"

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace {

constexpr int BGR24_BYTES = 3;
constexpr unsigned MAX_SHOT_NUMBER = 9999; // a bound on the search for a free name

// The folder of the settings, or else the program's own, as for every program; beside the game
// only where the program has no folder. Empty when there is nowhere to put a shot.
std::string target_directory()
{
    const std::string &chosen = config_get_ptr()->screenshot_directory;
    if (!chosen.empty())
        return chosen;
    if (!g_defaults.dir.screenshot.empty())
        return g_defaults.dir.screenshot;
    const std::string &content = global_get_ptr()->name.base;
    return content.empty() ? std::string() : fill_pathname_basedir(content);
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

// A shot never takes the place of a file, be it an earlier shot of the same second, another
// program's or the picture that the image viewer shows: a name in use gets the first free number.
// A shot can be taken again, so storing it is left to the system: a sync would hold up the game.
bool store_shot(const std::string &stem, std::span<const uint8_t> file)
{
    const auto name = [&](unsigned number) {
        return number == 0 ? stem + ".png" : stem + '-' + std::to_string(number) + ".png";
    };
    if (file_create_first_free(name, MAX_SHOT_NUMBER + 1, file, file_durability::cached))
        return true;
    if (errno == EEXIST)
        KESTA_ERR("Every name for the screenshot %s.png is taken.\n", stem.c_str());
    else
        KESTA_ERR("Cannot write the screenshot %s.png: %s.\n", stem.c_str(), std::strerror(errno));
    return false;
}

// A picture that has been read, as BGR24 rows from the top, and the name that it is to take.
struct pending_shot {
    std::vector<uint8_t> pixels;
    unsigned width = 0;
    unsigned height = 0;
    std::string stem;
};

bool encode_and_store(const pending_shot &shot)
{
    KESTA_LOG("Using VPNG for PNG screenshots.\n");
    std::vector<uint8_t> file;
    if (vpng_encode_image_bgr24(shot.pixels.data(), shot.width, shot.height,
                                shot.width * BGR24_BYTES, file) &&
        store_shot(shot.stem, file))
        return true;
    KESTA_ERR("Failed to take screenshot.\n");
    return false;
}

// The shots that are being encoded or written.
std::mutex pending_lock;
std::condition_variable all_stored;
unsigned pending_shots;

void count_pending(int change)
{
    const std::lock_guard guard(pending_lock);
    pending_shots += change;
    if (pending_shots == 0)
        all_stored.notify_all();
}

// Encoding a large picture takes longer than a frame, so the game goes on meanwhile. Where there
// is no worker the shot is stored before this returns.
bool store_in_background(std::shared_ptr<const pending_shot> shot)
{
    count_pending(1);
    const bool queued =
        kesta_main_async_job_add([shot] {
            if (!encode_and_store(*shot))
                runloop_msg_queue_push(msg_hash_to_str(MSG_FAILED_TO_TAKE_SCREENSHOT),
                                       NOTICE_PRIORITY, NOTICE_FRAMES, true);
            count_pending(-1);
        }) == 0;
    if (queued)
        return true;
    count_pending(-1);
    return encode_and_store(*shot);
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
    auto shot = std::make_shared<pending_shot>();
    if (!allocate_bgr24(shot->pixels, width, height) || !scaler_ctx_gen_filter(scaler))
        return false;
    scaler_ctx_scale(scaler, shot->pixels.data(), row_at(frame, height - 1, pitch));
    shot->stem = shot_stem(folder);
    shot->width = width;
    shot->height = height;
    return store_in_background(std::move(shot));
}

void screenshot_wait()
{
    std::unique_lock guard(pending_lock);
    all_stored.wait(guard, [] { return pending_shots == 0; });
}
