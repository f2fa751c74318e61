// The default renderer: the menu as text in a small picture, drawn without the GPU and only when
// something has changed. The video driver scales that picture over the game.
#include "gfx/video_driver.h"
#include "intl/glyph_text.h"
#include "menu/drivers/lumo_canvas.h"
#include "menu/drivers/menu_renderer.h"
#include "menu/menu_animation.h"
#include "menu/menu_display.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_hash.h"
#include "menu/menu_input.h"
#include "menu/menu_iterate.h"
#include "menu/menu_navigation.h"
#include "runtime/config/settings.h"
#include "runtime/runloop.h"

#include <algorithm>
#include <utility>

namespace {

// These sizes are only what lumo_init asks for. Drawing goes by the size of the framebuffer, which
// is read back from the display state before each picture.
constexpr unsigned WIDTH = 320;
constexpr unsigned HEIGHT = 240;
constexpr int HEADER_ROWS = 2;
constexpr int TITLE_SIDE_COLUMNS = 5; // kept free on both sides, for "BACK"
// The ">" of the selected row and the blank column after it.
constexpr int MARKER_COLUMNS = 2;
constexpr int FOOTER_RISE = 9;
constexpr size_t MAX_ROWS_PAST_SELECTION = 100;

// The renderer's own state. lumo_init creates it, the menu passes it back as `data`, and lumo_free
// deletes it.
struct lumo_t {
    // Makes the next render draw even if redraw_is_due says no. It serves for one render.
    bool force_redraw = false;
    std::string msgbox; // for the next render
    float scroll_y = 0; // how far the list has been dragged, in pixels; never above 0
};

struct lumo_layout {
    int start_x; // the left margin, and the title's distance from the top
    int start_y; // of the first row
    int columns;
    int rows; // of the list, without the footer
};

// Stands outside lumo_t because lumo_set_texture and the layout functions use it without being
// given the record.
lumo_canvas framebuffer;

lumo_t &record(void *data)
{
    return *static_cast<lumo_t *>(data);
}

// Worked out afresh from the picture's size. At 320 by 240 the margin is 320 / 21 = 15 and the
// first row starts at 240 / 9 = 26. That leaves 290 pixels across for columns and 240 - 26 - 15 =
// 199 down for rows, of which one row goes to the footer.
lumo_layout current_layout()
{
    const int start_x = framebuffer.width / 21;
    const int start_y = framebuffer.height / 9;
    return {
        .start_x = start_x,
        .start_y = start_y,
        .columns = (framebuffer.width - 2 * start_x) / LUMO_CELL_WIDTH,
        .rows = (framebuffer.height - start_y - start_x) / LUMO_CELL_HEIGHT - 1,
    };
}

// ---- Scrolling

// Goes as near to `wanted` as it can without showing anything but the list.
void set_list_start(int wanted)
{
    // Signed, because a list shorter than the screen makes it negative: 5 entries on 20 rows give
    // -15, which the outer max turns into 0. With 50 entries and 20 rows, a wanted start of 40
    // becomes 30.
    const int last = static_cast<int>(menu_entries_get_size()) - current_layout().rows;
    menu_renderer_set_first_row(std::max(std::min(wanted, last), 0));
}

void centre_selection()
{
    // With 20 rows, selection 30 puts row 20 at the top. Selection 3 asks for -7, which
    // set_list_start raises to 0.
    set_list_start(static_cast<int>(menu_navigation_get_selection()) - current_layout().rows / 2);
}

void report_entry_at(int y, menu_input_ctl_state request)
{
    // The rows are counted from the top of the picture and the header's rows are taken off, so a
    // position over the header comes out negative and is reported as no entry. Other rows are
    // offset by the first row on screen.
    const int row = y / LUMO_CELL_HEIGHT - HEADER_ROWS;
    unsigned entry = row < 0 ? MENU_NO_ENTRY : menu_renderer_first_row() + row;
    menu_input_ctl(request, &entry);
}

void follow_pointer(lumo_t &lumo)
{
    // The entry is reported before any dragging is applied, so it is the one that the last picture
    // showed under the pointer.
    report_entry_at(menu_input_pointer_state(MENU_POINTER_Y_AXIS), MENU_INPUT_CTL_POINTER_PTR);
    if (!menu_input_ctl(MENU_INPUT_CTL_IS_POINTER_DRAGGED))
        return;
    lumo.scroll_y += menu_input_pointer_state(MENU_POINTER_DELTA_Y_AXIS);
    set_list_start(static_cast<int>(HEADER_ROWS - lumo.scroll_y / LUMO_CELL_HEIGHT));
    // Dragging down at the top of the list would otherwise pile up distance that had to be dragged
    // back before the list moved again.
    lumo.scroll_y = std::min(lumo.scroll_y, 0.0f);
}

// ---- Drawing

// The glyphs of a text that show in `columns`.
std::string fitted(std::string_view text, int columns, bool scrolls, const lumo_layout &layout)
{
    // The ticker moves on once every start_x frames, which is every 15 frames at a width of 320.
    const uint64_t step = menu_renderer_frame_count() / layout.start_x;
    return menu_animation_ticker(text_to_glyphs(text), columns, step, scrolls);
}

void draw_title(const lumo_layout &layout, uint16_t color)
{
    const std::string title = glyphs_to_upper(
        fitted(menu_entries_title(), layout.columns - 2 * TITLE_SIDE_COLUMNS, true, layout));
    // The text has been turned into glyphs by now, so its size is its width in cells. A title of
    // 10 glyphs in 40 columns has 30 cells free and starts 15 cells in. The size is made signed to
    // keep the whole sum signed.
    const int indent = (layout.columns - static_cast<int>(title.size())) * LUMO_CELL_WIDTH / 2;
    blit_line(framebuffer, layout.start_x + indent, layout.start_x, title, color);
    if (menu_entries_ctl(MENU_ENTRIES_CTL_SHOW_BACK)) {
        blit_line(framebuffer, layout.start_x, layout.start_x,
                  text_to_glyphs(menu_hash_to_str(MENU_TEXT_BACK_UPPER_CASE)), color);
    }
}

void draw_footer(const lumo_layout &layout, uint16_t color)
{
    // The footer takes the row that current_layout leaves off the list, raised by a few pixels.
    const int y = layout.start_y + (layout.rows + 1) * LUMO_CELL_HEIGHT - FOOTER_RISE;
    if (const auto core = menu_entries_get_core_title())
        blit_line(framebuffer, layout.start_x, y, text_to_glyphs(*core), color);
    if (config_get_ptr()->menu.timedate_enable) {
        blit_line(framebuffer, layout.columns * LUMO_CELL_WIDTH - layout.start_x, y,
                  menu_display_timedate(MENU_TIME_MINUTES), color);
    }
}

void draw_entry(const lumo_layout &layout, size_t index, int y)
{
    const menu_settings &menu = config_get_ptr()->menu;
    const menu_entry_t entry = menu_entry_get(index);
    const bool selected = menu_entry_is_currently_selected(index);
    const uint16_t color =
        argb32_to_rgba4444(selected ? menu.entry_hover_color : menu.entry_normal_color);
    const auto draw_at = [&](int column, std::string_view glyphs) {
        blit_line(framebuffer, layout.start_x + column * LUMO_CELL_WIDTH, y, glyphs, color);
    };

    const int value_columns = entry.spacing;
    // The label gets what is left after the marker, the value and one blank column between them.
    // With 48 columns and a spacing of 19 that is 26, so the value starts at column 29 and ends at
    // the edge. A spacing too wide for the row leaves the label 0 columns and not a negative
    // number.
    const int label_columns = std::max(layout.columns - MARKER_COLUMNS - 1 - value_columns, 0);
    if (selected)
        draw_at(0, ">");
    // Only the selected row scrolls a text that is too long.
    draw_at(MARKER_COLUMNS, fitted(entry.path, label_columns, selected, layout));
    draw_at(MARKER_COLUMNS + label_columns + 1,
            fitted(entry.value, value_columns, selected, layout));
}

void draw_entries(const lumo_layout &layout)
{
    const size_t start = menu_renderer_first_row();
    // Stops at whichever comes first: the end of the list, the bottom of the screen, or 100 rows
    // past the selection. When the list has been dragged far below the selection, the last of
    // these may lie before `start`, and then no entry is drawn.
    const size_t end = std::min({menu_entries_get_size(), start + layout.rows,
                                 menu_navigation_get_selection() + MAX_ROWS_PAST_SELECTION + 1});
    for (size_t index = start; index < end; index++)
        draw_entry(layout, index, layout.start_y + (index - start) * LUMO_CELL_HEIGHT);
}

void draw_message(const lumo_layout &layout, std::string_view message)
{
    lumo_render_messagebox(framebuffer, text_to_glyphs(message), layout.columns,
                           argb32_to_rgba4444(config_get_ptr()->menu.entry_normal_color));
}

void draw_screen(lumo_t &lumo)
{
    const menu_settings &menu = config_get_ptr()->menu;
    const lumo_layout layout = current_layout();
    // Each part is drawn over the ones before it, so the background comes first and the cursor
    // last.
    lumo_render_background(framebuffer);
    draw_title(layout, argb32_to_rgba4444(menu.title_color));
    draw_footer(layout, argb32_to_rgba4444(menu.entry_hover_color));
    draw_entries(layout);
    draw_message(layout, menu_renderer_keyboard_message());
    if (!lumo.msgbox.empty()) {
        // Taking the text out of the record makes the box last for one picture. The temporary
        // string lives until the call returns, so the view passed to draw_message stays valid.
        draw_message(layout, std::exchange(lumo.msgbox, {}));
        lumo.force_redraw = true; // the box goes, unless it is asked for again
    }
    if (menu_renderer_shows_cursor()) {
        lumo_blit_cursor(framebuffer, menu_input_mouse_state(MENU_MOUSE_X_AXIS),
                         menu_input_mouse_state(MENU_MOUSE_Y_AXIS));
    }
}

// A list that is waiting to be rebuilt is not drawn while the menu is alive, unless a message
// forces it. Beyond that, the runloop must not be idle and the display must have an update
// pending.
bool redraw_is_due()
{
    const bool list_is_stale = menu_entries_ctl(MENU_ENTRIES_CTL_NEEDS_REFRESH) &&
                               menu_driver_ctl(KESTA_MENU_CTL_IS_ALIVE) &&
                               !menu_display_get<bool>(MENU_DISPLAY_CTL_MSG_FORCE);
    return !list_is_stale && !runloop_ctl(RUNLOOP_CTL_IS_IDLE) &&
           menu_display_ctl(MENU_DISPLAY_CTL_UPDATE_PENDING);
}

// Called for each picture, so a size or font set elsewhere takes effect with the next one.
// lumo_init must set its values before it calls this.
void adopt_display_state()
{
    lumo_canvas_resize(framebuffer, menu_display_get<unsigned>(MENU_DISPLAY_CTL_WIDTH),
                       menu_display_get<unsigned>(MENU_DISPLAY_CTL_HEIGHT));
    framebuffer.font = menu_display_get<const uint8_t *>(MENU_DISPLAY_CTL_FONT_FB);
}

// ---- The operations

void lumo_render(void *data)
{
    lumo_t &lumo = record(data);
    // The exchange stands first so that it runs on each call and always uses up the flag. With the
    // operands swapped, a redraw that was due anyway would leave the flag set for one more
    // picture. It also has to be cleared before draw_screen, which sets it again after showing a
    // message.
    if (!std::exchange(lumo.force_redraw, false) && !redraw_is_due())
        return;
    adopt_display_state();
    // Tells lumo_set_texture that there is a new picture to hand to the video driver.
    menu_display_ctl(MENU_DISPLAY_CTL_SET_FRAMEBUFFER_DIRTY_FLAG);
    // Cleared before drawing, since texts may set it again while they are made, as counter_text in
    // value_rows.cpp does.
    menu_animation_ctl(MENU_ANIMATION_CTL_CLEAR_ACTIVE);

    const menu_settings &menu = config_get_ptr()->menu;
    // Input is handled before drawing, so a drag already shows in this picture.
    if (menu.pointer.enable)
        follow_pointer(lumo);
    if (menu.mouse.enable)
        report_entry_at(menu_input_mouse_state(MENU_MOUSE_Y_AXIS), MENU_INPUT_CTL_MOUSE_PTR);
    set_list_start(menu_renderer_first_row()); // the list may have become shorter
    draw_screen(lumo);
}

void lumo_set_texture()
{
    // The picture goes to the driver once per drawing and not once per call.
    if (!menu_display_ctl(MENU_DISPLAY_CTL_GET_FRAMEBUFFER_DIRTY_FLAG))
        return;
    menu_display_ctl(MENU_DISPLAY_CTL_UNSET_FRAMEBUFFER_DIRTY_FLAG);
    video_driver_set_texture_frame(framebuffer.pixels.data(), false, framebuffer.width,
                                   framebuffer.height, 1);
}

void lumo_set_message(void *data, const std::string &message)
{
    // An empty message does not remove one that is still waiting to be drawn.
    if (message.empty())
        return;
    // The text is copied, because it is drawn only at the next render.
    record(data).msgbox = message;
    record(data).force_redraw = true;
}

void *lumo_init()
{
    menu_display_set<unsigned>(MENU_DISPLAY_CTL_SET_WIDTH, WIDTH);
    menu_display_set<unsigned>(MENU_DISPLAY_CTL_SET_HEIGHT, HEIGHT);
    menu_display_set<unsigned>(MENU_DISPLAY_CTL_SET_HEADER_HEIGHT, HEADER_ROWS * LUMO_CELL_HEIGHT);
    // A pixel takes two bytes, so a line of 320 is 640 bytes long.
    menu_display_set<size_t>(MENU_DISPLAY_CTL_SET_FB_PITCH, WIDTH * sizeof(uint16_t));
    menu_display_set(MENU_DISPLAY_CTL_SET_FONT_FB, bitmap_bin.data());
    adopt_display_state();
    set_list_start(0);
    return new lumo_t;
}

void lumo_free(void *data)
{
    menu_display_set(MENU_DISPLAY_CTL_SET_FONT_DATA_INIT, false);
    // The canvas outlives the record, so it has to be emptied separately here.
    framebuffer = {};
    delete &record(data);
}

void lumo_navigation_clear(void *data, bool)
{
    set_list_start(0);
    // Must go back together with the list, or the next drag would carry on from the old distance
    // and jump away from the top.
    record(data).scroll_y = 0;
}

void lumo_navigation_set(void *, bool scroll)
{
    if (scroll)
        centre_selection();
}

int lumo_pointer_tap(void *, const menu_ctx_pointer_t &tap)
{
    // The header's height is the one lumo_init set, in pixels like the tap. A tap anywhere on it
    // goes back, not just one on the "BACK" text.
    if (tap.y < menu_display_get<unsigned>(MENU_DISPLAY_CTL_HEADER_HEIGHT))
        return menu_entry_go_back();
    return menu_renderer_tap_entry(tap);
}

} // namespace

// The lambdas take `auto...` so that the same body converts to function pointers with different
// parameters. Apart from navigation_clear, which goes to the top, a new list or a jump within it
// brings the selection to the middle as far as the list's ends allow.
const menu_ctx_driver_t menu_ctx_lumo = {
    .set_texture = lumo_set_texture,
    .render_messagebox = lumo_set_message,
    .iterate = generic_menu_iterate,
    .render = lumo_render,
    .init = lumo_init,
    .free = lumo_free,
    .populate_entries = [](auto...) { centre_selection(); },
    .navigation_clear = lumo_navigation_clear,
    .navigation_set = lumo_navigation_set,
    .navigation_set_last = [](auto...) { centre_selection(); },
    .navigation_descend_alphabet = [](auto...) { centre_selection(); },
    .navigation_ascend_alphabet = [](auto...) { centre_selection(); },
    .lists_init = generic_menu_init_list,
    .ident = "lumo",
    .environ_cb = [](menu_environ_cb type, void *, void *) { return type == MENU_ENVIRON_NONE; },
    .pointer_tap = lumo_pointer_tap,
};
