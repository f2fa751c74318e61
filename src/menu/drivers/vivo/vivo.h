// The renderer "vivo": a flat list for touch screens between a blue header and, on the bottom
// screen, a bar of three tabs. Its sizes follow the display's DPI. The icons are optional files.
#pragma once

#include "gfx/font_driver.h"

#include <array>
#include <cstdint>
#include <string>

enum vivo_system_tab : size_t {
    VIVO_SYSTEM_TAB_MAIN,
    VIVO_SYSTEM_TAB_PLAYLISTS,
    VIVO_SYSTEM_TAB_SETTINGS,
    VIVO_SYSTEM_TABS,
};

enum vivo_texture : size_t {
    VIVO_TEXTURE_POINTER,
    VIVO_TEXTURE_BACK,
    VIVO_TEXTURE_SWITCH_ON,
    VIVO_TEXTURE_SWITCH_OFF,
    VIVO_TEXTURE_TAB_MAIN_ACTIVE, // both sets are in the order of the tabs
    VIVO_TEXTURE_TAB_PLAYLISTS_ACTIVE,
    VIVO_TEXTURE_TAB_SETTINGS_ACTIVE,
    VIVO_TEXTURE_TAB_MAIN_PASSIVE,
    VIVO_TEXTURE_TAB_PLAYLISTS_PASSIVE,
    VIVO_TEXTURE_TAB_SETTINGS_PASSIVE,
    VIVO_TEXTURE_LAST,
};

// Sizes are in pixels.
struct vivo_handle_t {
    int header_height = 0;
    int tabs_height = 0; // 0 while the tab bar is hidden
    int line_height = 1;
    int shadow_height = 0;
    int scrollbar_width = 0;
    int icon_size = 0;
    int margin = 0;
    int glyph_width = 1;

    size_t tab = VIVO_SYSTEM_TAB_MAIN;
    float scroll_y = 0;
    std::string box_message; // for the next frame

    struct {
        uintptr_t bg;
        uintptr_t white; // for plain quads
        std::array<uintptr_t, VIVO_TEXTURE_LAST> list;
    } textures = {};

    gfx_font_raster_block_t list_block;
};

// Scrolls, and finds the entry under the pointer.
void vivo_render(vivo_handle_t &vivo);

void vivo_frame(vivo_handle_t &vivo);
