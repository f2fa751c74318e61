/*
 * Starts, feeds and ends the one recording that can run at a time. `recording_init` checks the
 * switch and the core, derives the recorder's parameters from the core's picture and then adapts
 * them to one of two sources: the frames passed in, or the screen read back from the video driver.
 * Afterwards `recording_dump_frame` and `recording_push_audio` pass data on to the chosen driver
 * until `recording_deinit` finishes it. `recorder_data` is the shared sign of a running recording,
 * and while it is null the calls that feed or end one do nothing.
 */
#include "record/record_driver.h"

#include "gfx/video_driver.h"
#include "gfx/video_filter.h"
#include "intl/msg_hash.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/driver_table.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/runloop_messages.h"
#include "runtime/special_lists.h"
#include "ruzidaze-common/file/file_path.h"

#include <bit>

namespace {

constexpr unsigned BGR24_BYTES = 3;
constexpr unsigned STEREO = 2;

const record_driver_t *const record_drivers[] = {&record_null};

bool recording_enabled = false;
// Never null, but meaningful only together with `recorder_data`.
const record_driver_t *recorder = &record_null;
void *recorder_data = nullptr;

// ---- Starting

bool core_can_be_recorded()
{
    if (kesta_ctl(KESTA_CTL_IS_DUMMY_CORE)) {
        KESTA_WARN("%s\n", msg_hash_to_str(MSG_DUMMY_CORE_SKIPS_RECORDING));
        return false;
    }
    // With a hardware-rendering core, recording is refused unless the setting for recording from
    // the GPU is on.
    if (video_driver_ctl(KESTA_DISPLAY_CTL_IS_HW_CONTEXT) && !config_get_ptr()->video.gpu_record) {
        KESTA_WARN("%s.\n", msg_hash_to_str(MSG_HARDWARE_RENDERED_MUST_USE_POSTSHADED_RECORDING));
        return false;
    }
    return true;
}

// The starting values, which one of the two `prepare_` functions below then adjusts. The output
// has the core's base size, while the frame limits come from its maximum size.
record_params core_params()
{
    const auto &[geometry, timing] = *video_viewport_get_system_av_info();
    const auto &record = global_get_ptr()->record;
    // Any core format other than XRGB8888 is announced to the recorder as RGB565.
    const bool wide = video_driver_get_pixel_format() == ZELTO_PIXEL_FORMAT_XRGB8888;
    return {
        .fps = timing.fps,
        .samplerate = timing.sample_rate,
        .out_width = geometry.base_width,
        .out_height = geometry.base_height,
        .fb_width = geometry.max_width,
        .fb_height = geometry.max_height,
        .pix_fmt = wide ? RECORD_PIX_ARGB8888 : RECORD_PIX_RGB565,
        .filename = record.use_output_dir ? fill_pathname_join(record.output_dir, record.path)
                                          : record.path,
        .config = record.config,
    };
}

video_viewport_t current_viewport()
{
    video_viewport_t viewport;
    video_driver_ctl(KESTA_DISPLAY_CTL_VIEWPORT_INFO, &viewport);
    return viewport;
}

// Sets up recording of the screen as shown. The picture takes the viewport's size and BGR24
// pixels, whatever the core's own format is.
bool prepare_gpu_recording(record_params &params)
{
    const video_viewport_t viewport = current_viewport();
    if (viewport.width == 0 || viewport.height == 0) {
        KESTA_ERR("Failed to get viewport information from video driver. Cannot start recording "
                  "...\n");
        return false;
    }

    auto &record = global_get_ptr()->record;
    // The size is also kept in the global state, where `push_screen` compares it with the viewport
    // on each frame.
    record.gpu_width = params.out_width = viewport.width;
    record.gpu_height = params.out_height = viewport.height;
    // The limits are rounded up to powers of two, while the picture keeps its exact size: 1920 x
    // 1080 gives limits of 2048 x 2048.
    params.fb_width = std::bit_ceil(viewport.width);
    params.fb_height = std::bit_ceil(viewport.height);
    params.pix_fmt = RECORD_PIX_BGR24;
    KESTA_LOG("%s %u x %u\n", msg_hash_to_str(MSG_DETECTED_VIEWPORT_OF), viewport.width,
              viewport.height);

    // Bytes for one tightly packed screen: 1920 x 1080 x 3 is 6,220,800.
    unsigned size = viewport.width * viewport.height * BGR24_BYTES;
    return video_driver_ctl(KESTA_DISPLAY_CTL_GPU_RECORD_INIT, &size);
}

// Sets up recording of the frames handed to `recording_dump_frame`. A size from the global record
// settings replaces only the output size, not the frame limits.
void prepare_frame_recording(record_params &params)
{
    if (const auto &record = global_get_ptr()->record; record.width || record.height) {
        params.out_width = record.width;
        params.out_height = record.height;
    }
    // With this setting on and a filter alive, the filter's pixel format and largest output
    // replace the core's, with the limits rounded up: 600 rows become 1024.
    if (config_get_ptr()->video.post_filter_record &&
        video_driver_ctl(KESTA_DISPLAY_CTL_FRAME_FILTER_ALIVE)) {
        const bool wide = video_driver_ctl(KESTA_DISPLAY_CTL_FRAME_FILTER_IS_32BIT);
        params.pix_fmt = wide ? RECORD_PIX_ARGB8888 : RECORD_PIX_RGB565;
        kesta_softfilter_get_max_output_size(video_driver_frame_filter_get_ptr(), &params.fb_width,
                                             &params.fb_height);
        params.fb_width = std::bit_ceil(params.fb_width);
        params.fb_height = std::bit_ceil(params.fb_height);
    }
}

float aspect_ratio_of(const record_params &params)
{
    const float shown = video_driver_get_aspect_ratio();
    if (config_get_ptr()->video.force_aspect && shown > 0)
        return shown;
    // The cast avoids an integer division, which would make 640 / 480 come out as 1.
    return float(params.out_width) / params.out_height;
}

// ---- Frames

void push_screen(const video_viewport_t &viewport)
{
    const auto &record = global_get_ptr()->record;
    // The recorder and the pixel buffer were both set up for the first size, so a resized window
    // ends the recording instead of sending a picture that no longer fits.
    if (viewport.width != record.gpu_width || viewport.height != record.gpu_height) {
        const char *message = msg_hash_to_str(MSG_RECORDING_TERMINATED_DUE_TO_RESIZE);
        KESTA_WARN("%s\n", message);
        runloop_msg_queue_push(message, NOTICE_PRIORITY, NOTICE_FRAMES, true);
        event_cmd_ctl(EVENT_CMD_RECORD_DEINIT);
        return;
    }

    uint8_t *pixels = nullptr;
    // A missing buffer or a failed read drops just this frame, and the recording goes on.
    if (!video_driver_ctl(KESTA_DISPLAY_CTL_GPU_RECORD_GET, &pixels) || !pixels ||
        !video_driver_ctl(KESTA_DISPLAY_CTL_READ_VIEWPORT, pixels))
        return;

    // The screen is read bottom row first.
    const int row_size = viewport.width * BGR24_BYTES;
    // The top row is the last one in memory, so the frame starts there and steps backwards. At 640
    // x 480 a row is 1920 bytes, the start lies 479 x 1920 = 919,680 bytes in, and the pitch is
    // -1920.
    const record_video_data frame = {pixels + (viewport.height - 1) * row_size, viewport.width,
                                     viewport.height, -row_size, false};
    recorder->push_video(recorder_data, &frame);
}

} // namespace

// Callers get the address and so can change the switch directly. Turning it off does not end a
// running recording, as it is read only when one starts.
bool *recording_is_enabled()
{
    return &recording_enabled;
}

bool recording_init()
{
    return recording_init(*record_drivers[0]);
}

bool recording_init(const record_driver_t &driver)
{
    if (!recording_enabled || !core_can_be_recorded())
        return false;

    record_params params = core_params();
    KESTA_LOG("%s: FPS: %.4f, Sample rate: %.4f\n", msg_hash_to_str(MSG_CUSTOM_TIMING_GIVEN),
              params.fps, params.samplerate);
    if (!video_driver_ctl(KESTA_DISPLAY_CTL_SUPPORTS_RECORDING))
        prepare_frame_recording(params);
    else if (!prepare_gpu_recording(params))
        return false;
    // Has to follow the preparation, because the fallback ratio is computed from the final output
    // size.
    params.aspect_ratio = aspect_ratio_of(params);

    KESTA_LOG("%s %s @ %ux%u. (FB size: %ux%u pix_fmt: %u)\n", msg_hash_to_str(MSG_RECORDING_TO),
              params.filename.c_str(), params.out_width, params.out_height, params.fb_width,
              params.fb_height, unsigned(params.pix_fmt));
    recorder = &driver;
    // A null result leaves `recorder_data` null, so the driver set above is not called for frames
    // or sound although `recorder` still points to it.
    recorder_data = driver.init(&params);
    if (recorder_data)
        return true;
    KESTA_ERR("%s\n", msg_hash_to_str(MSG_FAILED_TO_START_RECORDING));
    // The GPU side may have been set up already by `prepare_gpu_recording`, so it is shut down
    // again here.
    event_cmd_ctl(EVENT_CMD_GPU_RECORD_DEINIT);
    return false;
}

bool recording_deinit()
{
    if (!recorder_data)
        return false;
    // `finalize` still needs the recorder's data, so it must run before `free`.
    recorder->finalize(recorder_data);
    recorder->free(recorder_data);
    recorder = &record_null;
    recorder_data = nullptr;
    event_cmd_ctl(EVENT_CMD_GPU_RECORD_DEINIT);
    return true;
}

void recording_dump_frame(const void *data, unsigned width, unsigned height, size_t pitch)
{
    if (!recorder_data)
        return;
    // For a GPU recording the arguments are ignored and the current screen is read instead, even
    // when the core repeated its frame.
    if (video_driver_ctl(KESTA_DISPLAY_CTL_HAS_GPU_RECORD)) {
        const video_viewport_t viewport = current_viewport();
        if (viewport.width != 0 && viewport.height != 0)
            return push_screen(viewport);
        KESTA_WARN("%s \n", msg_hash_to_str(MSG_VIEWPORT_SIZE_CALCULATION_FAILED));
        event_cmd_ctl(EVENT_CMD_GPU_RECORD_DEINIT);
    }
    // A null `data` marks a repeated frame; the size and pitch are passed on all the same.
    const record_video_data frame = {data, width, height, int(pitch), data == nullptr};
    recorder->push_video(recorder_data, &frame);
}

void recording_push_audio(const int16_t *samples, size_t count)
{
    if (!recorder_data)
        return;
    // The recorder counts in stereo frames: 1024 samples make 512. The leftover sample of an odd
    // count is not recorded.
    const record_audio_data block = {samples, count / STEREO};
    recorder->push_audio(recorder_data, &block);
}

void *recording_driver_get_data_ptr()
{
    return recorder_data;
}

void recording_driver_set_data_ptr(void *data)
{
    // Also decides whether a recording counts as running, and leaves `recorder` as it is. The
    // previous data is neither finalized nor freed.
    recorder_data = data;
}

void recording_driver_clear_data_ptr()
{
    // Merely forgets the data. `recording_deinit` finds nothing to finish after this, so it has to
    // be called first if the recorder should be finalized and freed.
    recorder_data = nullptr;
}

const record_driver_t *record_driver_find_handle(int index)
{
    return driver_table_handle(record_drivers, index);
}

const char *record_driver_find_ident(int index)
{
    return driver_table_ident(record_drivers, index);
}

std::string config_get_record_driver_options()
{
    return char_list_new_special(STRING_LIST_RECORD_DRIVERS);
}
