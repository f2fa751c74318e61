// What is blended over the picture: the images of the input overlay and the menu's texture. Neither
// turns with the picture.
#include "gfx/drivers/gl_parts.h"

#include "gfx/video_context_driver.h"
#include "runtime/log.h"
#include "ruzidaze-common/formats/image.h"

namespace {

// Quads are placed relative to the viewport: the whole window when full_screen is set, or else the
// viewport already in force. Images are drawn in list order, so later ones cover earlier ones.
void draw_images(const gl_t &gl, std::span<const gl_overlay_image> images, bool full_screen)
{
    const gl_size window = gl_window_size();
    if (full_screen)
        glViewport(0, 0, window.width, window.height);
    glEnable(GL_BLEND);
    gl_use_program(VIDEO_SHADER_STOCK_BLEND);
    for (const gl_overlay_image &image : images) {
        // Texture 0 means there is nothing to show, as with a menu that has not sent a frame yet.
        // Drawing it would sample as black.
        if (!image.texture)
            continue;
        glBindTexture(GL_TEXTURE_2D, image.texture);
        gl_draw_quad(image.vertex, image.tex_coord, gl_make_white(image.alpha), gl.mvp_no_rot);
    }
    glDisable(GL_BLEND);
    // Puts the picture's viewport back, since only the full-screen case changed it.
    if (full_screen)
        glViewport(gl.vp.x, gl.vp.y, gl.vp.width, gl.vp.height);
}

// The pointer leads into gl.overlays and is good only until the next load or free. An index past
// the end, such as 3 with 3 images, gives null, and the callers then change nothing.
gl_overlay_image *find_image(void *data, unsigned index)
{
    if (index < gl_from(data).overlays.size())
        return &gl_from(data).overlays[index];
    KESTA_ERR("Invalid overlay id: %u\n", index);
    return nullptr;
}

// In fullscreen the pointer is there only to work the overlay.
void gl_overlay_enable(void *data, bool state)
{
    gl_from(data).overlay_enable = state;
    if (gl_from(data).video_info.fullscreen)
        gfx_ctx_ctl(GFX_CTL_SHOW_MOUSE, &state);
}

// An image's place in the array becomes the index that the geometry and alpha operations use. The
// old images go first, so that indexes start from 0 again.
bool gl_overlay_load(void *data, const texture_image *images, unsigned count)
{
    gl_t &gl = gl_from(data);
    const gl_frontend_scope scope(gl);
    gl_free_overlay(gl);
    for (const texture_image &image : std::span(images, count))
        gl.overlays.push_back({.texture = gl_texture_from_image(image, {})});
    return true;
}

// Turns a corner and a size into two corners: x = 0.25 with w = 0.5 spans 0.25 to 0.75.
void gl_overlay_tex_geom(void *data, unsigned index, float x, float y, float w, float h)
{
    if (gl_overlay_image *image = find_image(data, index))
        image->tex_coord = gl_make_quad(x, y, x + w, y + h);
}

// The overlay counts y from the top and GL from the bottom, so y is turned over: y = 0.1 with h =
// 0.2 gives the edges 0.9 and 0.7. The top edge stays first, to pair with the first y of the
// texture coordinates.
void gl_overlay_vertex_geom(void *data, unsigned index, float x, float y, float w, float h)
{
    if (gl_overlay_image *image = find_image(data, index))
        image->vertex = gl_make_quad(x, 1 - y, x + w, 1 - y - h);
}

void gl_overlay_set_alpha(void *data, unsigned index, float alpha)
{
    if (gl_overlay_image *image = find_image(data, index))
        image->alpha = alpha;
}

} // namespace

const video_overlay_interface_t gl_overlay_interface = {
    .enable = gl_overlay_enable,
    .load = gl_overlay_load,
    .tex_geom = gl_overlay_tex_geom,
    .vertex_geom = gl_overlay_vertex_geom,
    .full_screen = [](void *data, bool enable) { gl_from(data).overlay_full_screen = enable; },
    .set_alpha = gl_overlay_set_alpha,
};

// Also fine with no images loaded; the emptied list makes a second call do nothing.
void gl_free_overlay(gl_t &gl)
{
    for (const gl_overlay_image &image : gl.overlays)
        glDeleteTextures(1, &image.texture);
    gl.overlays.clear();
}

// Does not look at overlay_enable, so deciding whether to draw is up to the caller.
void gl_draw_overlay(gl_t &gl)
{
    draw_images(gl, gl.overlays, gl.overlay_full_screen);
}

void gl_draw_menu_texture(gl_t &gl)
{
    // The menu is drawn as a list of one image, with the default quads of gl_overlay_image for its
    // place and texture coordinates.
    const gl_overlay_image menu = {.texture = gl.menu_texture, .alpha = gl.menu_texture_alpha};
    draw_images(gl, {&menu, 1}, gl.menu_texture_full_screen);
}
