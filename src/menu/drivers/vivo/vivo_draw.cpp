// One frame of vivo. Positions are pixels from the top left corner of the window.
#include "menu/drivers/vivo/vivo.h"

#include "menu/drivers/menu_draw.h"
#include "menu/drivers/menu_renderer.h"
#include "menu/drivers/menu_tabbed.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

constexpr float VEIL = 0.75f; // the opacity of what lets the picture behind it show

constexpr menu_quad_colors black_bg = menu_quad_color(0, 0, 0, VEIL);
constexpr menu_quad_colors blue_bg = menu_quad_color(0.13f, 0.59f, 0.95f, 1);
constexpr menu_quad_colors lightblue_bg = menu_quad_color(0.89f, 0.95f, 0.99f, 1);
constexpr menu_quad_colors pure_white = menu_quad_color(1, 1, 1, 1);
constexpr menu_quad_colors white_bg = menu_quad_color(0.98f, 0.98f, 0.98f, 1);
constexpr menu_quad_colors white_transp_bg = menu_quad_with_alpha(white_bg, 0.9f);
constexpr menu_quad_colors wallpaper_bg = menu_quad_with_alpha(white_bg, 0.3f);
constexpr menu_quad_colors grey_bg = menu_quad_color(0.78f, 0.78f, 0.78f, 1);
// Black in all four corners; the alpha is 0 in the first two and 0.2 in the last two, which makes
// the gradient.
constexpr menu_quad_colors shadow_bg = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0.2f};

constexpr uint32_t LIST_TEXT_COLOR = 0x212121FF;
constexpr uint32_t TITLE_COLOR = 0xFFFFFFFF;

constexpr int POINTER_OFFSET = 16;      // a row answers to a pointer this far below it
constexpr int TAB_MARKER_SHARE = 16;    // of the header's height
constexpr int COLUMN_GAP = 2;           // in characters
constexpr float FRAME_RATE = 60;        // the pointer's speed is in pixels a second
constexpr float SPEED_RETAINED = 0.96f; // from one frame to the next

constexpr unsigned FRAMES_PER_TICKER_STEP = 20;
constexpr unsigned FRAMES_PER_TITLE_STEP = 100;

// The height of the whole list in pixels, whether or not it is in sight.
int content_height(const vivo_handle_t &vivo)
{
    return menu_entries_get_size() * vivo.line_height;
}

// What the header and the tabs leave for the list.
int list_height(const vivo_handle_t &vivo)
{
    // Can be zero or negative in a very low window, which the scrollbar checks for.
    return menu_window_size().height - vivo.header_height - vivo.tabs_height;
}

// With a header of 60, rows of 60 and an offset of 420, row 10 starts at 240. Asking for row + 1
// gives the lower edge of a row, even of the last one.
float row_top(const vivo_handle_t &vivo, size_t row)
{
    return vivo.header_height - vivo.scroll_y + static_cast<float>(row) * vivo.line_height;
}

// The characters that fit between the margins.
int columns(const vivo_handle_t &vivo)
{
    // A window 1000 wide with margins of 20 and glyphs of 12 has 80 columns.
    return (menu_window_size().width - 2 * vivo.margin) / vivo.glyph_width;
}

void fill(const vivo_handle_t &vivo, const menu_rect &rect, const menu_quad_colors &colors)
{
    menu_draw_quad(rect, vivo.textures.white, colors);
}

void fill_band(const vivo_handle_t &vivo, float y, int height, const menu_quad_colors &colors)
{
    fill(vivo, {0, y, menu_window_size().width, height}, colors);
}

void draw_icon(const vivo_handle_t &vivo, uintptr_t texture, float x, float y)
{
    menu_draw_quad({x, y, vivo.icon_size, vivo.icon_size}, texture, pure_white);
}

// `y` is the middle of the line.
void draw_text(const std::string &text, float x, float y, uint32_t color,
               text_alignment align = TEXT_ALIGN_LEFT)
{
    const int font_size = menu_display_get<int>(MENU_DISPLAY_CTL_FONT_SIZE);
    // The font driver wants a baseline, which lies about a third of the font size below the
    // middle: 246 for a line centred on 240 in a font of 20.
    menu_draw_text(text, x, y + font_size / 3, color, align);
}

// True when a game or a wallpaper shows through.
bool draw_background(const vivo_handle_t &vivo)
{
    if (menu_display_ctl(MENU_DISPLAY_CTL_RUZIDAZE_RUNNING)) {
        menu_draw_background(vivo.textures.white, white_transp_bg, white_bg, false);
        return true;
    }
    // Changes display state that outlasts this function; vivo_frame() restores it at its end.
    menu_display_set(MENU_DISPLAY_CTL_CLEAR_COLOR, menu_display_ctx_clearcolor_t{1, 1, 1, VEIL});
    if (vivo.textures.bg)
        menu_draw_background(vivo.textures.bg, wallpaper_bg, white_bg, true);
    return vivo.textures.bg;
}

void vivo_render_label_value(const vivo_handle_t &vivo, const menu_entry_t &entry, float y,
                             bool selected)
{
    const uint64_t step = menu_renderer_frame_count() / FRAMES_PER_TICKER_STEP;
    // The value gets at most half of the columns and the label the rest. Of 80 columns, a value of
    // 50 characters gets 40 and its label 38, while one of 2 leaves 76 for the label.
    const int value_width = std::min<int>(entry.value.size(), columns(vivo) / 2);
    const int label_width = columns(vivo) - COLUMN_GAP - value_width;
    const float middle = y + vivo.line_height / 2;
    draw_text(menu_animation_ticker(entry.path, label_width, step, selected), vivo.margin, middle,
              LIST_TEXT_COLOR);

    const int right = menu_window_size().width - vivo.margin;
    const menu_value_look value =
        menu_tabbed_value_look(entry.value, vivo.textures.list[VIVO_TEXTURE_SWITCH_ON],
                               vivo.textures.list[VIVO_TEXTURE_SWITCH_OFF]);
    draw_icon(vivo, value.icon, right - vivo.icon_size, y);
    // The look decides whether the value is also written out, or whether the icon stands for it.
    if (value.as_text)
        draw_text(menu_animation_ticker(entry.value, value_width, step, selected), right, middle,
                  LIST_TEXT_COLOR, TEXT_ALIGN_RIGHT);
}

void vivo_render_menu_list(vivo_handle_t &vivo)
{
    size_t row = menu_renderer_first_row();
    const int bottom = menu_window_size().height;

    menu_draw_collect_text(vivo.list_block);
    // Rows that lie partly under the header or the tabs are drawn too, since vivo_frame() paints
    // both over them afterwards. The loop ends at the first row that starts below the window.
    for (; row < menu_entries_get_size() && row_top(vivo, row) <= bottom; ++row) {
        // The first row is only a starting point and may lie far above the window; a row is
        // skipped when its lower edge is above the top.
        if (row_top(vivo, row + 1) < 0)
            continue;
        vivo_render_label_value(vivo, menu_entry_get(row), row_top(vivo, row),
                                row == menu_navigation_get_selection());
    }
    // The text collected for the rows has to go out now. If it came after the header and the tabs,
    // it would lie on top of them.
    menu_display_ctl(MENU_DISPLAY_CTL_FONT_FLUSH_BLOCK);
    menu_animation_ctl(MENU_ANIMATION_CTL_SET_ACTIVE); // the list may still be coasting
}

void draw_tabs(const vivo_handle_t &vivo)
{
    const menu_size window = menu_window_size();
    const int top = window.height - vivo.tabs_height;
    fill_band(vivo, top, vivo.tabs_height, white_bg);
    fill_band(vivo, top, 1, grey_bg);

    const int tab_width = window.width / VIVO_SYSTEM_TABS;
    for (size_t tab = 0; tab < VIVO_SYSTEM_TABS; ++tab) {
        // The tab number is added to the start of one of the two icon sets, so both sets must keep
        // the order of the tabs.
        const size_t icons =
            tab == vivo.tab ? VIVO_TEXTURE_TAB_MAIN_ACTIVE : VIVO_TEXTURE_TAB_MAIN_PASSIVE;
        draw_icon(vivo, vivo.textures.list[icons + tab],
                  (tab + 0.5f) * tab_width - vivo.icon_size / 2, top);
    }
    const int marker_height = vivo.header_height / TAB_MARKER_SHARE;
    const float marker_x = tab_width * vivo.tab;
    const float marker_y = window.height - marker_height;
    fill(vivo, {marker_x, marker_y, tab_width, marker_height}, blue_bg);
}

std::string header_text(const vivo_handle_t &vivo)
{
    const uint64_t frame = menu_renderer_frame_count();
    const std::string title = menu_animation_ticker(menu_entries_title(), columns(vivo),
                                                    frame / FRAMES_PER_TITLE_STEP, true);
    if (!config_get_ptr()->menu.core_enable)
        return title;
    // The title has already been shortened when it is measured here. With 80 columns and a title
    // of 20 characters, the core name gets 58.
    const int room = columns(vivo) - COLUMN_GAP - static_cast<int>(title.size());
    return title + " (" +
           menu_animation_ticker(menu_entries_core_name(), room, frame / FRAMES_PER_TICKER_STEP,
                                 true) +
           ")";
}

void draw_header(const vivo_handle_t &vivo)
{
    fill_band(vivo, 0, vivo.header_height, blue_bg);
    fill_band(vivo, vivo.header_height, vivo.shadow_height, shadow_bg);
    const bool back = menu_entries_ctl(MENU_ENTRIES_CTL_SHOW_BACK);
    if (back)
        draw_icon(vivo, vivo.textures.list[VIVO_TEXTURE_BACK], 0, 0);
    // The back icon is as wide as the header is high and starts at the left edge, so the title
    // begins where it ends.
    draw_text(header_text(vivo), back ? vivo.icon_size : vivo.margin, vivo.header_height / 2,
              TITLE_COLOR);
}

void vivo_draw_scrollbar(const vivo_handle_t &vivo)
{
    const float content = content_height(vivo);
    const float total = list_height(vivo);
    // Past this test content is positive, so the divisions below are defined. A list that fits
    // exactly still gets a bar.
    if (total <= 0 || content < total)
        return;
    const int width = vivo.scrollbar_width; // and its margin
    // For 1200 pixels of content in 480, with a width of 5, the bar is 192 - 10 = 182 high. At the
    // furthest offset, 720, it starts at 353 and ends at 535, which is 5 above the lower end of
    // the list under a header of 60. In very long lists the height stops shrinking at the width.
    const int height = std::max<int>(total / content * total - 2 * width, width);
    const float x = menu_window_size().width - 2 * width;
    const float y = vivo.header_height + width + total * vivo.scroll_y / content;
    fill(vivo, {x, y, width, height}, grey_bg);
}

void vivo_render_messagebox(const vivo_handle_t &vivo, const std::string &message)
{
    // Leaving early also keeps the window from being darkened when there is nothing to say.
    if (message.empty())
        return;
    const menu_size window = menu_window_size();
    fill_band(vivo, 0, window.height, black_bg);

    const string_list lines = string_split(message, "\n");
    // Turning 0xAARRGGBB by 8 bits gives 0xRRGGBBAA, the layout of the colours above: 0xFF212121
    // becomes 0x212121FF.
    const uint32_t color = std::rotl(config_get_ptr()->menu.entry_normal_color, 8); // from ARGB
    const int font_size = menu_display_get<int>(MENU_DISPLAY_CTL_FONT_SIZE);
    // The cast keeps the sum signed. Three lines of 20 in a window of 600 are drawn at 270, 290
    // and 310.
    int y = window.height / 2 - static_cast<int>(lines.size()) * font_size / 2;
    for (const string_list_elem &line : lines) {
        draw_text(line.data, window.width / 2, y, color, TEXT_ALIGN_CENTER);
        y += font_size;
    }
}

void point_at(const vivo_handle_t &vivo, int y, menu_input_ctl_state request)
{
    // Subtracting a row's height takes off the header, which is as high as a row. Unscrolled, with
    // rows of 60, y from 76 to 135 gives entry 0 and 136 gives entry 1.
    const float offset = vivo.scroll_y - POINTER_OFFSET + y - vivo.line_height;
    // The sign is tested before the cast, because converting a negative float to unsigned is
    // undefined.
    unsigned entry = offset < 0 ? MENU_NO_ENTRY : static_cast<unsigned>(offset / vivo.line_height);
    menu_input_ctl(request, &entry);
}

// The list moves on after the finger has left it, and slows down.
void coast(vivo_handle_t &vivo)
{
    float speed = 0;
    menu_input_ctl(MENU_INPUT_CTL_POINTER_ACCEL_READ, &speed);
    // A finger moving down gives a positive speed and so a smaller offset. A speed of 600 moves
    // the list by 10 pixels and is written back as 576; after 17 frames it has halved.
    vivo.scroll_y -= speed / FRAME_RATE;
    speed *= SPEED_RETAINED;
    menu_input_ctl(MENU_INPUT_CTL_POINTER_ACCEL_WRITE, &speed);
}

} // namespace

void vivo_render(vivo_handle_t &vivo)
{
    // Comes first because a glide that is under way changes scroll_y, which the rest of the
    // function reads.
    menu_animation_advance();
    menu_tabbed_fit_display();

    const menu_settings &settings = config_get_ptr()->menu;
    if (settings.pointer.enable) {
        point_at(vivo, menu_input_pointer_state(MENU_POINTER_Y_AXIS), MENU_INPUT_CTL_POINTER_PTR);
        coast(vivo);
    }
    if (settings.mouse.enable)
        point_at(vivo, menu_input_mouse_state(MENU_MOUSE_Y_AXIS), MENU_INPUT_CTL_MOUSE_PTR);

    // The tab bar has to be settled before the clamp, since list_height() subtracts it.
    vivo.tabs_height = menu_entries_get_stack_size() == 1 ? vivo.header_height : 0;
    const float furthest = std::max(content_height(vivo) - list_height(vivo), 0);
    // Glides and coasting can both run past an end of the list; this stops them there. With 1200
    // pixels of content and 480 for the list the limit is 720, and a list that fits cannot scroll.
    vivo.scroll_y = std::clamp(vivo.scroll_y, 0.0f, furthest);

    // A list with fewer rows than the window could hold is drawn from row 0;
    // vivo_render_menu_list() skips those that have scrolled out of sight.
    const bool fills_window = menu_entries_get_size() >=
                              static_cast<size_t>(menu_window_size().height / vivo.line_height);
    menu_renderer_set_first_row(fills_window ? vivo.scroll_y / vivo.line_height : 0);
}

void vivo_frame(vivo_handle_t &vivo)
{
    menu_display_ctl(MENU_DISPLAY_CTL_SET_VIEWPORT);
    const bool see_through = draw_background(vivo);
    // The highlight goes down before the list so that the text of the selected row lies on top of
    // it. It is solid over a plain background and lets a game or a wallpaper through.
    fill_band(vivo, row_top(vivo, menu_navigation_get_selection()), vivo.line_height,
              menu_quad_with_alpha(lightblue_bg, see_through ? VEIL : 1));
    vivo_render_menu_list(vivo);

    // Later drawing covers earlier drawing: the header and the tabs hide the ends of the list,
    // messages darken all of that, and the cursor stays on top.
    draw_header(vivo);
    if (vivo.tabs_height > 0)
        draw_tabs(vivo);
    vivo_draw_scrollbar(vivo);

    vivo_render_messagebox(vivo, menu_renderer_keyboard_message());
    // Taking the message out shows it for a single frame; to stay on the screen it has to be sent
    // again for each one.
    vivo_render_messagebox(vivo, std::exchange(vivo.box_message, {}));
    menu_draw_cursor(vivo.textures.list[VIVO_TEXTURE_POINTER], white_bg);
    menu_display_ctl(MENU_DISPLAY_CTL_RESTORE_CLEAR_COLOR);
    menu_display_ctl(MENU_DISPLAY_CTL_UNSET_VIEWPORT);
}
