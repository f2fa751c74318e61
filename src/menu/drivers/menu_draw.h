// The drawing steps of the renderers that draw with the GPU. Positions are pixels from the top left
// corner of the window. Draw only from a renderer's `frame`.
#pragma once

#include "gfx/font_driver.h"
#include "gfx/video_driver_interface.h"
#include "menu/menu_display.h"

#include <array>
#include <cstdint>
#include <string>

// RGBA for each corner of a quad. menu_draw_quad() takes the lower two first.
using menu_quad_colors = std::array<float, 16>;

constexpr menu_quad_colors menu_quad_color(float r, float g, float b, float a)
{
    return {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
}

constexpr menu_quad_colors menu_quad_with_alpha(menu_quad_colors colors, float alpha)
{
    colors[3] = colors[7] = colors[11] = colors[15] = alpha;
    return colors;
}

struct menu_size {
    int width = 0;
    int height = 0;
};

struct menu_rect {
    float x = 0; // of the top left corner
    float y = 0;
    int width = 0;
    int height = 0;
};

menu_size menu_window_size();

// Blends a texture, multiplied by the colours and scaled about its centre, into a rectangle. A
// texture of 0 draws nothing.
void menu_draw_quad(const menu_rect &rect, uintptr_t texture, const menu_quad_colors &colors,
                    float scale = 1);

inline constexpr int MENU_CURSOR_SIZE = 64;

// A picture of that size around the mouse, unless the desktop shows a cursor or the mouse is off.
void menu_draw_cursor(uintptr_t texture, const menu_quad_colors &colors);

// Covers the window; a texture of 0 is black. With a texture and no running game behind it,
// `opaque_colors` take the place of `colors`, unless transparency is forced.
void menu_draw_background(uintptr_t texture, const menu_quad_colors &colors,
                          const menu_quad_colors &opaque_colors, bool force_transparency);

// Draws in the menu's font, or collects while a block is bound. `y` is the baseline, `color` is
// 0xRRGGBBAA.
void menu_draw_text(const std::string &text, float x, float y, uint32_t color,
                    text_alignment align = TEXT_ALIGN_LEFT, float scale = 1);

// Empties a block and collects all text in it until MENU_DISPLAY_CTL_FONT_FLUSH_BLOCK.
void menu_draw_collect_text(gfx_font_raster_block_t &block);

// In pixels of the menu's font; 0 when it cannot be measured.
int menu_text_width(std::string_view text);

// Makes a file the menu's font, at the display's font size. A failure is logged.
void menu_font_load(const std::string &path);

// The next three release what `texture` held before.

// One white pixel, for plain quads.
void menu_texture_load_white(uintptr_t &texture);

void menu_texture_load_image(uintptr_t &texture, const texture_image &image);

// Leaves 0 when the file is missing or damaged.
void menu_texture_load_file(uintptr_t &texture, const std::string &path);

// Starts loading a wallpaper, which arrives through the renderer's `load_image`. An empty path
// loads nothing.
void menu_wallpaper_request(const std::string &path);
