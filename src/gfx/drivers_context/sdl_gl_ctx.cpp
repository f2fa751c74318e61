// A GL context in an SDL window, for desktops.
#include "gfx/video_context_driver.h"

#include "gfx/common/sdl_window.h"
#include "gfx/video_driver.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"

namespace {

constexpr unsigned OLDEST_ES_MAJOR = 2; // the first with shaders

struct gfx_ctx_sdl_data_t {
    unsigned width = 0;
    unsigned height = 0;
    SDL_Window *window = nullptr;
    SDL_GLContext gl = nullptr;
};

// Starting SDL's video resets the GL attributes, so the request waits here until then.
gfx_ctx_request_t bound;

gfx_ctx_sdl_data_t &context(void *data)
{
    return *static_cast<gfx_ctx_sdl_data_t *>(data);
}

bool sdl_ctx_bind_api(gfx_ctx_api api, unsigned major, unsigned minor)
{
    const bool too_old = api == GFX_CTX_OPENGL_ES_API && major < OLDEST_ES_MAJOR;
    bound.api = api;
    bound.major = too_old ? OLDEST_ES_MAJOR : major;
    bound.minor = too_old ? 0 : minor;
    return api == GFX_CTX_OPENGL_API || api == GFX_CTX_OPENGL_ES_API;
}

void *sdl_ctx_init()
{
    if (!sdl_start_video()) {
        KESTA_WARN("[SDL_GL]: Failed to initialize SDL gfx context driver: %s\n", SDL_GetError());
        return nullptr;
    }
    KESTA_LOG("[SDL_GL] SDL %i.%i.%i gfx context driver initialized.\n", SDL_MAJOR_VERSION,
              SDL_MINOR_VERSION, SDL_PATCHLEVEL);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, bound.api == GFX_CTX_OPENGL_ES_API
                                                         ? SDL_GL_CONTEXT_PROFILE_ES
                                                         : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, bound.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, bound.minor);
    return new gfx_ctx_sdl_data_t;
}

void sdl_ctx_destroy(void *data)
{
    const gfx_ctx_sdl_data_t &sdl = context(data);
    if (sdl.gl)
        SDL_GL_DeleteContext(sdl.gl);
    if (sdl.window)
        SDL_DestroyWindow(sdl.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    delete &sdl;
}

bool sdl_ctx_set_video_mode(void *data, unsigned width, unsigned height, bool fullscreen)
{
    gfx_ctx_sdl_data_t &sdl = context(data);
    const Uint32 flag = fullscreen ? sdl_fullscreen_flag() : 0;
    if (sdl.window) {
        SDL_SetWindowSize(sdl.window, width, height);
        if (fullscreen)
            SDL_SetWindowFullscreen(sdl.window, flag);
    } else {
        const int place = SDL_WINDOWPOS_UNDEFINED_DISPLAY(config_get_ptr()->video.monitor_index);
        sdl.window = SDL_CreateWindow("", place, place, width, height, SDL_WINDOW_OPENGL | flag);
    }

    if (sdl.gl)
        video_driver_ctl(KESTA_DISPLAY_CTL_SET_VIDEO_CACHE_CONTEXT_ACK);
    else if (sdl.window)
        sdl.gl = SDL_GL_CreateContext(sdl.window);
    if (!sdl.gl) {
        KESTA_WARN("[SDL_GL]: Failed to set video mode: %s\n", SDL_GetError());
        return false;
    }
    sdl.width = width;
    sdl.height = height;
    return true;
}

// Before there is a window, the size of the display.
void sdl_ctx_get_video_size(void *data, unsigned *width, unsigned *height)
{
    const gfx_ctx_sdl_data_t &sdl = context(data);
    *width = sdl.width;
    *height = sdl.height;
    if (sdl.window)
        return;

    const int display = config_get_ptr()->video.monitor_index;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display, &mode) < 0)
        KESTA_WARN("[SDL_GL]: Failed to get display #%i mode: %s\n", display, SDL_GetError());
    *width = mode.w;
    *height = mode.h;
}

void sdl_ctx_update_window_title(void *data, uint64_t frame_count)
{
    if (const char *title = video_monitor_show_fps(frame_count))
        SDL_SetWindowTitle(context(data).window, title);
}

zelto_proc_address_t sdl_ctx_get_proc_address(const char *symbol)
{
    return reinterpret_cast<zelto_proc_address_t>(SDL_GL_GetProcAddress(symbol));
}

} // namespace

const gfx_ctx_driver_t gfx_ctx_sdl_gl = {
    .init = sdl_ctx_init,
    .destroy = sdl_ctx_destroy,
    .bind_api = sdl_ctx_bind_api,
    .swap_interval = [](void *, unsigned interval) { SDL_GL_SetSwapInterval(interval); },
    .set_video_mode = sdl_ctx_set_video_mode,
    .get_video_size = sdl_ctx_get_video_size,
    .update_window_title = sdl_ctx_update_window_title,
    .check_window = [](void *, gfx_ctx_size_t *window) { sdl_check_window(*window); },
    .has_focus = [](void *data) { return sdl_window_has_focus(context(data).window); },
    .has_windowed = [](void *) { return true; },
    .swap_buffers = [](void *data) { SDL_GL_SwapWindow(context(data).window); },
    .get_proc_address = sdl_ctx_get_proc_address,
    .show_mouse = [](void *, bool state) { SDL_ShowCursor(state); },
    .ident = "sdl_gl",
};
