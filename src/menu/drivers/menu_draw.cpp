/*
 * Turns window positions, textures and text into commands for the display and video drivers.
 * Positions come in with y growing downwards and are flipped here, for quads in pixels and for
 * text as fractions of the window. A texture belongs to the caller's variable, and each load first
 * unloads what that variable holds. Text uses the menu's font, which is fetched anew for each
 * call, so a font loaded later takes effect at once.
 */
#include "menu/drivers/menu_draw.h"

#include "gfx/video_driver.h"
#include "gfx/video_texture_image.h"
#include "menu/drivers/menu_renderer.h"
#include "menu/menu_input.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/file_path.h"
#include "tasks/task_image.h"

#include <algorithm>

namespace {

constexpr unsigned QUAD_VERTICES = 4;

void *menu_font()
{
    return menu_display_get<void *>(MENU_DISPLAY_CTL_FONT_BUF);
}

void replace_texture(uintptr_t &texture, const texture_image &image, texture_filter_type filter)
{
    // Unloading must come first, since the load overwrites the handle of the old texture.
    video_driver_texture_unload(&texture);
    video_driver_texture_load(&image, filter, &texture);
}

} // namespace

menu_size menu_window_size()
{
    unsigned width = 0, height = 0;
    video_driver_get_size(&width, &height);
    return {static_cast<int>(width), static_cast<int>(height)};
}

void menu_draw_quad(const menu_rect &rect, uintptr_t texture, const menu_quad_colors &colors,
                    float scale)
{
    if (!texture || rect.width <= 0 || rect.height < 0)
        return;
    math_matrix_4x4 matrix;
    menu_display_ctx_rotate_draw_t scaling = {
        .matrix = &matrix, .scale_x = scale, .scale_y = scale, .scale_enable = true};
    // `matrix` is filled only by this call, so it is passed on only when the call was made and
    // succeeded; otherwise the quad is drawn at its plain size.
    const bool scaled = scale != 1 && menu_display_ctl(MENU_DISPLAY_CTL_ROTATE_Z, &scaling);

    gfx_coords coords = {.color = colors.data(), .vertices = QUAD_VERTICES};
    // The driver counts y from the bottom: in a window 720 high, a rectangle at y = 100 and 50
    // high starts at 720 - 100 - 50 = 570.
    menu_display_ctx_draw_t draw = {
        .x = rect.x,
        .y = menu_window_size().height - rect.y - rect.height,
        .width = static_cast<unsigned>(rect.width),
        .height = static_cast<unsigned>(rect.height),
        .coords = &coords,
        .matrix_data = scaled ? &matrix : nullptr,
        .texture = texture,
        .prim_type = MENU_DISPLAY_PRIM_TRIANGLESTRIP,
    };
    menu_display_ctl(MENU_DISPLAY_CTL_BLEND_BEGIN);
    menu_display_ctl(MENU_DISPLAY_CTL_DRAW, &draw);
    menu_display_ctl(MENU_DISPLAY_CTL_BLEND_END);
}

void menu_draw_cursor(uintptr_t texture, const menu_quad_colors &colors)
{
    if (!menu_renderer_shows_cursor())
        return;
    // Half the size is taken off to put the mouse at the centre: at (100, 80) the picture starts
    // at (68, 48).
    const float x = menu_input_mouse_state(MENU_MOUSE_X_AXIS) - MENU_CURSOR_SIZE / 2;
    const float y = menu_input_mouse_state(MENU_MOUSE_Y_AXIS) - MENU_CURSOR_SIZE / 2;
    menu_draw_quad({x, y, MENU_CURSOR_SIZE, MENU_CURSOR_SIZE}, texture, colors);
}

void menu_draw_background(uintptr_t texture, const menu_quad_colors &colors,
                          const menu_quad_colors &opaque_colors, bool force_transparency)
{
    // Both colour sets are handed over; the choice between them falls in the display code, not
    // here.
    menu_display_ctx_draw_t draw = {
        .texture = texture,
        .prim_type = MENU_DISPLAY_PRIM_TRIANGLESTRIP,
        .force_transparency = force_transparency,
        .color = colors.data(),
        .color2 = opaque_colors.data(),
        .vertex_count = QUAD_VERTICES,
    };
    video_driver_get_size(&draw.width, &draw.height);
    menu_display_ctl(MENU_DISPLAY_CTL_DRAW_BG, &draw);
}

void menu_draw_text(const std::string &text, float x, float y, uint32_t color, text_alignment align,
                    float scale)
{
    const menu_size window = menu_window_size();
    // The size test also keeps the divisions below from dividing by zero. In a window of 1280 by
    // 720, (320, 180) becomes (0.25, 0.75).
    if (text.empty() || window.width == 0 || window.height == 0)
        return;
    const font_params params = {
        .x = x / window.width,
        .y = 1 - y / window.height,
        .scale = scale,
        .color = color,
        .full_screen = true,
        .text_align = align,
    };
    video_driver_set_osd_msg(text.c_str(), &params, menu_font());
}

void menu_draw_collect_text(gfx_font_raster_block_t &block)
{
    // Only the count is reset. The block is bound by address, so it must live until it is flushed
    // or unbound.
    block.carr.vertices = 0;
    menu_display_ctl(MENU_DISPLAY_CTL_FONT_BIND_BLOCK, &block);
}

int menu_text_width(std::string_view text)
{
    void *font = menu_font();
    return font ? std::max(font_driver_get_message_width(font, text, 1), 0) : 0;
}

void menu_font_load(const std::string &path)
{
    // The size is read now, so it has to be set before the font is loaded.
    const float size = menu_display_get<int>(MENU_DISPLAY_CTL_FONT_SIZE);
    menu_display_ctx_font_t font = {path.c_str(), size};
    if (!menu_display_ctl(MENU_DISPLAY_CTL_FONT_MAIN_INIT, &font))
        KESTA_WARN("Failed to load font.\n");
}

void menu_texture_load_white(uintptr_t &texture)
{
    replace_texture(texture, {.width = 1, .height = 1, .pixels = {0xFFFFFFFF}},
                    TEXTURE_FILTER_NEAREST);
}

void menu_texture_load_image(uintptr_t &texture, const texture_image &image)
{
    replace_texture(texture, image, TEXTURE_FILTER_MIPMAP_LINEAR);
}

void menu_texture_load_file(uintptr_t &texture, const std::string &path)
{
    texture_image image;
    // Both branches release the old texture, so a failed load does not leave a stale picture.
    if (path_file_exists(path) && video_texture_image_load(&image, path))
        menu_texture_load_image(texture, image);
    else
        video_driver_texture_unload(&texture);
}

void menu_wallpaper_request(const std::string &path)
{
    if (!path.empty())
        kesta_task_push_image_load(path, "cb_menu_wallpaper", menu_display_handle_wallpaper_upload,
                                   nullptr);
}
