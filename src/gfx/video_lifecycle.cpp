// Choosing, starting and stopping the video driver, and the input driver that goes with it.
#include "gfx/video_front.h"

#include "frontend/frontend_driver.h"
#include "gfx/video_thread_wrapper.h"
#include "input/input_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/driver_table.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/runloop.h"
#include "runtime/special_lists.h"
#include "runtime/system_info.h"

#include <cmath>

namespace {

// The index taken by video_driver_find_handle() and video_driver_find_ident() refers to this
// order.
const video_driver_t *const video_drivers[] = {&video_gl, &video_sdl2, &video_null};

// A range test, so it relies on the enum keeping the OpenGL kinds together between these two
// values.
bool hw_render_context_is_gl(zelto_hw_context_type type)
{
    return type >= ZELTO_HW_CONTEXT_OPENGL && type <= ZELTO_HW_CONTEXT_OPENGLES_VERSION;
}

// The core's needs come first, then the frontend's choice, and the user's setting last. A core
// that renders with OpenGL can therefore override the configured driver.
const video_driver_t *choose_driver()
{
    if (hw_render_context_is_gl(video_front.hw_render.context_type)) {
        KESTA_LOG("Using HW render, OpenGL driver forced.\n");
        return &video_gl;
    }
    if (frontend_driver_has_get_video_driver_func()) {
        if (const video_driver_t *driver = frontend_driver_get_video_driver())
            return driver;
        KESTA_WARN("Frontend supports get_video_driver() but did not specify one.\n");
    }
    return driver_table_choose(video_drivers, "video", config_get_ptr()->video.driver);
}

void choose_window_size(video_info_t &info)
{
    const video_settings &video = config_get_ptr()->video;
    if (video.fullscreen) {
        info.width = video.fullscreen_x;
        info.height = video.fullscreen_y;
    } else {
        const zelto_game_geometry &geometry = video_front.av_info.geometry;
        // With a forced aspect the width follows from the height: 240 lines at 4:3 give 320, and a
        // scale of 3 then makes the window 960 by 720. The unscaled width is rounded first, so the
        // scale works on whole pixels.
        const float base_width =
            video.force_aspect ? std::round(geometry.base_height * video_driver_get_aspect_ratio())
                               : geometry.base_width;
        info.width = video_pixels(std::round(base_width * video.scale));
        info.height = video_pixels(std::round(geometry.base_height * video.scale));
    }

    if (info.width && info.height)
        KESTA_LOG("Video @ %ux%u\n", info.width, info.height);
    else
        KESTA_LOG("Video @ fullscreen\n");
}

// Asks video_front for the input scale and pixel format, which depend on the software filter, so
// init_video_filter() has to run before this. Vsync is left off while the run loop is forced not
// to block.
video_info_t describe_video()
{
    const video_settings &video = config_get_ptr()->video;
    video_info_t info = {
        .fullscreen = video.fullscreen,
        .vsync = video.vsync && !runloop_ctl(RUNLOOP_CTL_IS_NONBLOCK_FORCED),
        .force_aspect = video.force_aspect,
        .smooth = video.smooth,
        .input_scale = video_frame_input_scale(),
        .rgb32 = video_frame_is_rgb32(),
    };
    choose_window_size(info);
    return info;
}

// `input` and `input_data` receive the input driver that the video driver brings, if it does.
bool create_driver(const video_info_t &info, const input_driver_t **input, void **input_data)
{
    video_front_t &front = video_front;
    // Cleared before anything can fail, so a failed start leaves no handle or poke table of an
    // earlier driver behind.
    front.data = nullptr;
    front.poke = nullptr;
    front.threaded = false;
    video_find_driver();

    if (config_get_ptr()->video.threaded && !front.has_hw_context()) {
        KESTA_LOG("Starting threaded video driver ...\n");
        // current_video goes in twice: by value as the driver to wrap, and by address so that the
        // wrapper can take its place. Cores with a hardware context do not come this way and get
        // their driver directly.
        if (!kesta_threaded_video_init(&front.current_video, &front.data, input, input_data,
                                       front.current_video, &info)) {
            KESTA_ERR("Cannot open threaded video driver ... Exiting ...\n");
            return false;
        }
        front.threaded = true;
        return true;
    }

    front.data = front.current_video->init(&info, input, input_data);
    if (!front.data)
        KESTA_ERR("Cannot open video driver ... Exiting ...\n");
    return front.data != nullptr;
}

void configure_driver(const video_info_t &info)
{
    const video_driver_t &driver = *video_front.current_video;
    const settings_t &settings = *config_get_ptr();
    // The poke table is optional. Without it `poke` keeps the null from create_driver(), so users
    // of it have to test.
    if (driver.poke_interface)
        driver.poke_interface(video_front.data, &video_front.poke);

    // A custom viewport that is not set up starts out as the one in use.
    video_viewport_t &custom = *video_viewport_get_custom();
    if (driver.viewport_info && (!custom.width || !custom.height)) {
        // The requested size is only a starting value, which viewport_info() may then overwrite
        // with the real one.
        custom.width = info.width;
        custom.height = info.height;
        driver.viewport_info(video_front.data, &custom);
    }

    // The user's and the core's rotation add up and wrap within 0 to 3: 3 + 2 = 5 becomes 1.
    video_driver_set_rotation((settings.video.rotation + runloop_system_info().rotation) % 4);
    // Called without a test, unlike the two optional entries above, so a driver's table has to
    // fill it.
    driver.suppress_screensaver(video_front.data, settings.ui.suspend_screensaver_enable);
}

bool init_video_input(const input_driver_t *brought, void *brought_data)
{
    *input_driver_get_data_ptr() = brought_data;
    // A driver that came with the video driver is already running on the data stored above, so it
    // is not initialized again.
    if (brought) {
        *input_get_double_ptr() = brought;
        return true;
    }

    video_front.frame_count = 0;
    KESTA_LOG("Graphics driver did not initialize an input driver. Attempting to pick a suitable "
              "driver.\n");
    // An input driver that is already chosen is kept. The search runs only when there is none.
    if (!input_get_ptr())
        input_driver_ctl(KESTA_INPUT_CTL_FIND_DRIVER);
    if (input_get_ptr() && input_driver_ctl(KESTA_INPUT_CTL_INIT))
        return true;
    KESTA_ERR("Cannot initialize input driver. Exiting ...\n");
    return false;
}

bool fail(const char *step)
{
    zelto_fail(1, step);
    return false;
}

void free_driver()
{
    video_front_t &front = video_front;
    const video_driver_t *driver = front.current_video;
    const video_driver_t *wrapped = nullptr;
    // Asked before the free below, because the wrapper that knows the real driver goes away with
    // its data. Without a wrapper the pointer is expected to stay null and current_video is left
    // alone.
    kesta_threaded_video_get_ptr(&wrapped);

    if (!front.data_own && front.data && driver && driver->free)
        driver->free(front.data);
    if (wrapped) // the wrapper's table went with its data
        front.current_video = wrapped;
    front.data = nullptr;
    front.poke = nullptr;
    front.threaded = false;
}

} // namespace

const video_driver_t *video_driver_find_handle(int index)
{
    return driver_table_handle(video_drivers, index);
}

const char *video_driver_find_ident(int index)
{
    return driver_table_ident(video_drivers, index);
}

std::string config_get_video_driver_options()
{
    return char_list_new_special(STRING_LIST_VIDEO_DRIVERS);
}

void video_find_driver()
{
    if (!video_driver_is_threaded()) // the running wrapper's data fits no other table
        video_front.current_video = choose_driver();
}

bool init_video()
{
    // Comes first because describe_video() takes scale and pixel format from the filter's output.
    // Loaded later, the driver would be set up for the core's own frames instead.
    init_video_filter();
    event_cmd_ctl(EVENT_CMD_SHADER_DIR_INIT);
    video_viewport_init_presets();
    const video_info_t info = describe_video();

    // No display or window handle of an earlier driver may remain when the new one starts.
    video_driver_display_type_set(KESTA_DISPLAY_NONE);
    video_driver_display_set(0);
    video_driver_window_set(0);

    // The cache may still point into the old conversion buffer, which the next call frees.
    video_frame_cache_reset();
    if (!init_video_pixel_converter(info.input_scale)) {
        deinit_video_frame_path();
        KESTA_ERR("Failed to initialize pixel converter.\n");
        return fail("init_video()");
    }

    // Both stay null unless the video driver brings its own input driver, which is how
    // init_video_input() tells the two cases apart.
    const input_driver_t *input = nullptr;
    void *input_data = nullptr;
    if (!create_driver(info, &input, &input_data))
        return fail("init_video()");
    configure_driver(info);
    if (!init_video_input(input, input_data))
        return fail("init_video_input()");

    // An overlay left from before is dropped and loaded again now that the new video driver is
    // running.
    event_cmd_ctl(EVENT_CMD_OVERLAY_DEINIT);
    event_cmd_ctl(EVENT_CMD_OVERLAY_INIT);
    return true;
}

void uninit_video_input()
{
    // The overlay and the core's hardware context are let go while the driver still exists. The
    // context is spared when the core wants it kept across the restart.
    event_cmd_ctl(EVENT_CMD_OVERLAY_DEINIT);
    if (!video_front.cache_context)
        video_driver_ctl(KESTA_DISPLAY_CTL_DEINIT_HW_CONTEXT);
    // Input data that is the same pointer as the video data goes with the video driver, and
    // freeing it here would free it twice. The comparison needs video_front.data, so it has to
    // come before free_driver().
    if (!input_driver_ctl(KESTA_INPUT_CTL_OWNS_DRIVER) &&
        !input_driver_ctl(KESTA_INPUT_CTL_IS_DATA_PTR_SAME, video_front.data))
        input_driver_ctl(KESTA_INPUT_CTL_DEINIT);

    // Read now because free_driver() clears the threaded state.
    const bool was_threaded = video_driver_is_threaded();
    free_driver();
    // The driver was handed addresses inside these buffers, so they are freed after it.
    deinit_video_frame_path();
    event_cmd_ctl(EVENT_CMD_SHADER_DIR_DEINIT);
    if (was_threaded)
        KESTA_LOG("Monitor FPS estimation is disabled for threaded video.\n");
    else
        video_monitor_compute_fps_statistics();
}
