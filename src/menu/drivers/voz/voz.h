// The renderer "voz": a row of categories, crossed by the column of the current screen's entries.
// Every entry and category has a node that says where and how strongly it shows. Navigation starts
// tweens on the nodes (voz_motion.cpp), and each frame draws them as they are (voz_draw.cpp).
// The pictures are optional files (voz_theme.cpp); without them only the texts show.
#pragma once

#include "gfx/font_driver.h"
#include "menu/drivers/voz/voz_icons.h"
#include "ruzidaze-common/file/file_list.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The playlists' categories follow these.
enum voz_system_tab : size_t {
    VOZ_SYSTEM_TAB_MAIN,
    VOZ_SYSTEM_TAB_SETTINGS,
    VOZ_SYSTEM_TAB_HISTORY,
    VOZ_SYSTEM_TAB_ADD,
    VOZ_SYSTEM_TABS,
};

// An entry's node is its userdata. Tweens point into a node: voz_node_stop() it before it goes.
struct voz_node_t {
    float alpha = 0; // of the icon
    float label_alpha = 0;
    float zoom = 0;
    float x = 0; // from the origin of the lists
    float y = 0;
    uintptr_t icon = 0;         // a category's
    uintptr_t content_icon = 0; // for the entries of a playlist's category
};

struct voz_handle_t {
    file_list_t selection_buf_old; // the previous screen, drawn while it moves away
    size_t selection_ptr_old = 0;
    file_list_t horizontal_list; // the playlist files
    int depth = 1;               // of the screen stack, as last seen
    int old_depth = 1;
    float x = 0;     // of the categories and the arrow, which make way for a deeper screen
    float alpha = 0; // of the whole menu
    std::string title_name;
    std::string box_message; // for the next frame

    std::string background_file_path;
    std::string boxart_file_path;
    uintptr_t boxart = 0;
    float boxart_width = 0;
    float boxart_height = 0;

    struct {
        struct {
            float left, top; // the origin of the lists
        } screen;
        struct {
            float left; // of a value, from its label
        } setting;
        struct {
            float left, top, bottom;
        } title;
        struct {
            float left, top; // from the middle of its icon
        } label;
    } margins = {};

    struct {
        struct {
            float horizontal, vertical;
        } spacing;
        int size;
    } icon = {};

    struct {
        struct {
            float alpha;
        } arrow;
        uintptr_t bg;
        std::array<uintptr_t, VOZ_TEXTURE_LAST> list;
    } textures = {};

    struct {
        std::vector<voz_node_t> nodes{VOZ_SYSTEM_TABS};
        size_t selection_ptr = 0;
        size_t selection_ptr_old = 0; // before the last move
        struct {
            size_t idx;     // the one that shows as active
            size_t idx_old; // that of the last screen built
        } active = {};
        float x_pos = 0;
    } categories;

    gfx_font_raster_block_t raster_block;
};

inline voz_node_t *voz_entry_node(const item_file &entry)
{
    return static_cast<voz_node_t *>(entry.userdata.get());
}

// ---- voz_motion.cpp

// Where an entry rests in a list whose selection is `current`.
float voz_item_y(const voz_handle_t &voz, size_t index, size_t current);

// Puts a node to rest as that entry.
void voz_node_place(const voz_handle_t &voz, voz_node_t &node, size_t index, size_t current);

// Ends a node's tweens.
void voz_node_stop(voz_node_t &node);

// Derives every size from the window's width, and puts both lists to rest.
void voz_layout(voz_handle_t &voz);

// Puts the categories to rest: their places, and how strongly they show.
void voz_place_categories(voz_handle_t &voz);
void voz_toggle_horizontal_list(voz_handle_t &voz);

// The three transitions: to another entry, to a deeper or shallower screen, to another category.
void voz_move_selection(voz_handle_t &voz, bool allow_animations);
void voz_list_open(voz_handle_t &voz);
void voz_list_switch(voz_handle_t &voz);

// ---- voz_theme.cpp

// Everything that lives in the graphics context.
void voz_theme_load(voz_handle_t &voz);
void voz_theme_unload(voz_handle_t &voz);

void voz_load_playlist_icons(voz_handle_t &voz);
void voz_unload_playlist_icons(voz_handle_t &voz);

// These start loading a picture where the settings want one. It arrives through `load_image`.
void voz_request_dynamic_wallpaper(voz_handle_t &voz);
void voz_request_boxart(voz_handle_t &voz, size_t entry);
void voz_request_boxart_again(voz_handle_t &voz);

// ---- voz_draw.cpp

void voz_render(voz_handle_t &voz);
void voz_frame(voz_handle_t &voz);
