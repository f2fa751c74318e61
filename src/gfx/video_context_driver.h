// Graphics contexts: what gives the GL driver a surface to draw on, swaps its buffers and reports
// quit and resize events. Used from the thread that runs the video driver; nothing is locked.
#pragma once

#include "gfx/video_driver_interface.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

enum gfx_ctx_api {
    GFX_CTX_NONE,
    GFX_CTX_OPENGL_API,
    GFX_CTX_OPENGL_ES_API,
    GFX_CTX_DIRECT3D8_API,
    GFX_CTX_DIRECT3D9_API,
    GFX_CTX_OPENVG_API,
    GFX_CTX_VULKAN_API,
};

enum display_metric_types {
    DISPLAY_METRIC_NONE,
    DISPLAY_METRIC_MM_WIDTH,
    DISPLAY_METRIC_MM_HEIGHT,
    DISPLAY_METRIC_DPI,
};

// A window check: the last known size goes in; the events and the present size come out.
struct gfx_ctx_size_t {
    bool quit = false;
    bool resize = false;
    unsigned width = 0;
    unsigned height = 0;
};

struct gfx_ctx_mode_t {
    unsigned width = 0;
    unsigned height = 0;
    bool fullscreen = false;
};

// A frame for a buffer that the GPU reads directly. `handle` comes out: the buffer's EGL image.
struct gfx_ctx_image_t {
    const void *frame = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    size_t pitch = 0;
    unsigned index = 0;
    bool rgb32 = false;
    void *handle = nullptr;
};

struct gfx_ctx_input_t {
    const input_driver_t **input = nullptr;
    void **input_data = nullptr;
};

struct gfx_ctx_metrics_t {
    display_metric_types type = DISPLAY_METRIC_NONE;
    float *value = nullptr;
};

struct gfx_ctx_proc_address_t {
    const char *sym = nullptr;
    zelto_proc_address_t addr = nullptr;
};

struct gfx_ctx_ident_t {
    const char *ident = nullptr;
};

// `data` is what `init` returned. All but `init`, `bind_api` and `ident` may be null.
struct gfx_ctx_driver_t {
    void *(*init)() = nullptr;
    // Releases everything, also after a failed `set_video_mode`.
    void (*destroy)(void *data) = nullptr;
    // Accepts or refuses an API, before `init`.
    bool (*bind_api)(gfx_ctx_api api, unsigned major, unsigned minor) = nullptr;
    void (*swap_interval)(void *data, unsigned interval) = nullptr;
    // Creates or resizes the surface and leaves the GL context current.
    bool (*set_video_mode)(void *data, unsigned width, unsigned height, bool fullscreen) = nullptr;
    void (*get_video_size)(void *data, unsigned *width, unsigned *height) = nullptr;
    void (*get_video_output_size)(void *data, unsigned *width, unsigned *height) = nullptr;
    void (*get_video_output_prev)(void *data) = nullptr;
    void (*get_video_output_next)(void *data) = nullptr;
    bool (*get_metrics)(void *data, display_metric_types type, float *value) = nullptr;
    void (*update_window_title)(void *data, uint64_t frame_count) = nullptr;
    void (*check_window)(void *data, gfx_ctx_size_t *window) = nullptr;
    bool (*set_resize)(void *data, unsigned width, unsigned height) = nullptr;
    bool (*has_focus)(void *data) = nullptr;
    bool (*suppress_screensaver)(void *data, bool enable) = nullptr;
    bool (*has_windowed)(void *data) = nullptr;
    void (*swap_buffers)(void *data) = nullptr;
    void (*input_driver)(void *data, const input_driver_t **input, void **input_data) = nullptr;
    zelto_proc_address_t (*get_proc_address)(const char *symbol) = nullptr;
    bool (*image_buffer_init)(void *data, const video_info_t *video) = nullptr;
    // True when the image is new and has to be attached to the texture.
    bool (*image_buffer_write)(void *data, gfx_ctx_image_t *image) = nullptr;
    void (*show_mouse)(void *data, bool state) = nullptr;
    const char *ident = nullptr;
    // Makes current the context of a core that draws with the GPU (true) or the frontend's.
    void (*bind_hw_render)(void *data, bool enable) = nullptr;
    void *(*get_context_data)(void *data) = nullptr;
};

extern const gfx_ctx_driver_t gfx_ctx_fbdev;
extern const gfx_ctx_driver_t gfx_ctx_sdl_gl;
extern const gfx_ctx_driver_t gfx_ctx_null;

// Beside each request: its argument. A request gives false when the context lacks the operation.
enum gfx_ctx_ctl_state {
    GFX_CTL_NONE,
    GFX_CTL_CHECK_WINDOW, // gfx_ctx_size_t *
    GFX_CTL_FOCUS,
    GFX_CTL_DESTROY, // forgets the table and releases nothing
    GFX_CTL_FREE,
    GFX_CTL_SWAP_BUFFERS,
    GFX_CTL_HAS_WINDOWED,
    GFX_CTL_UPDATE_WINDOW_TITLE, // uint64_t *: the number of the frame being presented
    GFX_CTL_SHOW_MOUSE,          // bool *
    GFX_CTL_SET,                 // gfx_ctx_driver_t *
    GFX_CTL_BIND_HW_RENDER,      // bool *
    GFX_CTL_GET_VIDEO_OUTPUT_PREV,
    GFX_CTL_GET_VIDEO_OUTPUT_NEXT,
    GFX_CTL_IMAGE_BUFFER_INIT,  // video_info_t *
    GFX_CTL_IMAGE_BUFFER_WRITE, // gfx_ctx_image_t *
    GFX_CTL_FIND_NEXT_DRIVER,   // steps the context setting
    GFX_CTL_FIND_PREV_DRIVER,
    GFX_CTL_GET_VIDEO_OUTPUT_SIZE,  // gfx_ctx_size_t *, out
    GFX_CTL_SWAP_INTERVAL,          // unsigned *
    GFX_CTL_PROC_ADDRESS_GET,       // gfx_ctx_proc_address_t *
    GFX_CTL_TRANSLATE_ASPECT,       // does nothing: every display has square pixels
    GFX_CTL_GET_METRICS,            // gfx_ctx_metrics_t *
    GFX_CTL_INPUT_DRIVER,           // gfx_ctx_input_t *
    GFX_CTL_SUPPRESS_SCREENSAVER,   // bool *
    GFX_CTL_IDENT_GET,              // gfx_ctx_ident_t *, out; null without a context
    GFX_CTL_SET_VIDEO_MODE,         // gfx_ctx_mode_t *
    GFX_CTL_SET_RESIZE,             // gfx_ctx_mode_t *
    GFX_CTL_GET_VIDEO_SIZE,         // gfx_ctx_mode_t *, out
    GFX_CTL_SET_VIDEO_CONTEXT_DATA, // the data itself
    GFX_CTL_GET_CONTEXT_DATA,       // void **, out
};

bool gfx_ctx_ctl(gfx_ctx_ctl_state request, void *data = nullptr);

struct gfx_ctx_request_t {
    gfx_ctx_api api = GFX_CTX_OPENGL_ES_API;
    unsigned major = 0;
    unsigned minor = 0;
    bool hw_render_ctx = false; // a second context, for the core
    gfx_ctx_mode_t mode;        // 0 by 0 in fullscreen is the screen's size
};

// Starts the context named `ident` and sets its mode; when no context has that name, the first one
// that gets that far. The result is the current context, or null when there is none.
const gfx_ctx_driver_t *gfx_ctx_init_first(std::string_view ident,
                                           const gfx_ctx_request_t &request);
