// The EGL objects behind a GLES2 context.
#pragma once

#include <EGL/egl.h>

struct egl_ctx_data_t {
    EGLContext ctx = EGL_NO_CONTEXT;
    EGLContext hw_ctx = EGL_NO_CONTEXT; // for a core that draws with the GPU; shares with `ctx`
    EGLSurface surf = EGL_NO_SURFACE;
    EGLDisplay dpy = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    bool use_hw_ctx = false;
};

// The three steps of starting, in this order. The last leaves `ctx` current.
bool egl_init_context(egl_ctx_data_t &egl, EGLNativeDisplayType display,
                      const EGLint *config_attribs);
bool egl_create_context(egl_ctx_data_t &egl, const EGLint *context_attribs);
bool egl_create_surface(egl_ctx_data_t &egl, EGLNativeWindowType window);

// Releases whatever those steps have made.
void egl_destroy(egl_ctx_data_t &egl);

// Makes `hw_ctx` or `ctx` current. Before the contexts exist, it says whether `hw_ctx` is wanted.
void egl_bind_hw_render(egl_ctx_data_t &egl, bool enable);

void egl_set_swap_interval(const egl_ctx_data_t &egl, unsigned interval);
void egl_swap_buffers(const egl_ctx_data_t &egl);

// 0 by 0 without a surface.
void egl_get_video_size(const egl_ctx_data_t &egl, unsigned &width, unsigned &height);

// Logs the last error and gives its code.
EGLint egl_report_error();
