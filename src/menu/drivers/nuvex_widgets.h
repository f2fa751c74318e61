// The widgets of the "nuvex" renderer. None is stored: in every frame each is a call that draws it
// and tells whether it was clicked. A widget is known by the hash of its own label and of all
// labels before it. Positions are pixels from the top left corner of the window.
#pragma once

#include "gfx/font_driver.h"
#include "menu/drivers/menu_draw.h"
#include "menu/menu_action.h"

#include <cstdint>
#include <string>

inline constexpr int NUVEX_SIDEBAR_WIDTH = 330; // rows end where it begins
inline constexpr int NUVEX_BUTTON_HEIGHT = 64;
inline constexpr int NUVEX_ROW_PITCH = 54;
inline constexpr int NUVEX_TAB_HEIGHT = 60;
inline constexpr int NUVEX_TABLINE_SIZE = 64; // the tabs with the line under them

struct nuvex_box {
    int x1, y1, x2, y2;
};

struct nuvex_ui {
    menu_action action = MENU_ACTION_NOOP; // of this frame
    int wheel = 0;                         // rows downwards, in this frame
    menu_size window;
    bool has_font = false;

    uint32_t hash = 0;
    struct {
        uint32_t active = 0; // the widget being pressed
        uint32_t hot = 0;    // the one under the mouse
    } item;

    gfx_coord_array_t quads; // in window coordinates from 0 to 1, y downwards
    gfx_font_raster_block_t text;
};

// A row of tabs at the top of the window.
struct nuvex_tabbed {
    unsigned active = 0;
    int x = 0; // of the next tab
};

// Where a list stands.
struct nuvex_scroll {
    int first = 0;     // the first row shown
    int pad_index = 0; // the row that the pad highlights
};

// Between these two a frame's widgets are collected; drawing the two batches is the caller's.
void nuvex_ui_begin(nuvex_ui &ui);
void nuvex_ui_end(nuvex_ui &ui);

// The colours go top left, top right, bottom left, bottom right.
void nuvex_ui_push_quad(nuvex_ui &ui, const menu_quad_colors &colors, nuvex_box box);

// `y` is the baseline.
void nuvex_ui_draw_text(const nuvex_ui &ui, int x, int y, const std::string &text);

// The next three are true when clicked.
bool nuvex_ui_button_full(nuvex_ui &ui, nuvex_box box, const std::string &label);
// As wide as its label; without a font there is no button.
bool nuvex_ui_button(nuvex_ui &ui, int x, int y, const std::string &label);
bool nuvex_ui_list_item(nuvex_ui &ui, int y, const std::string &label, bool selected = false,
                        const std::string &value = {});

// True while it is the active tab, which it becomes when pressed. Without a font there are no tabs.
bool nuvex_ui_tab(nuvex_ui &ui, nuvex_tabbed &tabs, const std::string &label, unsigned number);
void nuvex_ui_tabline(nuvex_ui &ui);

// The first row of a list of `count` after this frame's turn of the wheel.
int nuvex_ui_wheel_input(const nuvex_ui &ui, int first, int count);

// Moves a list of `count` rows by this frame's pad direction or, without one, by the wheel.
void nuvex_ui_gamepad_input(const nuvex_ui &ui, nuvex_scroll &scroll, int count);
