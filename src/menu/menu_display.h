// The layer through which the menu's renderers draw, and the display state that they share. The
// drawing itself is a backend's: "gl" over the GL video driver, otherwise one that draws nothing.
// The steps that several renderers take on top of it are in drivers/menu_draw.h.
#pragma once

#include "gfx/video_coord_array.h"
#include "ruzidaze-common/gfx/math/matrix_4x4.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct gfx_font_raster_block_t;

enum menu_display_prim_type {
    MENU_DISPLAY_PRIM_NONE, // points
    MENU_DISPLAY_PRIM_TRIANGLESTRIP,
    MENU_DISPLAY_PRIM_TRIANGLES,
};

enum menu_display_driver_type {
    MENU_VIDEO_DRIVER_GENERIC,
    MENU_VIDEO_DRIVER_OPENGL,
    MENU_VIDEO_DRIVER_VULKAN,
    MENU_VIDEO_DRIVER_DIRECT3D,
};

struct menu_display_ctx_draw_t {
    float x = 0; // of the lower left corner, in pixels from that of the window
    float y = 0;
    unsigned width = 0;
    unsigned height = 0;          // 0 becomes 1
    gfx_coords *coords = nullptr; // missing positions and texture coordinates become a whole quad's
    const math_matrix_4x4 *matrix_data = nullptr; // null: the backend's own
    uintptr_t texture = 0;
    menu_display_prim_type prim_type = MENU_DISPLAY_PRIM_NONE;

    // The rest is for the background, which takes these in place of `coords`.
    float handle_alpha = 0;
    bool force_transparency = false;
    const float *color = nullptr;  // RGBA for each vertex
    const float *color2 = nullptr; // for a texture with no running game behind it, unless forced
    const float *vertex = nullptr;
    const float *tex_coord = nullptr;
    size_t vertex_count = 0;
};

struct menu_display_ctx_rotate_draw_t {
    math_matrix_4x4 *matrix = nullptr; // out
    float rotation = 0;                // in radians
    float scale_x = 1;
    float scale_y = 1;
    float scale_z = 1;
    bool scale_enable = false;
};

struct menu_display_ctx_clearcolor_t {
    float r = 0, g = 0, b = 0, a = 0;
};

struct menu_display_ctx_coord_draw_t {
    const float *ptr = nullptr; // out: two for each corner of a quad
};

enum menu_time_mode : unsigned {
    MENU_TIME_DATE_AND_SECONDS, // 2001-12-31 23:59:58
    MENU_TIME_DATE,             // 2001-12-31
    MENU_TIME_SECONDS,          // 23:59:58
    MENU_TIME_MINUTES,          // 23:59
    MENU_TIME_DAY_AND_MINUTES,  // 31/12 23:59
};

struct menu_display_ctx_datetime_t {
    std::string s; // out; unchanged for an unknown mode
    unsigned time_mode = MENU_TIME_DATE_AND_SECONDS;
};

struct menu_display_ctx_font_t {
    const char *path = nullptr;
    float size = 0;
};

struct menu_display_ctx_driver_t {
    void (*draw)(menu_display_ctx_draw_t &draw);
    void (*draw_bg)(menu_display_ctx_draw_t &draw);
    void (*blend_begin)();
    void (*blend_end)();
    void (*restore_clear_color)();
    void (*clear_color)(const menu_display_ctx_clearcolor_t &color);
    const math_matrix_4x4 *(*get_default_mvp)(); // null when it has none
    const float *(*get_tex_coords)();
    bool (*font_init_first)(void **font_handle, void *video_data, const char *path, float size);
    menu_display_driver_type type;
    const char *ident;
};

extern const menu_display_ctx_driver_t menu_display_ctx_gl;
extern const menu_display_ctx_driver_t menu_display_ctx_null;

// The texture coordinates of a quad that shows a whole picture, top row first.
inline constexpr std::array<float, 8> menu_display_tex_coords = {0, 1, 1, 1, 0, 0, 1, 0};

// Beside each request: its argument, where it has one. A missing argument gives false, and so does
// a request to draw before a backend is chosen.
enum menu_display_ctl_state {
    MENU_DISPLAY_CTL_NONE,
    MENU_DISPLAY_CTL_SET_VIEWPORT,   // to the whole window
    MENU_DISPLAY_CTL_UNSET_VIEWPORT, // back to the game's place
    MENU_DISPLAY_CTL_GET_FRAMEBUFFER_DIRTY_FLAG,
    MENU_DISPLAY_CTL_SET_FRAMEBUFFER_DIRTY_FLAG, // the next menu pass redraws
    MENU_DISPLAY_CTL_UNSET_FRAMEBUFFER_DIRTY_FLAG,
    MENU_DISPLAY_CTL_GET_DPI,           // float *, out; 0 only when configured so
    MENU_DISPLAY_CTL_UPDATE_PENDING,    // whether something moves or the picture is dirty
    MENU_DISPLAY_CTL_WIDTH,             // unsigned *, out
    MENU_DISPLAY_CTL_HEIGHT,            // unsigned *, out
    MENU_DISPLAY_CTL_HEADER_HEIGHT,     // unsigned *, out
    MENU_DISPLAY_CTL_SET_HEADER_HEIGHT, // unsigned *
    MENU_DISPLAY_CTL_SET_WIDTH,         // unsigned *
    MENU_DISPLAY_CTL_SET_HEIGHT,        // unsigned *
    MENU_DISPLAY_CTL_FB_PITCH,          // size_t *, out
    MENU_DISPLAY_CTL_SET_FB_PITCH,      // size_t *
    MENU_DISPLAY_CTL_RUZIDAZE,          // draws a video frame: the game, and the menu over it
    MENU_DISPLAY_CTL_RUZIDAZE_RUNNING,  // whether the game runs on behind the menu
    MENU_DISPLAY_CTL_SET_STUB_DRAW_FRAME,
    MENU_DISPLAY_CTL_UNSET_STUB_DRAW_FRAME,
    MENU_DISPLAY_CTL_FRAMEBUF_DEINIT,
    MENU_DISPLAY_CTL_DEINIT, // forgets the backend, the sizes and the tweens, but not the font
    MENU_DISPLAY_CTL_INIT,
    MENU_DISPLAY_CTL_INIT_FIRST_DRIVER,  // chooses the backend for the running video driver
    MENU_DISPLAY_CTL_FONT_DATA_INIT,     // bool *, out
    MENU_DISPLAY_CTL_SET_FONT_DATA_INIT, // bool *
    MENU_DISPLAY_CTL_FONT_SIZE,          // int *, out
    MENU_DISPLAY_CTL_SET_FONT_SIZE,      // int *
    MENU_DISPLAY_CTL_MSG_FORCE,          // bool *, out
    MENU_DISPLAY_CTL_SET_MSG_FORCE,      // bool *
    MENU_DISPLAY_CTL_FONT_BUF,           // void **, out: the menu's font, or null
    MENU_DISPLAY_CTL_FONT_FLUSH_BLOCK,   // draws the collected text and unbinds its block
    MENU_DISPLAY_CTL_SET_FONT_BUF,       // void **
    MENU_DISPLAY_CTL_FONT_FB,            // const uint8_t **, out: a bitmap font
    MENU_DISPLAY_CTL_SET_FONT_FB,        // const uint8_t **
    MENU_DISPLAY_CTL_FONT_MAIN_DEINIT,
    MENU_DISPLAY_CTL_FONT_MAIN_INIT,  // menu_display_ctx_font_t *
    MENU_DISPLAY_CTL_FONT_BIND_BLOCK, // gfx_font_raster_block_t *; null unbinds
    MENU_DISPLAY_CTL_BLEND_BEGIN,
    MENU_DISPLAY_CTL_BLEND_END,
    MENU_DISPLAY_CTL_RESTORE_CLEAR_COLOR,
    MENU_DISPLAY_CTL_CLEAR_COLOR,    // menu_display_ctx_clearcolor_t *
    MENU_DISPLAY_CTL_DRAW,           // menu_display_ctx_draw_t *
    MENU_DISPLAY_CTL_DRAW_BG,        // menu_display_ctx_draw_t *; leaves blending off
    MENU_DISPLAY_CTL_ROTATE_Z,       // menu_display_ctx_rotate_draw_t *; true only when it scaled
    MENU_DISPLAY_CTL_TEX_COORDS_GET, // menu_display_ctx_coord_draw_t *
    MENU_DISPLAY_CTL_TIMEDATE,       // menu_display_ctx_datetime_t *
};

bool menu_display_ctl(menu_display_ctl_state state, void *data = nullptr);

// The answer to a request that hands out a `Value`.
template <typename Value> Value menu_display_get(menu_display_ctl_state state)
{
    Value value{};
    menu_display_ctl(state, &value);
    return value;
}

// Sends a request that takes a `Value`.
template <typename Value> bool menu_display_set(menu_display_ctl_state state, Value value)
{
    return menu_display_ctl(state, &value);
}

// The local time.
std::string menu_display_timedate(menu_time_mode mode);

// Ends a wallpaper's image task: lends its `texture_image`, null after a failure, to the renderer.
void menu_display_handle_wallpaper_upload(void *task_data, void *user_data, const char *error);
