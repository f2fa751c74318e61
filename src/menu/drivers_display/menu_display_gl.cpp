// The display backend for the "gl" video driver. Each primitive is placed by the GL viewport.
#include "menu/menu_display.h"

#include "gfx/common/gl_common.h"
#include "gfx/font_driver.h"
#include "gfx/video_driver.h"

#include <algorithm>

namespace {

// Null while there is no video driver data, which both draw functions take as a sign to draw
// nothing.
const math_matrix_4x4 *get_default_mvp()
{
    void *video = video_driver_get_ptr(false);
    return video ? &gl_from(video).mvp_no_rot : nullptr;
}

const float *get_tex_coords()
{
    return menu_display_tex_coords.data();
}

GLenum to_gl_primitive(menu_display_prim_type type)
{
    switch (type) {
    case MENU_DISPLAY_PRIM_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case MENU_DISPLAY_PRIM_TRIANGLES:
        return GL_TRIANGLES;
    default:
        return GL_POINTS;
    }
}

// Selects the stock blend program too. blend_end only turns blending off, so the program stays in
// use after it.
void blend_begin()
{
    glEnable(GL_BLEND);
    gl_set_alpha_blending();
    gl_use_program(VIDEO_SHADER_STOCK_BLEND);
}

void blend_end()
{
    glDisable(GL_BLEND);
}

// Fills gaps in the caller's own request: the height and the coordinate pointers it changes stay
// changed after the call.
void draw_primitive(menu_display_ctx_draw_t &draw)
{
    const math_matrix_4x4 *default_mvp = get_default_mvp();
    if (!default_mvp)
        return;
    draw.height = std::max(draw.height, 1u);
    gfx_coords &coords = *draw.coords;
    // A request may leave out any of these arrays, and the shared ones then stand in for them. An
    // array that is given must match the vertex count.
    if (!coords.vertex)
        coords.vertex = vertexes.data();
    if (!coords.tex_coord)
        coords.tex_coord = get_tex_coords();
    if (!coords.lut_tex_coord)
        coords.lut_tex_coord = get_tex_coords();

    // The position and size go into the viewport rather than the vertices, so the same shared
    // vertices serve for every rectangle. Fractions of the position are cut off: 10.7 becomes 10.
    glViewport(static_cast<GLint>(draw.x), static_cast<GLint>(draw.y), draw.width, draw.height);
    glBindTexture(GL_TEXTURE_2D, draw.texture);
    gl_draw(to_gl_primitive(draw.prim_type), coords,
            draw.matrix_data ? *draw.matrix_data : *default_mvp);
}

void draw_background(menu_display_ctx_draw_t &draw)
{
    // Checked here as well as in draw_primitive, so that a draw that cannot happen leaves the
    // blending and the viewport alone.
    if (!get_default_mvp())
        return;
    // The second colour set needs all three: a texture, no forced transparency and nothing running
    // behind the menu. Without a texture, for example, the first set is used.
    const bool opaque = draw.texture && !draw.force_transparency &&
                        !menu_display_ctl(MENU_DISPLAY_CTL_RUZIDAZE_RUNNING);
    gfx_coords coords = {
        .vertex = draw.vertex,
        .color = opaque ? draw.color2 : draw.color,
        .tex_coord = draw.tex_coord,
        .lut_tex_coord = draw.tex_coord,
        .vertices = static_cast<unsigned>(draw.vertex_count),
    };
    // No matrix is passed on, so draw_primitive uses the default one even if the request carried
    // its own.
    menu_display_ctx_draw_t background = {
        .width = draw.width,
        .height = draw.height,
        .coords = &coords,
        .texture = draw.texture,
        .prim_type = draw.prim_type,
    };
    blend_begin();
    menu_display_ctl(MENU_DISPLAY_CTL_SET_VIEWPORT);
    draw_primitive(background);
    blend_end();
}

void clear_color(const menu_display_ctx_clearcolor_t &color)
{
    // The colour stays set in GL after the clear, until restore_clear_color in the table below
    // puts it back to transparent black.
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool font_init_first(void **font_handle, void *video_data, const char *path, float size)
{
    return font_driver_init_first(nullptr, font_handle, video_data, path, size, true,
                                  FONT_DRIVER_RENDER_OPENGL_API);
}

} // namespace

const menu_display_ctx_driver_t menu_display_ctx_gl = {
    .draw = draw_primitive,
    .draw_bg = draw_background,
    .blend_begin = blend_begin,
    .blend_end = blend_end,
    .restore_clear_color = [] { glClearColor(0, 0, 0, 0); },
    .clear_color = clear_color,
    .get_default_mvp = get_default_mvp,
    .get_tex_coords = get_tex_coords,
    .font_init_first = font_init_first,
    .type = MENU_VIDEO_DRIVER_OPENGL,
    .ident = "menu_display_gl",
};
