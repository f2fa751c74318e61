/*
 * Places the picture in the window, keeps the matching viewport and matrices in gl_t, and passes
 * draws to the shader driver. gl_set_viewport is the centre: it picks a rectangle, hands it to the
 * GL and refreshes the matrices. A draw needs its program chosen beforehand, since gl_draw only
 * supplies coordinates and a matrix. gl_frontend_scope counts its nesting in gl_t, so only the
 * outermost scope switches contexts.
 */
#include "gfx/common/gl_common.h"

#include "gfx/video_context_driver.h"
#include "gfx/video_driver.h"
#include "runtime/config/settings.h"

#include <numbers>

namespace {

// Integer scaling is tried first and deals with keep_aspect itself. Without keep_aspect the
// picture fills the area; with it, a custom viewport takes precedence over the letterbox.
video_viewport_t place_picture(const gl_t &gl, gl_size area)
{
    video_viewport_t vp = {.width = area.width, .height = area.height};
    const float ratio = video_driver_get_aspect_ratio();
    if (config_get_ptr()->video.scale_integer) {
        video_viewport_get_scaled_integer(&vp, area.width, area.height, ratio, gl.keep_aspect);
        return vp;
    }
    if (!gl.keep_aspect)
        return vp;

    const video_viewport_t *custom = video_viewport_custom_in_use();
    if (!custom)
        return video_viewport_letterbox(area.width, area.height, ratio);
    vp = *custom;
    // The custom y counts from the top, the GL's from the bottom: in a window 1080 high, y 100 and
    // height 480 give 1080 - 100 - 480 = 500.
    vp.y = static_cast<int>(gl_window_size().height - custom->y - custom->height);
    return vp;
}

} // namespace

gl_frontend_scope::gl_frontend_scope(gl_t &gl) : gl_(gl)
{
    if (gl_.frontend_context_depth++ == 0)
        gl_bind_core_context(gl_, false);
}

gl_frontend_scope::~gl_frontend_scope()
{
    if (--gl_.frontend_context_depth == 0)
        gl_bind_core_context(gl_, true);
}

void gl_bind_core_context(const gl_t &gl, bool core)
{
    if (gl.shared_context_use)
        gfx_ctx_ctl(GFX_CTL_BIND_HW_RENDER, &core);
}

gl_size gl_window_size()
{
    gl_size size;
    video_driver_get_size(&size.width, &size.height);
    return size;
}

void gl_set_viewport(gl_t &gl, gl_size area, bool force_full, bool allow_rotate)
{
    if (force_full) {
        gl.vp = {.width = area.width, .height = area.height};
    } else {
        gl.vp = place_picture(gl, area);
        // A full viewport leaves vp_out alone, so it still holds the picture's size from the last
        // placement.
        gl.vp_out = {gl.vp.width, gl.vp.height};
    }
    glViewport(gl.vp.x, gl.vp.y, gl.vp.width, gl.vp.height);
    gl_set_projection(gl, allow_rotate);
}

void gl_set_projection(gl_t &gl, bool allow_rotate)
{
    constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2;
    gl.mvp = gl.mvp_no_rot = matrix_4x4_ortho(0, 1, 0, 1, -1, 1);
    // The unit square is projected to -1..1 before it is turned, so it turns about the centre and
    // not about a corner. Rotation 1 gives pi/2, 90 degrees.
    if (allow_rotate && gl.rotation)
        gl.mvp =
            matrix_4x4_multiply(matrix_4x4_rotate_z(gl.rotation * QUARTER_TURN), gl.mvp_no_rot);
}

void gl_set_picture_viewport(gl_t &gl)
{
    gl_set_viewport(gl, gl_window_size(), false, true);
}

void gl_use_program(unsigned slot)
{
    video_shader_ctx_info info = {.idx = slot};
    video_shader_driver_ctl(SHADER_CTL_USE, &info);
}

gl_sampling gl_program_sampling(unsigned slot, bool smooth)
{
    video_shader_ctx_filter filter = {slot, &smooth};
    video_shader_ctx_wrap wrap = {slot};
    // The request points at the local `smooth`, so the shader driver can overwrite it before the
    // return statement reads it.
    video_shader_driver_ctl(SHADER_CTL_FILTER_TYPE, &filter);
    video_shader_driver_ctl(SHADER_CTL_WRAP_TYPE, &wrap);
    return {smooth, video_shader_driver_ctl(SHADER_CTL_MIPMAP_INPUT, &slot), wrap.type};
}

void gl_draw(GLenum primitive, const gfx_coords &coords, const math_matrix_4x4 &mvp)
{
    video_shader_ctx_coords vertices = {&coords};
    video_shader_ctx_mvp matrix = {&mvp};
    video_shader_driver_ctl(SHADER_CTL_SET_COORDS, &vertices);
    video_shader_driver_ctl(SHADER_CTL_SET_MVP, &matrix);
    glDrawArrays(primitive, 0, coords.vertices);
}

void gl_draw_quad(const gl_quad &vertex, const gl_quad &tex_coord, const gl_quad_colors &colors,
                  const math_matrix_4x4 &mvp)
{
    gl_draw(GL_TRIANGLE_STRIP,
            {vertex.data(), colors.data(), tex_coord.data(), tex_coords.data(), GL_QUAD_VERTICES},
            mvp);
}

void gl_set_alpha_blending()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
}

gfx_tex_info gl_describe_texture(GLuint texture, gl_size used, gl_size whole)
{
    gfx_tex_info info = {
        .tex = texture,
        .input_size = {float(used.width), float(used.height)},
        .tex_size = {float(whole.width), float(whole.height)},
    };
    // A 320x240 frame in a 512x512 texture gives coordinates up to 0.625 and 0.46875. Neither side
    // of `whole` may be 0, as both are divisors.
    info.coord = gl_make_quad(0, 0, info.input_size[0] / info.tex_size[0],
                              info.input_size[1] / info.tex_size[1]);
    return info;
}
