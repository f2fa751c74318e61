/*
 * Turns widget calls into coloured quads and text, and finds clicks by comparing this frame's
 * input with what was pressed before. nuvex_ui_begin() clears the per-frame state, the widget
 * calls then hash their label, test the mouse, and draw, and nuvex_ui_end() settles the press once
 * they have all run. What ties one frame to the next is ui.item.active: it holds an identifier, so
 * a widget must hash to the same value in the frame of the press and in that of the release.
 */
#include "menu/drivers/nuvex_widgets.h"

#include "menu/drivers/menu_renderer.h"
#include "menu/menu_animation.h"
#include "menu/menu_input.h"

#include <algorithm>

namespace {

constexpr menu_quad_colors nuvex_bg_panel = menu_quad_color(0, 0, 0, 0.25f);
constexpr menu_quad_colors nuvex_bg_hilite = menu_quad_color(0.22f, 0.6f, 0.74f, 1);
constexpr menu_quad_colors nuvex_bg_pad_hilite = menu_quad_color(0.3f, 0.76f, 0.93f, 1);
constexpr uint32_t TEXT_COLOR = 0xFFFFFFFF;

constexpr uint32_t NO_WIDGET = 0;
constexpr uint32_t OUTSIDE_WIDGETS = 0xFFFFFFFF;

constexpr int LABEL_MARGIN = 12;
constexpr int BUTTON_BASELINE = 41;
constexpr int ROW_HEIGHT = 50;
constexpr int ROW_BASELINE = 35;
constexpr int ROW_VALUE_WIDTH = 200;
constexpr int MIN_GLYPH_WIDTH = 14;
constexpr unsigned FRAMES_PER_TICKER_STEP = 50;
constexpr int PAGE_ROWS = 5; // also the rows that stay in sight at the end of a list
constexpr unsigned PAD_TAB = 0;

// The hash runs on from the previous label, so two rows with the same text still get different
// identifiers. In return, a label that is added, dropped or changed alters the identifier of each
// widget after it.
uint32_t nuvex_ui_hash(nuvex_ui &ui, std::string_view label)
{
    uint32_t hash = ui.hash;
    // Signed whatever the platform's char is: a byte such as 0xC3 is added as 0xFFFFFFC3.
    for (const int8_t byte : label) {
        hash += byte;
        hash += hash << 10;
        hash ^= hash >> 6;
        hash += hash << 3;
        hash ^= hash >> 11;
        hash += hash << 15;
    }
    return ui.hash = hash;
}

// The OK action counts as a press on whatever is under the mouse; the click follows in the first
// frame without it.
bool is_pressed(const nuvex_ui &ui)
{
    return menu_input_mouse_state(MENU_MOUSE_LEFT_BUTTON) ||
           menu_input_pointer_state(MENU_POINTER_PRESSED) || ui.action == MENU_ACTION_OK;
}

// A click is a release over the widget that was last pressed, or entered while pressing.
bool nuvex_ui_check_button_up(nuvex_ui &ui, uint32_t id, nuvex_box box)
{
    menu_input_ctx_hitbox_t hitbox = {.x1 = box.x1, .x2 = box.x2, .y1 = box.y1, .y2 = box.y2};
    if (menu_input_ctl(MENU_INPUT_CTL_CHECK_INSIDE_HITBOX, &hitbox))
        ui.item.hot = id;
    // nuvex_ui_begin() has cleared hot, so a match means that this widget was hit in this frame.
    const bool hot = ui.item.hot == id;

    if (is_pressed(ui)) {
        if (hot)
            ui.item.active = id;
        return false;
    }
    if (ui.item.active != id)
        return false;
    // Cleared even when the mouse has left the widget: that release ends the press without a
    // click.
    ui.item.active = NO_WIDGET;
    return hot;
}

bool is_lit(const nuvex_ui &ui, uint32_t id)
{
    return id == ui.item.active || id == ui.item.hot;
}

// Being under the mouse or pressed wins over being selected by the pad.
const menu_quad_colors &widget_colors(bool lit, bool selected)
{
    if (lit)
        return nuvex_bg_hilite;
    return selected ? nuvex_bg_pad_hilite : nuvex_bg_panel;
}

int button_width(const std::string &label)
{
    return menu_text_width(label) + 2 * LABEL_MARGIN;
}

void draw_button(nuvex_ui &ui, nuvex_box box, const std::string &label,
                 const menu_quad_colors &colors)
{
    nuvex_ui_push_quad(ui, colors, box);
    nuvex_ui_draw_text(ui, box.x1 + LABEL_MARGIN, box.y1 + BUTTON_BASELINE, label);
}

int row_width(const nuvex_ui &ui)
{
    return std::max(ui.window.width - NUVEX_SIDEBAR_WIDTH, 0);
}

// The highlighted row is the top one, but for the last few rows of the list.
void step_highlight(nuvex_scroll &scroll, int step, int count)
{
    // With 20 rows, stepping down to row 14 still moves the top row along; rows 15 to 19 leave it
    // at 14, and the step after 19 takes both back to 0.
    const int next = scroll.pad_index + step;
    const bool wraps = next < 0 || next >= count;
    if (wraps)
        scroll.pad_index = next < 0 ? count - 1 : 0;
    else
        scroll.pad_index = next;
    if (wraps || next < count - PAGE_ROWS)
        scroll.first = scroll.pad_index;
}

// Needs at least one row, since the clamp would otherwise have its bounds reversed. With 20 rows,
// a page down from 12 puts both numbers at 17 and the next one at 19; a further one changes
// nothing.
void turn_page(nuvex_scroll &scroll, int step, int count)
{
    const int next = std::clamp(scroll.pad_index + step * PAGE_ROWS, 0, count - 1);
    if (next != scroll.pad_index)
        scroll.first = scroll.pad_index = next;
}

} // namespace

void nuvex_ui_begin(nuvex_ui &ui)
{
    ui.window = menu_window_size();
    ui.has_font = menu_display_get<void *>(MENU_DISPLAY_CTL_FONT_BUF);
    ui.wheel =
        menu_input_mouse_state(MENU_MOUSE_WHEEL_DOWN) - menu_input_mouse_state(MENU_MOUSE_WHEEL_UP);
    // Each frame has to start from the same value, or a pressed widget would not be recognised
    // when it is released.
    ui.hash = 0;
    ui.item.hot = NO_WIDGET;
    ui.quads.vertices = 0;
    menu_draw_collect_text(ui.text);
}

void nuvex_ui_end(nuvex_ui &ui)
{
    // This must come after the widgets, which need the old active value to see their own release.
    // Here it is dropped if no widget has claimed it.
    if (!is_pressed(ui))
        ui.item.active = NO_WIDGET;
    else if (ui.item.active == NO_WIDGET)
        ui.item.active = OUTSIDE_WIDGETS;
}

void nuvex_ui_push_quad(nuvex_ui &ui, const menu_quad_colors &colors, nuvex_box box)
{
    const float width = ui.window.width, height = ui.window.height;
    const float left = box.x1 / width, right = box.x2 / width;
    const float top = box.y1 / height, bottom = box.y2 / height;
    const float corners[] = {left, top, right, top, left, bottom, right, bottom};
    // The two triangles share a diagonal: the first takes corners 0, 1 and 2, the second 1, 2 and
    // 3. A corner has two floats for its position but four for its colour, hence the two strides.
    for (const unsigned first : {0, 1}) {
        const float *tex_coord = &menu_display_tex_coords[2 * first];
        const gfx_coords triangle = {&corners[2 * first], &colors[4 * first], tex_coord, tex_coord,
                                     3};
        gfx_coord_array_add(&ui.quads, &triangle, triangle.vertices);
    }
}

void nuvex_ui_draw_text(const nuvex_ui &ui, int x, int y, const std::string &text)
{
    if (ui.has_font)
        menu_draw_text(text, x, y, TEXT_COLOR);
}

bool nuvex_ui_button_full(nuvex_ui &ui, nuvex_box box, const std::string &label)
{
    // The test comes before the drawing because it updates hot and active, from which the colour
    // is chosen. This button works without a font too; it merely has no text then.
    const uint32_t id = nuvex_ui_hash(ui, label);
    const bool clicked = nuvex_ui_check_button_up(ui, id, box);
    draw_button(ui, box, label, widget_colors(is_lit(ui, id), false));
    return clicked;
}

bool nuvex_ui_button(nuvex_ui &ui, int x, int y, const std::string &label)
{
    // Without a font the label is not hashed either, unlike that of a tab.
    return ui.has_font && nuvex_ui_button_full(
                              ui, {x, y, x + button_width(label), y + NUVEX_BUTTON_HEIGHT}, label);
}

bool nuvex_ui_list_item(nuvex_ui &ui, int y, const std::string &label, bool selected,
                        const std::string &value)
{
    const uint32_t id = nuvex_ui_hash(ui, label);
    const nuvex_box box = {0, y, row_width(ui), y + ROW_HEIGHT};
    const bool clicked = nuvex_ui_check_button_up(ui, id, box);
    const bool lit = is_lit(ui, id);
    nuvex_ui_push_quad(ui, widget_colors(lit, selected), box);

    // The lower limit also keeps the divisor above zero. A window 1280 wide has rows of 950
    // pixels, which at 14 a glyph makes 67 columns.
    const int columns = box.x2 / std::max(menu_text_width("a"), MIN_GLYPH_WIDTH);
    const uint64_t step = menu_renderer_frame_count() / FRAMES_PER_TICKER_STEP;
    nuvex_ui_draw_text(ui, LABEL_MARGIN, y + ROW_BASELINE,
                       menu_animation_ticker(label, columns, step, lit || selected));
    nuvex_ui_draw_text(ui, box.x2 - ROW_VALUE_WIDTH, y + ROW_BASELINE, value);
    return clicked;
}

// The active tab is kept by its number: its identifier changes with the rows drawn before it.
bool nuvex_ui_tab(nuvex_ui &ui, nuvex_tabbed &tabs, const std::string &label, unsigned number)
{
    const uint32_t id = nuvex_ui_hash(ui, label);
    if (!ui.has_font)
        return false;
    const nuvex_box box = {tabs.x, 0, tabs.x + button_width(label), NUVEX_TAB_HEIGHT};
    tabs.x = box.x2;

    nuvex_ui_check_button_up(ui, id, box);
    // The tab changes on the press, not on the release, so the result of the check is not needed.
    // Active is read afterwards, which makes the pressed tab return true in this same frame.
    if (id == ui.item.active)
        tabs.active = number;
    const bool active = tabs.active == number;
    draw_button(ui, box, label, widget_colors(active || is_lit(ui, id), number == PAD_TAB));
    return active;
}

void nuvex_ui_tabline(nuvex_ui &ui)
{
    // The last number is the lower edge, not a thickness: the line covers y from 60 to 64.
    nuvex_ui_push_quad(ui, nuvex_bg_hilite,
                       {0, NUVEX_TAB_HEIGHT, row_width(ui), NUVEX_TABLINE_SIZE});
}

int nuvex_ui_wheel_input(const nuvex_ui &ui, int first, int count)
{
    // The limit of 0 is applied last because a list of 3 rows gives an upper limit of -2. With 20
    // rows, 14 turned on by 3 stops at 15.
    return std::max(std::min(first + ui.wheel, count - PAGE_ROWS), 0);
}

void nuvex_ui_gamepad_input(const nuvex_ui &ui, nuvex_scroll &scroll, int count)
{
    if (count == 0) {
        scroll = {};
        return;
    }
    switch (ui.action) {
    case MENU_ACTION_UP:
        return step_highlight(scroll, -1, count);
    case MENU_ACTION_DOWN:
        return step_highlight(scroll, 1, count);
    case MENU_ACTION_LEFT:
        return turn_page(scroll, -1, count);
    case MENU_ACTION_RIGHT:
        return turn_page(scroll, 1, count);
    default:
        // The wheel moves the view alone and leaves the highlighted row where it was.
        scroll.first = nuvex_ui_wheel_input(ui, scroll.first, count);
    }
}
