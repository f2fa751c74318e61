// The optional operations of the "gl" driver.
#include "gfx/drivers/gl_parts.h"

#include "gfx/font_driver.h"
#include "gfx/video_context_driver.h"
#include "runtime/config/settings.h"

namespace {

// The images may have any size, and GLES2 makes mipmaps only for powers of two; so there are none.
uintptr_t gl_load_texture(void *data, const texture_image *image, texture_filter_type filter)
{
    const gl_frontend_scope scope(gl_from(data));
    // The mipmap filters fall back to their plain counterparts: MIPMAP_NEAREST samples as nearest,
    // and whatever is not a nearest filter is smoothed.
    const bool nearest =
        filter == TEXTURE_FILTER_NEAREST || filter == TEXTURE_FILTER_MIPMAP_NEAREST;
    // The result is the GL texture name itself, which gl_unload_texture takes back as its id. A
    // null image gives 0.
    return image ? gl_texture_from_image(*image, {.smooth = !nearest}) : 0;
}

// An id of 0, as gl_load_texture gives for a null image, is ignored by GL.
void gl_unload_texture(void *data, uintptr_t id)
{
    const gl_frontend_scope scope(gl_from(data));
    const auto texture = static_cast<GLuint>(id);
    glDeleteTextures(1, &texture);
}

void gl_set_video_mode(void *, unsigned width, unsigned height, bool fullscreen)
{
    gfx_ctx_mode_t mode = {width, height, fullscreen};
    gfx_ctx_ctl(GFX_CTL_SET_VIDEO_MODE, &mode);
}

// When the context driver cannot tell, width and height are left untouched, so the caller should
// set them beforehand.
void gl_get_video_output_size(void *, unsigned *width, unsigned *height)
{
    if (gfx_ctx_size_t size; gfx_ctx_ctl(GFX_CTL_GET_VIDEO_OUTPUT_SIZE, &size)) {
        *width = size.width;
        *height = size.height;
    }
}

// Only raises flags and makes no GL call, so it needs no gl_frontend_scope. Choosing a ratio also
// switches keep_aspect on.
void gl_set_aspect_ratio(void *data, unsigned index)
{
    video_viewport_select_preset(index);
    gl_from(data).keep_aspect = true;
    gl_from(data).should_resize = true;
}

void gl_set_texture_frame(void *data, const void *frame, bool rgb32, unsigned width,
                          unsigned height, float alpha)
{
    gl_t &gl = gl_from(data);
    const gl_frontend_scope scope(gl);
    // The texture is made with the first menu frame and reused for later ones. Until then its name
    // is 0, which draw_images skips.
    if (!gl.menu_texture)
        glGenTextures(1, &gl.menu_texture);
    // The filter setting is read anew for each frame, so a change in the menu takes effect with
    // the next one sent.
    gl_load_texture_data(gl.menu_texture, {.smooth = config_get_ptr()->menu.linear_filter}, width,
                         height, frame, rgb32);
    // Kept for gl_draw_menu_texture, which applies it when it draws.
    gl.menu_texture_alpha = alpha;
}

// Disabling keeps the texture and its last frame, so enabling again needs no new upload. The
// full_screen flag picks the viewport in gl_draw_menu_texture.
void gl_set_texture_enable(void *data, bool enable, bool full_screen)
{
    gl_from(data).menu_texture_enable = enable;
    gl_from(data).menu_texture_full_screen = full_screen;
}

void gl_set_osd_msg(void *data, const char *msg, const font_params *params, void *font)
{
    // Drawing text makes GL calls, so the frontend's context has to be current for the whole call.
    const gl_frontend_scope scope(gl_from(data));
    font_driver_render_msg(font, msg, params);
}

video_shader *gl_get_current_shader(void *)
{
    video_shader_ctx shader;
    video_shader_driver_ctl(SHADER_CTL_DIRECT_GET_CURRENT_SHADER, &shader);
    return shader.data;
}

} // namespace

// The lambdas fit simple requests to the table's signatures; those that go straight to the context
// driver ignore the driver's data. apply_state_changes raises the same should_resize flag as
// gl_set_aspect_ratio.
const video_poke_interface_t gl_poke_interface = {
    .load_texture = gl_load_texture,
    .unload_texture = gl_unload_texture,
    .set_video_mode = gl_set_video_mode,
    .get_video_output_size = gl_get_video_output_size,
    .get_video_output_prev = [](void *) { gfx_ctx_ctl(GFX_CTL_GET_VIDEO_OUTPUT_PREV); },
    .get_video_output_next = [](void *) { gfx_ctx_ctl(GFX_CTL_GET_VIDEO_OUTPUT_NEXT); },
    .get_current_framebuffer = gl_get_current_framebuffer,
    .get_proc_address = [](void *, const char *symbol) { return gl_get_proc_address(symbol); },
    .set_aspect_ratio = gl_set_aspect_ratio,
    .apply_state_changes = [](void *data) { gl_from(data).should_resize = true; },
    .set_texture_frame = gl_set_texture_frame,
    .set_texture_enable = gl_set_texture_enable,
    .set_osd_msg = gl_set_osd_msg,
    .show_mouse = [](void *, bool state) { gfx_ctx_ctl(GFX_CTL_SHOW_MOUSE, &state); },
    .get_current_shader = gl_get_current_shader,
};
