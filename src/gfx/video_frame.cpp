// A core frame's road to the driver: conversion, cache, recorder and software filter.
#include "gfx/video_front.h"

#include "gfx/video_filter.h"
#include "gfx/video_state_tracker.h"
#include "record/record_driver.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/log.h"
#include "runtime/performance.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/gfx/scaler/pixconv.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

using frame_t = zelto_ctx_frame_info_t;

constexpr size_t MESSAGE_SIZE = 256;

// Stands in for the last frame until the core has delivered one.
constexpr std::array<uint32_t, 16> dummy_pixels{};
// Rows lie 8 bytes apart, which is four 16-bit pixels. Read as 32-bit pixels the rows overlap, but
// the last one still ends at byte 3 * 8 + 16 = 40 of the array's 64, so either pixel size stays
// inside it.
constexpr frame_t dummy_frame = {dummy_pixels.data(), 4, 4, 8};

struct frame_filter {
    kesta_softfilter_ptr filter;
    std::string path;
    zelto_pixel_format in_format = ZELTO_PIXEL_FORMAT_RGB565;
    unsigned max_width = 0; // of the input that the plug-in was created for
    unsigned max_height = 0;
    unsigned out_side = 0; // the longer side of its largest output at start
    bool out_rgb32 = false;
    std::vector<uint8_t> buffer;

    unsigned out_bpp() const { return video_pixel_size(out_rgb32); }
};

// Holds the address of the pixels, not a copy. It may point into `converted`, so code that frees
// or moves that buffer has to reset or replace this entry.
frame_t frame_cache = dummy_frame;
frame_filter softfilter;
std::vector<uint16_t> converted; // empty unless the core sends 0RGB1555

bool has_pixels(const frame_t &frame)
{
    return frame.data && frame.data != ZELTO_HW_FRAME_BUFFER_VALID;
}

// A frame that finds no room is dropped: it becomes a repeat of the last one.
void convert_frame(frame_t &frame)
{
    // An empty buffer doubles as the off switch: init_video_pixel_converter() gives it a size only
    // when there is something to convert.
    if (converted.empty() || video_front.pix_fmt != ZELTO_PIXEL_FORMAT_0RGB1555)
        return;
    if (!has_pixels(frame) || frame.data == converted.data()) // a redraw is converted already
        return;
    // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass for a frame that
    // fits.
    if (!try_grow(converted, uint64_t{frame.width} * frame.height)) {
        frame.data = nullptr;
        return;
    }

    static zelto_perf_counter counter;
    const perf_scope timed(counter, "video_frame_conv");
    const size_t out_pitch = frame.width * sizeof(uint16_t);
    conv_0rgb1555_rgb565(converted.data(), frame.data, frame.width, frame.height, out_pitch,
                         frame.pitch);
    frame.data = converted.data();
    frame.pitch = out_pitch;
}

// A plug-in sizes its own buffers when it is created, so a larger frame needs a new instance.
bool fit_filter_to(const frame_t &frame)
{
    if (frame.width <= softfilter.max_width && frame.height <= softfilter.max_height)
        return true;
    // Each side takes the larger value, so the limits never shrink: a filter made for 512x240 that
    // meets a 320x480 frame is made anew for 512x480, and both sizes then fit.
    const unsigned width = std::max(frame.width, softfilter.max_width);
    const unsigned height = std::max(frame.height, softfilter.max_height);
    auto larger = kesta_softfilter_new(softfilter.path, KESTA_SOFTFILTER_THREADS_AUTO,
                                       softfilter.in_format, width, height);
    // The driver was started for the output format found at start, and out_rgb32 is not updated
    // here, so an instance that answers with another format is refused. The old one then stays in
    // use for frames that fit it.
    if (!larger || kesta_softfilter_get_output_format(larger.get()) !=
                       kesta_softfilter_get_output_format(softfilter.filter.get()))
        return false;
    softfilter.filter = std::move(larger);
    softfilter.max_width = width;
    softfilter.max_height = height;
    return true;
}

// Gives a repeat of the last frame when this one cannot be filtered.
frame_t filter_frame(const frame_t &frame)
{
    // The pixels stay null until the buffer is known to be large enough, so the early returns can
    // hand this out as it is.
    frame_t out = {nullptr, frame.width, frame.height, 0};
    if (!fit_filter_to(frame))
        return out;
    kesta_softfilter_get_output_size(softfilter.filter.get(), &out.width, &out.height, frame.width,
                                     frame.height);
    if (!try_grow(softfilter.buffer, uint64_t{out.width} * out.height * softfilter.out_bpp()))
        return out;

    static zelto_perf_counter counter;
    const perf_scope timed(counter, "softfilter_process");
    // Taken after try_grow(), since growing may move the buffer. Output rows are packed without
    // gaps.
    out.data = softfilter.buffer.data();
    out.pitch = out.width * softfilter.out_bpp();
    kesta_softfilter_process(softfilter.filter.get(), softfilter.buffer.data(), out.pitch,
                             frame.data, frame.width, frame.height, frame.pitch);
    return out;
}

void record_frame(const frame_t &frame)
{
    recording_dump_frame(frame.data, frame.width, frame.height, frame.pitch);
}

// Filters the frame and hands it to the recorder, before or after the filter as the user wishes.
frame_t filter_and_record(const frame_t &frame)
{
    // Null frames and frames that live on the GPU bypass the filter and go to the recorder as they
    // came, whatever the setting says.
    const bool filtered = softfilter.filter && has_pixels(frame);
    const bool record_filtered = filtered && config_get_ptr()->video.post_filter_record;
    if (!record_filtered || !video_front.record_gpu_buffer.empty())
        record_frame(frame);
    if (!filtered)
        return frame;

    const frame_t out = filter_frame(frame);
    if (record_filtered)
        record_frame(out);
    return out;
}

bool draw_frame(const frame_t &frame, const char *message)
{
    // While frames are swallowed the null driver takes them and current_video stays set. The
    // driver's data must exist in either case.
    const video_driver_t *driver = video_front.stub_frame ? &video_null : video_front.current_video;
    if (!driver || !video_front.data)
        return false;

    std::array<char, MESSAGE_SIZE> text;
    string_copy(text, string_or_empty(message));
    // Only a driver started for a core that draws with the GPU knows that the marker is no address.
    const void *pixels = has_pixels(frame) || video_front.has_hw_context() ? frame.data : nullptr;
    return driver->frame(video_front.data, pixels, frame.width, frame.height,
                         video_front.frame_count, frame.pitch, text.data());
}

} // namespace

void video_driver_frame(const void *data, unsigned width, unsigned height, size_t pitch)
{
    // Pulled before the test for an active driver, so that messages leave the queue even while
    // nothing is drawn.
    const char *message = nullptr;
    runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_PULL, &message);
    if (!video_front.active)
        return;

    frame_t frame = {data, width, height, pitch};
    convert_frame(frame);
    // The cache gets the frame after conversion and before the filter. A redraw comes back through
    // here: convert_frame() knows the converted buffer by its address, and the filter runs afresh.
    // If the filtered picture were cached, a redraw would filter it a second time.
    video_driver_cached_frame_set(frame.data, frame.width, frame.height, frame.pitch);
    frame = filter_and_record(frame);
    state_tracker_sample_input();
    // One failed draw stops the drawing: later calls return early until the flag is set again.
    if (!draw_frame(frame, message))
        video_front.active = false;
    video_front.frame_count++;
}

bool video_driver_cached_frame()
{
    if (!video_front.current_video)
        return false;
    // An idle run loop counts as success although nothing is drawn. False means only that there is
    // no driver.
    if (runloop_ctl(RUNLOOP_CTL_IS_IDLE))
        return true;

    // Works on a copy, so that clearing the pointer below leaves the cache as it was.
    frame_t frame = frame_cache;
    if (!has_pixels(frame))
        frame.data = nullptr;

    void *recording = recording_driver_get_data_ptr(); // a redraw is no frame of the game
    recording_driver_clear_data_ptr();
    core_ctl(CORE_CTL_ZELTO_CTX_FRAME_CB, &frame);
    recording_driver_set_data_ptr(recording);
    return true;
}

void video_driver_cached_frame_set(const void *data, unsigned width, unsigned height, size_t pitch)
{
    // Null means a repeat, so the picture already cached remains the one to redraw.
    if (data)
        frame_cache = {data, width, height, pitch};
}

void video_driver_cached_frame_get(const void **data, unsigned *width, unsigned *height,
                                   size_t *pitch)
{
    // The black stand-in is for redraws only: it is no picture of the game.
    const frame_t &frame = frame_cache.data == dummy_frame.data ? frame_t{} : frame_cache;
    if (data)
        *data = frame.data;
    if (width)
        *width = frame.width;
    if (height)
        *height = frame.height;
    if (pitch)
        *pitch = frame.pitch;
}

void video_frame_cache_set_pixels(const void *pixels)
{
    // Size and pitch stay as they were, so the new pixels must be laid out like the old ones.
    frame_cache.data = pixels;
}

void video_frame_cache_reset()
{
    frame_cache = dummy_frame;
}

kesta_softfilter_t *video_driver_frame_filter_get_ptr()
{
    return softfilter.filter.get();
}

void init_video_filter()
{
    // Cleared first and filled last: each early return below drops `made` and leaves no filter at
    // all, not a half-built one.
    softfilter = {};
    frame_filter made;
    made.path = config_get_ptr()->video.softfilter_plugin;
    if (made.path.empty())
        return;
    if (video_front.has_hw_context()) {
        KESTA_WARN("Cannot use CPU filters when hardware rendering is used.\n");
        return;
    }

    if (video_front.pix_fmt != ZELTO_PIXEL_FORMAT_0RGB1555) // which is converted first
        made.in_format = video_front.pix_fmt;
    made.max_width = video_front.av_info.geometry.max_width;
    made.max_height = video_front.av_info.geometry.max_height;
    made.filter = kesta_softfilter_new(made.path, KESTA_SOFTFILTER_THREADS_AUTO, made.in_format,
                                       made.max_width, made.max_height);
    if (!made.filter) {
        KESTA_ERR("Failed to load filter.\n");
        return;
    }

    unsigned width = made.max_width;
    unsigned height = made.max_height;
    kesta_softfilter_get_max_output_size(made.filter.get(), &width, &height);
    made.out_side = std::max(width, height);
    made.out_rgb32 =
        kesta_softfilter_get_output_format(made.filter.get()) == ZELTO_PIXEL_FORMAT_XRGB8888;
    // out_bpp() depends on out_rgb32, so the output format has to be known by now. filter_frame()
    // grows the buffer if a later frame needs more.
    if (!try_grow(made.buffer, uint64_t{width} * height * made.out_bpp())) {
        KESTA_ERR("Softfilter initialization failed.\n");
        return;
    }
    softfilter = std::move(made);
}

bool init_video_pixel_converter(unsigned input_scale)
{
    // A fresh vector gives the old memory back, which clear() would keep.
    converted = std::vector<uint16_t>();
    if (video_front.pix_fmt != ZELTO_PIXEL_FORMAT_0RGB1555 || video_front.has_hw_context())
        return true;
    KESTA_WARN("0RGB1555 pixel format is deprecated, and will be slower. For 15/16-bit, RGB565 "
               "format is preferred.\n");
    // Room for a square of the given scale, counted in pixels. convert_frame() grows it for a
    // frame that needs more.
    const uint64_t side = uint64_t{input_scale} * KESTA_SCALE_BASE;
    return try_grow(converted, side * side);
}

void deinit_video_frame_path()
{
    // The cached address may point into `converted`, so it is replaced before that memory goes.
    video_frame_cache_reset();
    softfilter = {};
    converted = std::vector<uint16_t>();
}

unsigned video_frame_input_scale()
{
    const zelto_game_geometry &geometry = video_front.av_info.geometry;
    const unsigned side =
        softfilter.filter ? softfilter.out_side : std::max(geometry.max_width, geometry.max_height);
    // The longer side is rounded up to a power of two and then divided: were the base 256, a side
    // of 640 would become 1024 and give 4. A side too small for one unit gives 1. In 64 bits
    // bit_ceil() has a result for any unsigned side.
    return std::max<uint64_t>(std::bit_ceil(uint64_t{side}) / KESTA_SCALE_BASE, 1);
}

bool video_frame_is_rgb32()
{
    return softfilter.filter ? softfilter.out_rgb32
                             : video_front.pix_fmt == ZELTO_PIXEL_FORMAT_XRGB8888;
}
