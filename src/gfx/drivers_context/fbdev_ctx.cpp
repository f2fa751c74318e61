// The handheld's context: GLES2 through EGL, straight on the framebuffer.
#include "gfx/video_context_driver.h"

#include "gfx/common/egl_common.h"
#include "gfx/video_monitor.h"
#include "runtime/log.h"
#include "ruzidaze-common/utils/quit_signal.h"

namespace {

// What the context claims until the first window check has asked the surface.
constexpr unsigned NOMINAL_WIDTH = 1280;
constexpr unsigned NOMINAL_HEIGHT = 1024;

// clang-format off
constexpr EGLint config_attribs[] = {
    EGL_BLUE_SIZE, 5,
    EGL_GREEN_SIZE, 6,
    EGL_RED_SIZE, 5,
    EGL_ALPHA_SIZE, 0,
    EGL_SAMPLES, 0,
    EGL_NONE,
};
// clang-format on
constexpr EGLint context_attribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
constexpr EGLNativeWindowType FRAMEBUFFER_WINDOW{};

struct fbdev_ctx_data_t {
    egl_ctx_data_t egl;
    unsigned width = 0;
    unsigned height = 0;
};

fbdev_ctx_data_t &context(void *data)
{
    return *static_cast<fbdev_ctx_data_t *>(data);
}

void report_error()
{
    const EGLint error = egl_report_error();
    KESTA_ERR("[fbdev]: EGL error: %d.\n", error);
}

void fbdev_destroy(void *data)
{
    egl_destroy(context(data).egl);
    delete &context(data);
}

void *fbdev_init()
{
    auto *fbdev = new fbdev_ctx_data_t;
    if (egl_init_context(fbdev->egl, EGL_DEFAULT_DISPLAY, config_attribs))
        return fbdev;
    report_error();
    fbdev_destroy(fbdev);
    return nullptr;
}

bool fbdev_set_video_mode(void *data, unsigned width, unsigned height, bool fullscreen)
{
    fbdev_ctx_data_t &fbdev = context(data);
    fbdev.width = fullscreen && width ? width : NOMINAL_WIDTH;
    fbdev.height = fullscreen && height ? height : NOMINAL_HEIGHT;
    if (fbdev.egl.surf) // a new context would lose every texture, and the mode is fixed anyway
        return true;
    if (egl_create_context(fbdev.egl, context_attribs) &&
        egl_create_surface(fbdev.egl, FRAMEBUFFER_WINDOW)) {
        quit_signal_install(); // there is no window to close
        return true;
    }
    report_error();
    return false;
}

void fbdev_get_video_size(void *data, unsigned *width, unsigned *height)
{
    *width = context(data).width;
    *height = context(data).height;
}

void fbdev_check_window(void *data, gfx_ctx_size_t *window)
{
    const gfx_ctx_size_t known = *window;
    egl_get_video_size(context(data).egl, window->width, window->height);
    window->resize = window->width != known.width || window->height != known.height;
    window->quit = quit_signal_received();
}

} // namespace

const gfx_ctx_driver_t gfx_ctx_fbdev = {
    .init = fbdev_init,
    .destroy = fbdev_destroy,
    .bind_api = [](gfx_ctx_api api, unsigned, unsigned) { return api == GFX_CTX_OPENGL_ES_API; },
    .swap_interval = [](void *data, unsigned n) { egl_set_swap_interval(context(data).egl, n); },
    .set_video_mode = fbdev_set_video_mode,
    .get_video_size = fbdev_get_video_size,
    .update_window_title = [](void *, uint64_t frame) { video_monitor_show_fps(frame); },
    .check_window = fbdev_check_window,
    .has_focus = [](void *) { return true; },
    .has_windowed = [](void *) { return false; },
    .swap_buffers = [](void *data) { egl_swap_buffers(context(data).egl); },
    .get_proc_address = eglGetProcAddress,
    .ident = "fbdev",
    .bind_hw_render = [](void *data, bool on) { egl_bind_hw_render(context(data).egl, on); },
};
