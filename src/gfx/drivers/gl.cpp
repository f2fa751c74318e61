// The "gl" video driver: GLES2 on a context from the context front, with shader passes, text, the
// menu and overlays. This file starts and stops it and switches presets; gl_parts.h lists the rest.
#include "gfx/drivers/gl_parts.h"

#include "gfx/font_driver.h"
#include "gfx/video_context_driver.h"
#include "gfx/video_driver.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "ruzidaze-common/glsym/glsym.h"

#include <algorithm>
#include <memory>

namespace {

constexpr unsigned RING_TEXTURES = 4;

// Interval 0 makes swaps return without waiting for the display; the user's interval only counts
// with vsync on.
void set_swap_interval(bool vsync)
{
    unsigned interval = vsync ? config_get_ptr()->video.swap_interval : 0;
    gfx_ctx_ctl(GFX_CTL_SWAP_INTERVAL, &interval);
}

// Settles how the core draws before any context exists, because the request has to say whether a
// second context for the core is needed.
bool start_context(gl_t &gl)
{
    const video_settings &settings = config_get_ptr()->video;
    const zelto_hw_render_callback &core = gl_hw_render_request();
    gl.hw_render_use = core.context_type != ZELTO_HW_CONTEXT_NONE;
    gl.shared_context_use = gl.hw_render_use && settings.shared_context;
    // A core that draws from the bottom left already matches the GL's direction; other frames have
    // their top row first and need the flipped quad.
    gl.vertex_ptr = core.bottom_left_origin ? &vertexes : &vertexes_flipped;

    const video_info_t &video = gl.video_info;
    const gfx_ctx_request_t request = {
        .api = GFX_CTX_OPENGL_ES_API,
        .major = core.version_major,
        .minor = core.version_minor,
        .hw_render_ctx = gl.shared_context_use,
        .mode = {video.width, video.height, video.fullscreen},
    };
    return gfx_ctx_init_first(settings.context_driver, request);
}

// Needs a current context. It must run before anything uses gl.caps or uploads a 32-bit texture,
// since it also sets the channel order flag that gl_load_texture_data asks for.
void learn_about_context(gl_t &gl)
{
    glGetError(); // starting a context may leave one behind
    vglgen_resolve_symbols(gl_get_proc_address);
    gl.caps = gl_detect_capabilities();
    video_driver_ctl(gl.caps.bgra ? KESTA_DISPLAY_CTL_UNSET_RGBA : KESTA_DISPLAY_CTL_SET_RGBA);

    gfx_ctx_mode_t mode;
    gfx_ctx_ctl(GFX_CTL_GET_VIDEO_SIZE, &mode);
    // A context that reports no size leaves the video front's own size standing.
    if (mode.width && mode.height)
        video_driver_set_size(&mode.width, &mode.height);
    const gl_size window = gl_window_size();
    KESTA_LOG("GL: Using resolution %ux%u\n", window.width, window.height);
}

// A null path loads the stock shader. The result tells only whether the backend accepted the
// preset, as the GL error is read and dropped; left pending, it would make the gl_check_error at
// the end of start_drawing fail.
bool load_shader(const char *path)
{
    video_shader_ctx_init request = {&gl_glsl_backend, path};
    const bool loaded = video_shader_driver_ctl(SHADER_CTL_INIT, &request);
    glGetError(); // a flaw of the preset, such as an oversized texture, must not fail the driver
    return loaded;
}

// Whatever is wrong with the configured shader, the game is still shown.
bool start_shaders()
{
    video_shader_ctx_ident backend;
    video_shader_driver_ctl(SHADER_CTL_INIT_FIRST);
    video_shader_driver_ctl(SHADER_CTL_GET_IDENT, &backend);
    KESTA_LOG("[GL]: Default shader backend found: %s.\n", backend.ident);

    const video_settings &settings = config_get_ptr()->video;
    const bool configured = settings.shader_enable && !settings.shader_path.empty();
    const char *path = configured ? settings.shader_path.c_str() : nullptr;
    if (video_shader_parse_type(path, KESTA_SHADER_GLSL) == KESTA_SHADER_GLSL) {
        KESTA_LOG("[GL]: Using GLSL shader backend.\n");
        if (load_shader(path))
            return true;
        KESTA_ERR("[GL]: Failed to initialize shader, falling back to stock.\n");
    } else {
        KESTA_ERR("[GL]: Didn't find valid shader backend. Continuing without shaders.\n");
    }
    // Reached after a failed preset and after one of another shader type alike. Only when the
    // stock shader fails too does the driver fail to start.
    if (load_shader(nullptr))
        return true;
    KESTA_ERR("[GL]: Shader initialization failed.\n");
    return false;
}

// Gives the ring at least `fewest` textures, and as many as the shaders need; it never shrinks.
bool fit_ring_to_shaders(gl_t &gl, unsigned fewest, gl_size size)
{
    video_shader_ctx_texture earlier_frames;
    video_shader_driver_ctl(SHADER_CTL_GET_PREV_TEXTURES, &earlier_frames);
    // The current frame needs a texture besides the earlier ones: with 7 earlier frames wanted and
    // `fewest` at 4, the count is max(4, 7 + 1) = 8.
    const unsigned count = std::max(fewest, earlier_frames.id + 1);
    if (count <= gl.ring.slots.size())
        return true;
    KESTA_LOG("[GL]: Using %u textures.\n", count);
    return gl_init_ring(gl, count, size);
}

// A font failure is only logged, so the driver then runs without text.
void start_font(gl_t &gl)
{
    const video_settings &settings = config_get_ptr()->video;
    if (settings.font_enable &&
        !font_driver_init_first(nullptr, nullptr, &gl, settings.font_path.c_str(),
                                settings.font_size, false, FONT_DRIVER_RENDER_OPENGL_API))
        KESTA_ERR("[GL]: Failed to initialize font renderer.\n");
}

// The order matters: capabilities bound the texture size, the loaded shaders decide the number of
// ring textures, and the off-screen passes are sized by those textures. The scope hands the core
// its context back on each return.
bool start_drawing(gl_t &gl)
{
    const gl_frontend_scope scope(gl);
    set_swap_interval(gl.video_info.vsync);
    learn_about_context(gl);
    gl_reset_draw_state();
    if (!start_shaders())
        return false;

    // The product is taken in 64 bits so that a large input scale cannot wrap before the GL's
    // limit caps it. The result fits an unsigned because that limit does.
    const auto side = static_cast<unsigned>(std::min<uint64_t>(
        uint64_t{gl.video_info.input_scale} * KESTA_SCALE_BASE, gl.caps.max_texture_size));
    gl_update_ring_sampling(gl, gl.video_info.smooth);
    // A core that draws with the GPU renders straight into the ring's texture, so one is enough
    // unless the shaders want earlier frames.
    if (!fit_ring_to_shaders(gl, gl.hw_render_use ? 1 : RING_TEXTURES, {side, side}))
        return false;
    video_shader_ctx_info preset;
    video_shader_driver_ctl(SHADER_CTL_INFO, &preset);
    KESTA_LOG("[GL]: Loaded %u program(s).\n", preset.num);

    gl_init_fbo(gl);
    gl_set_picture_viewport(gl);
    start_font(gl);
    return gl_check_error();
}

// Takes ownership of the gl_t and deletes it on return. The GL objects go first and the context
// last, as they can only be deleted while it is current. It also serves a start that failed
// halfway: glDeleteTextures ignores a menu texture that is still 0.
void gl_free(void *data)
{
    const std::unique_ptr<gl_t> gl(&gl_from(data));
    // No gl_frontend_scope here: its end would ask for the core's context after GFX_CTL_FREE has
    // run.
    gl_bind_core_context(*gl, false);
    font_driver_free(nullptr);
    video_shader_driver_ctl(SHADER_CTL_DEINIT);
    glDeleteTextures(1, &gl->menu_texture);
    gl_free_overlay(*gl);
    gl_deinit_fbo(*gl);
    gl_deinit_ring(*gl);
    gfx_ctx_ctl(GFX_CTL_FREE);
}

void *gl_init(const video_info_t *video, const input_driver_t **input, void **input_data)
{
    auto gl = std::make_unique<gl_t>();
    gl->video_info = *video;
    gl->keep_aspect = video->force_aspect;
    if (!start_context(*gl))
        return nullptr;
    // From here on there is a context to release, so a failure goes through gl_free, which takes
    // over the pointer. Before this point, dropping the unique_ptr is enough.
    if (!start_drawing(*gl)) {
        gl_free(gl.release());
        return nullptr;
    }
    // The context gets the addresses of the caller's two input slots, so that it can fill in an
    // input driver that suits its window.
    gfx_ctx_input_t input_slots = {input, input_data};
    gfx_ctx_ctl(GFX_CTL_INPUT_DRIVER, &input_slots);
    return gl.release();
}

// Replaces the running preset. False means that the requested one is not in use: a wrong type
// leaves the old shaders untouched, while a failed load leaves the stock shader running.
bool gl_set_shader(void *data, kesta_shader_type type, const char *path)
{
    if (type != KESTA_SHADER_GLSL) {
        if (type != KESTA_SHADER_NONE)
            KESTA_ERR("[GL]: Cannot find shader core for path: %s.\n", path ? path : "");
        return false;
    }

    gl_t &gl = gl_from(data);
    const gl_frontend_scope scope(gl);
    // The old programs and their off-screen passes go before the new preset loads; everything
    // derived from a preset, from the sampling to the viewport, is then set up again.
    video_shader_driver_ctl(SHADER_CTL_DEINIT);
    gl_deinit_fbo(gl);
    const bool loaded = load_shader(path);
    if (!loaded) {
        load_shader(nullptr);
        KESTA_WARN("[GL]: Failed to set multipass shader. Falling back to stock.\n");
    }
    gl_update_ring_sampling(gl, config_get_ptr()->video.smooth);
    // A minimum of 1 lets the preset alone decide. Four textures stay four when it needs two, and
    // are replaced when it needs eight, at the same texture size.
    fit_ring_to_shaders(gl, 1, gl.ring.tex_size);
    gl_init_fbo(gl);
    gl_set_picture_viewport(gl);
    return loaded;
}

void gl_set_nonblock_state(void *data, bool nonblock)
{
    KESTA_LOG("[GL]: VSync => %s\n", nonblock ? "off" : "on");
    const gl_frontend_scope scope(gl_from(data));
    set_swap_interval(!nonblock);
}

// Polled for window events; false tells the caller to stop.
bool gl_alive(void *data)
{
    gl_t &gl = gl_from(data);
    gfx_ctx_size_t window;
    // The present size goes in first because the context may change it only along with a resize.
    video_driver_get_size(&window.width, &window.height);
    if (!gfx_ctx_ctl(GFX_CTL_CHECK_WINDOW, &window))
        return false;
    // Both flags accumulate. A quit request is never taken back, and a resize stays pending until
    // update_viewport in gl_frame.cpp consumes it, even if several polls pass before the next
    // frame.
    gl.quitting |= window.quit;
    gl.should_resize |= window.resize;
    // A size with a 0 in it is not passed on, so the last usable one remains.
    if (window.width && window.height)
        video_driver_set_size(&window.width, &window.height);
    return !gl.quitting;
}

bool gl_suppress_screensaver(void *, bool enable)
{
    return gfx_ctx_ctl(GFX_CTL_SUPPRESS_SCREENSAVER, &enable);
}

void gl_set_viewport_in(void *data, unsigned width, unsigned height, bool force_full,
                        bool allow_rotate)
{
    // glViewport acts on the current context, which between frames may be the core's.
    const gl_frontend_scope scope(gl_from(data));
    gl_set_viewport(gl_from(data), {width, height}, force_full, allow_rotate);
}

void gl_set_rotation(void *data, unsigned rotation)
{
    gl_from(data).rotation = rotation;
    // Only matrices change here, without a GL call, so no context switch is needed. The next draw
    // picks up the new mvp.
    gl_set_projection(gl_from(data), true);
}

void gl_viewport_info(void *data, video_viewport_t *vp)
{
    *vp = gl_from(data).vp;
    video_driver_get_size(&vp->full_width, &vp->full_height);
    // gl.vp counts y from the bottom: in a window 1080 high, y 60 and height 900 become 1080 - 60
    // - 900 = 120 from the top.
    vp->y = static_cast<int>(vp->full_height - vp->y - vp->height); // from the top
}

} // namespace

const video_driver_t video_gl = {
    .init = gl_init,
    .frame = gl_frame,
    .set_nonblock_state = gl_set_nonblock_state,
    .alive = gl_alive,
    .focus = [](void *) { return gfx_ctx_ctl(GFX_CTL_FOCUS); },
    .suppress_screensaver = gl_suppress_screensaver,
    .has_windowed = [](void *) { return gfx_ctx_ctl(GFX_CTL_HAS_WINDOWED); },
    .set_shader = gl_set_shader,
    .free = gl_free,
    .ident = "gl",
    .set_viewport = gl_set_viewport_in,
    .set_rotation = gl_set_rotation,
    .viewport_info = gl_viewport_info,
    .read_viewport = gl_read_viewport,
    .overlay_interface = [](void *, auto **iface) { *iface = &gl_overlay_interface; },
    .poke_interface = [](void *, auto **iface) { *iface = &gl_poke_interface; },
    .wrap_type_to_enum = gl_wrap_type_to_enum,
};
