/*
 * Creates, uses and destroys an EGL display connection, its contexts and a window surface, all
 * kept in the caller's egl_ctx_data_t. The order is egl_init_context(), egl_create_context(),
 * egl_create_surface(), since each step uses the handles of the one before. A step that fails
 * returns false and leaves what exists in the struct, and egl_destroy() then releases it.
 */
#include "gfx/common/egl_common.h"

#include "runtime/log.h"

#include <GLES2/gl2.h>

namespace {

// Codes not listed come out as "Unknown"; egl_report_error() logs the number beside the name.
const char *error_name(EGLint error)
{
    switch (error) {
    case EGL_SUCCESS:
        return "EGL_SUCCESS";
    case EGL_BAD_CONTEXT:
        return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY:
        return "EGL_BAD_DISPLAY";
    case EGL_BAD_SURFACE:
        return "EGL_BAD_SURFACE";
    default:
        return "Unknown";
    }
}

} // namespace

bool egl_init_context(egl_ctx_data_t &egl, EGLNativeDisplayType display,
                      const EGLint *config_attribs)
{
    egl.dpy = eglGetDisplay(display);
    if (egl.dpy == EGL_NO_DISPLAY) {
        KESTA_ERR("[EGL]: Couldn't get EGL display.\n");
        return false;
    }
    EGLint major, minor, configs;
    if (!eglInitialize(egl.dpy, &major, &minor))
        return false;
    KESTA_LOG("[EGL]: EGL version: %d.%d\n", major, minor);
    // eglChooseConfig() also succeeds when nothing matches, so the count is checked too. At most
    // one configuration is asked for.
    return eglChooseConfig(egl.dpy, config_attribs, &egl.config, 1, &configs) && configs == 1;
}

bool egl_create_context(egl_ctx_data_t &egl, const EGLint *context_attribs)
{
    egl.ctx = eglCreateContext(egl.dpy, egl.config, EGL_NO_CONTEXT, context_attribs);
    // `use_hw_ctx` must be set before this point to get the second context. That one names the
    // first as its share context, so both see the same textures and buffers.
    if (!egl.ctx || !egl.use_hw_ctx)
        return egl.ctx != EGL_NO_CONTEXT;
    egl.hw_ctx = eglCreateContext(egl.dpy, egl.config, egl.ctx, context_attribs);
    KESTA_LOG("[EGL]: Created shared context: %p.\n", egl.hw_ctx);
    return egl.hw_ctx != EGL_NO_CONTEXT;
}

bool egl_create_surface(egl_ctx_data_t &egl, EGLNativeWindowType window)
{
    egl.surf = eglCreateWindowSurface(egl.dpy, egl.config, window, nullptr);
    // The main context is bound here even when a second one exists; egl_bind_hw_render() switches
    // between them.
    if (!egl.surf || !eglMakeCurrent(egl.dpy, egl.surf, egl.surf, egl.ctx))
        return false;
    KESTA_LOG("[EGL]: Current context: %p.\n", eglGetCurrentContext());
    return true;
}

// Works on a partly built struct, as each handle is tested. The contexts are unbound first,
// because EGL keeps a current context alive until it is released. The final reset makes a second
// call do nothing.
void egl_destroy(egl_ctx_data_t &egl)
{
    if (egl.dpy) {
        if (egl.ctx) {
            glFlush();
            glFinish();
        }
        eglMakeCurrent(egl.dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        for (const EGLContext context : {egl.ctx, egl.hw_ctx}) {
            if (context)
                eglDestroyContext(egl.dpy, context);
        }
        if (egl.surf)
            eglDestroySurface(egl.dpy, egl.surf);
        eglTerminate(egl.dpy);
    }
    egl = {};
}

// Without a surface it only stores the wish, which egl_create_context() then reads. With one it
// switches contexts at once.
void egl_bind_hw_render(egl_ctx_data_t &egl, bool enable)
{
    egl.use_hw_ctx = enable;
    if (egl.surf)
        eglMakeCurrent(egl.dpy, egl.surf, egl.surf, enable ? egl.hw_ctx : egl.ctx);
}

void egl_set_swap_interval(const egl_ctx_data_t &egl, unsigned interval)
{
    // The interval applies to the surface bound to the current context, so without a context there
    // is nothing to set.
    if (!egl.dpy || !eglGetCurrentContext())
        return;
    KESTA_LOG("[EGL]: eglSwapInterval(%u)\n", interval);
    if (!eglSwapInterval(egl.dpy, interval)) {
        KESTA_ERR("[EGL]: eglSwapInterval() failed.\n");
        egl_report_error();
    }
}

void egl_swap_buffers(const egl_ctx_data_t &egl)
{
    if (egl.surf)
        eglSwapBuffers(egl.dpy, egl.surf);
}

void egl_get_video_size(const egl_ctx_data_t &egl, unsigned &width, unsigned &height)
{
    // Zeros are the answer when there is no surface.
    EGLint surface_width = 0, surface_height = 0;
    if (egl.surf) {
        eglQuerySurface(egl.dpy, egl.surf, EGL_WIDTH, &surface_width);
        eglQuerySurface(egl.dpy, egl.surf, EGL_HEIGHT, &surface_height);
    }
    width = surface_width;
    height = surface_height;
}

EGLint egl_report_error()
{
    // eglGetError() also resets the error to EGL_SUCCESS, so a caller that needs the code must use
    // the value returned here.
    const EGLint error = eglGetError();
    KESTA_ERR("[EGL]: #0x%x, %s\n", error, error_name(error));
    return error;
}
