// One frame of the "gl" driver, from the core's pixels to the buffer swap, and reading it back.
#include "gfx/drivers/gl_parts.h"

#include "gfx/font_driver.h"
#include "gfx/video_context_driver.h"
#include "gfx/video_driver.h"
#include "input/input_driver.h"
#include "menu/menu_driver.h"
#include "runtime/config/settings.h"
#include "runtime/performance.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/utils/allocation.h"

#include <utility>

namespace {

constexpr unsigned RGBA_SIZE = 4;

void update_viewport(gl_t &gl)
{
    const bool resized = std::exchange(gl.should_resize, false);
    if (resized) {
        const gl_size window = gl_window_size();
        gfx_ctx_mode_t mode = {window.width, window.height};
        gfx_ctx_ctl(GFX_CTL_SET_RESIZE, &mode);
    }
    if (resized || gl.hw_render_use) // the core has set a viewport of its own
        gl_set_picture_viewport(gl);
}

void draw_over_picture(gl_t &gl, const char *msg)
{
    if (gl.menu_texture_enable)
        menu_driver_ctl(KESTA_MENU_CTL_FRAME);
    if (gl.menu_texture_enable) // the menu may just have switched it off
        gl_draw_menu_texture(gl);
    font_driver_render_msg(nullptr, msg, nullptr);
    if (gl.overlay_enable)
        gl_draw_overlay(gl);
}

void draw_frame(gl_t &gl, const void *pixels, gl_size size, uint64_t frame_count, size_t pitch,
                const char *msg)
{
    static zelto_perf_counter counter;
    const perf_scope timed(counter, "frame_run");
    if (gl.hw_render_use)
        gl_reset_draw_state();
    update_viewport(gl);
    if (pixels)
        gl_ring_take_frame(gl, pixels, size, pitch);
    gl_draw_passes(gl, static_cast<unsigned>(frame_count));
    draw_over_picture(gl, msg);
    gfx_ctx_ctl(GFX_CTL_UPDATE_WINDOW_TITLE, &frame_count);
}

// The frame may have moved the viewport since the buffer was sized.
void read_pixels(const video_viewport_t &vp, gl_readback &readback)
{
    readback.done = readback.size == gl_size{vp.width, vp.height};
    if (!readback.done)
        return;
    glPixelStorei(GL_PACK_ALIGNMENT, RGBA_SIZE);
    glReadPixels(vp.x, vp.y, vp.width, vp.height, GL_RGBA, GL_UNSIGNED_BYTE, readback.rgba.data());
}

// A black frame after each real one sharpens motion on a display of twice the core's rate. At any
// other pace it would only flicker.
bool wants_black_frame()
{
    return config_get_ptr()->video.black_frame_insertion &&
           !input_driver_ctl(KESTA_INPUT_CTL_IS_NONBLOCK_STATE) &&
           !runloop_ctl(RUNLOOP_CTL_IS_SLOWMOTION) && !runloop_ctl(RUNLOOP_CTL_IS_PAUSED);
}

} // namespace

bool gl_frame(void *data, const void *frame, unsigned width, unsigned height, uint64_t frame_count,
              size_t pitch, const char *msg)
{
    gl_t &gl = gl_from(data);
    const gl_frontend_scope scope(gl);
    draw_frame(gl, frame, {width, height}, frame_count, pitch, msg);
    if (gl.hw_render_use) { // the core starts from a clean state
        gl_use_program(VIDEO_SHADER_STOCK);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (gl.readback)
        read_pixels(gl.vp, *gl.readback);

    if (wants_black_frame()) {
        gfx_ctx_ctl(GFX_CTL_SWAP_BUFFERS);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    gfx_ctx_ctl(GFX_CTL_SWAP_BUFFERS);
    return true;
}

// GLES2 cannot read what is on screen, so the last frame is drawn again and read before its swap.
bool gl_read_viewport(void *data, uint8_t *buffer)
{
    gl_t &gl = gl_from(data);
    static zelto_perf_counter counter;
    const perf_scope timed(counter, "read_viewport");
    gl_readback readback = {.size = {gl.vp.width, gl.vp.height}};
    if (!try_resize(readback.rgba, uint64_t{gl.vp.width} * gl.vp.height * RGBA_SIZE))
        return false;

    gl.readback = &readback;
    video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
    gl.readback = nullptr;
    if (!readback.done)
        return false;

    for (size_t at = 0; at < readback.rgba.size(); at += RGBA_SIZE) {
        *buffer++ = readback.rgba[at + 2];
        *buffer++ = readback.rgba[at + 1];
        *buffer++ = readback.rgba[at];
    }
    return true;
}
