// One frame of voz. Positions are pixels from the top left corner of the window.
#include "menu/drivers/voz/voz.h"

#include "menu/drivers/menu_draw.h"
#include "menu/drivers/menu_renderer.h"
#include "menu/drivers/menu_tabbed.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <utility>

namespace {

// Works in two passes that share the handle: voz_render advances the tweens and reports which
// entry lies under the pointer or mouse, and voz_frame paints the nodes as the tweens left them.
// Painting goes from back to front, with the outgoing list under the current one and the cursor on
// top of all. Texts and icons pass through two helpers that cap their alpha by the menu's own and
// skip what lies outside the window. Apart from taking the waiting message, painting leaves the
// handle unchanged.
constexpr uint32_t WHITE_TEXT = 0xFFFFFF00; // with the alpha still to come
constexpr unsigned FRAMES_PER_TICKER_STEP = 20;

// In characters.
constexpr int COLUMN_WIDTH = 35;
constexpr int LABEL_WIDTH_ALONE = 70;
constexpr int LABEL_WIDTH_BESIDE_BOXART = 40;

// In spacings from the left margin.
constexpr int BOXART_COLUMN = 5;

menu_quad_colors light(const voz_handle_t &voz, float alpha = 1)
{
    // The smaller alpha wins, they are not multiplied: with the menu at 0.5, a node at 0.85 shows
    // at 0.5 and one at 0.3 stays at 0.3.
    return menu_quad_color(1, 1, 1, std::min(alpha, voz.alpha));
}

bool shows_boxart(const voz_handle_t &voz)
{
    // A loaded picture stays hidden while the setting is off. label_width asks the same question,
    // so labels shorten exactly when the picture shows.
    return config_get_ptr()->menu.boxart_enable && voz.boxart;
}

void voz_draw_text(const voz_handle_t &voz, const std::string &text, float x, float y,
                   float alpha = 1, text_alignment align = TEXT_ALIGN_LEFT)
{
    // Truncated to a byte: 0.5 becomes 127, which fills the low byte of the colour. Anything under
    // 1/255 becomes 0, and the text is skipped.
    const uint8_t opacity = 255 * std::min(alpha, voz.alpha);
    const menu_size window = menu_window_size();
    const int margin = voz.icon.size;
    // Only the anchor is tested, with one icon's size of tolerance, and not the text's extent. A
    // long label anchored further out is dropped whole.
    if (opacity && x >= -margin && x <= window.width + margin && y >= -margin &&
        y <= window.height + margin)
        menu_draw_text(text, x, y, WHITE_TEXT | opacity, align);
}

// Around a point.
void voz_draw_icon(const voz_handle_t &voz, uintptr_t texture, float x, float y, float alpha = 1,
                   float zoom = 1)
{
    const int size = voz.icon.size;
    const menu_rect rect = {x - size / 2.0f, y - size / 2.0f, size, size};
    const menu_size window = menu_window_size();
    // On the left and top an icon is dropped once its middle has left the window, on the right and
    // bottom once its near edge has. The zoom is not taken into account.
    if (std::min(alpha, voz.alpha) > 0 && rect.x >= -(size / 2) && rect.x <= window.width &&
        rect.y + size >= size / 2 && rect.y <= window.height)
        menu_draw_quad(rect, texture, light(voz, alpha), zoom);
}

// The middle of the column in which the selected category and its entries' icons rest.
float icon_column_x(const voz_handle_t &voz)
{
    return voz.margins.screen.left + voz.icon.spacing.horizontal;
}

void draw_background(const voz_handle_t &voz, bool force_transparency)
{
    // The setting is a percentage: 75 gives a shade of 0.75, reached only when the menu itself has
    // faded in that far.
    const float shade = std::min(config_get_ptr()->menu.voz_alpha_factor / 100.0f, voz.alpha);
    menu_draw_background(voz.textures.bg, menu_quad_color(0, 0, 0, shade), light(voz),
                         force_transparency);
}

void draw_corner_texts(const voz_handle_t &voz)
{
    const auto &margins = voz.margins.title;
    const menu_size window = menu_window_size();
    voz_draw_text(voz, voz.title_name, margins.left, margins.top);
    if (config_get_ptr()->menu.timedate_enable)
        voz_draw_text(voz, menu_display_timedate(MENU_TIME_DAY_AND_MINUTES),
                      window.width - margins.left - voz.icon.size / 4, margins.top, 1,
                      TEXT_ALIGN_RIGHT);
    if (const std::optional<std::string> core = menu_entries_get_core_title())
        voz_draw_text(voz, *core, margins.left, window.height - margins.bottom);
}

// ---- The entries

// A list as it is being drawn.
struct column {
    // Only a reference, so the list must outlive the drawing call.
    const file_list_t &entries;
    // Rows before this one are not drawn.
    size_t first;
    size_t current;
    size_t category;
};

uintptr_t entry_icon(const voz_handle_t &voz, const item_file &entry, size_t category)
{
    // An icon of the entry's own comes first, even in a playlist. Failing that, a playlist's entry
    // takes its category's content icon, and anything else the plain file icon.
    const std::optional<voz_texture> icon = voz_icon_get_id(entry, voz.depth);
    // This index relies on voz_refresh_horizontal_list, which clamps both the present and the
    // previous category when playlists disappear.
    if (!icon && category >= VOZ_SYSTEM_TABS)
        return voz.categories.nodes[category].content_icon;
    return voz.textures.list[icon.value_or(VOZ_TEXTURE_FILE)];
}

int label_width(const voz_handle_t &voz, const menu_entry_t &entry)
{
    // A value takes the second column, so its label must end before it, box art or not.
    if (!entry.value.empty())
        return COLUMN_WIDTH;
    return shows_boxart(voz) ? LABEL_WIDTH_BESIDE_BOXART : LABEL_WIDTH_ALONE;
}

void draw_entry(const voz_handle_t &voz, const column &list, size_t index, const voz_node_t &node)
{
    // This is a copy, so shortening the path below does not touch the list.
    menu_entry_t entry = menu_entry_get(index, true, &list.entries);
    if (entry.type == MENU_FILE_CONTENTLIST_ENTRY)
        entry.path = fill_short_pathname_representation(entry.path);
    const menu_value_look value =
        menu_tabbed_value_look(entry.value, voz.textures.list[VOZ_TEXTURE_SWITCH_ON],
                               voz.textures.list[VOZ_TEXTURE_SWITCH_OFF]);

    const float x = icon_column_x(voz) + node.x;
    const float y = voz.margins.screen.top + node.y;
    // Frames 40 to 59 give step 2 and frame 60 gives step 3, so a text too long for its width
    // shifts once in 20 frames.
    const uint64_t step = menu_renderer_frame_count() / FRAMES_PER_TICKER_STEP;
    const auto write = [&](const std::string &text, int width, float left) {
        // Labels fade by their own alpha, apart from the icons, so an entry can show its icon
        // without its text.
        voz_draw_text(voz, menu_animation_ticker(text, width, step, index == list.current),
                      left + voz.margins.label.left, y + voz.margins.label.top, node.label_alpha);
    };
    write(entry.path, label_width(voz, entry), x);
    if (value.as_text)
        write(entry.value, COLUMN_WIDTH, x + voz.margins.setting.left);

    voz_draw_icon(voz, entry_icon(voz, list.entries.list[index], list.category), x, y, node.alpha,
                  node.zoom);
    // Set one icon's size to the right of where a text value's column begins. No zoom is passed,
    // so only the entry's own icon grows.
    voz_draw_icon(voz, value.icon, x + voz.margins.setting.left + voz.icon.size, y, node.alpha);
}

// The entries lie in order from top to bottom, so those above the window need not be visited.
size_t first_in_window(const voz_handle_t &voz, const column &list)
{
    const std::vector<item_file> &entries = list.entries.list;
    const auto is_above = [&](const item_file &entry) {
        const voz_node_t *node = voz_entry_node(entry);
        return node && voz.margins.screen.top + node->y < 0;
    };
    // The first row can lie past the end after the list has shrunk. Clamped, it gives an empty
    // range and nothing is drawn.
    const auto first = entries.begin() + std::min(list.first, entries.size());
    // A binary search, about ten tests for a thousand rows. It holds only while the nodes' heights
    // keep the order of the rows, which any new tween must respect.
    return std::partition_point(first, entries.end(), is_above) - entries.begin();
}

void voz_draw_items(const voz_handle_t &voz, const column &list)
{
    const menu_size window = menu_window_size();
    const float half = voz.icon.size / 2.0f;
    for (size_t i = first_in_window(voz, list); i < list.entries.list.size(); ++i) {
        const voz_node_t *node = voz_entry_node(list.entries.list[i]);
        if (!node)
            continue;
        // Later rows lie lower still, so the loop can end here instead of skipping one by one.
        if (voz.margins.screen.top + node->y - half > window.height)
            return;
        const float x = icon_column_x(voz) + node->x;
        // Checked before draw_entry, which spares invisible rows the work of fetching their entry
        // and texts.
        if ((node->alpha > 0 || node->label_alpha > 0) && x >= 0 && x - half <= window.width)
            draw_entry(voz, list, i, *node);
    }
}

void draw_lists(const voz_handle_t &voz)
{
    const auto &categories = voz.categories;
    // In a deeper screen both lists belong to the selected category. On the top screen the
    // outgoing one may come from another: after a move from 4 to 5 its rows keep the icon of 4.
    const size_t old_category =
        menu_entries_get_stack_size() > 1 ? categories.selection_ptr : categories.selection_ptr_old;
    // It starts at row 0 because the renderer's first row belongs to the current list only.
    voz_draw_items(voz, {voz.selection_buf_old, 0, voz.selection_ptr_old, old_category});
    voz_draw_items(voz, {*menu_entries_get_selection_buf_ptr(), menu_renderer_first_row(),
                         menu_navigation_get_selection(), categories.selection_ptr});
}

// ---- Around the entries

void voz_draw_boxart(const voz_handle_t &voz)
{
    // With a left margin of 100, a spacing of 80 and icons of 64, the picture starts at 100 + 400
    // - 16 = 484.
    const menu_rect rect = {
        voz.margins.screen.left + BOXART_COLUMN * voz.icon.spacing.horizontal - voz.icon.size / 4,
        voz.margins.screen.top + voz.icon.size, static_cast<int>(voz.boxart_width),
        static_cast<int>(voz.boxart_height)};
    menu_draw_quad(rect, voz.boxart, light(voz));
}

void voz_frame_horizontal_list(const voz_handle_t &voz)
{
    float x = icon_column_x(voz) + voz.x + voz.categories.x_pos;
    for (const voz_node_t &node : voz.categories.nodes) {
        voz_draw_icon(voz, node.icon, x, voz.margins.screen.top, node.alpha, node.zoom);
        // Advances for invisible categories too, so a place depends on the index alone. With x_pos
        // at minus two spacings, category 2 stands in the icon column.
        x += voz.icon.spacing.horizontal;
    }
}

void draw_clock_and_arrow(const voz_handle_t &voz)
{
    const float half = voz.icon.size / 2.0f;
    if (config_get_ptr()->menu.timedate_enable)
        voz_draw_icon(voz, voz.textures.list[VOZ_TEXTURE_CLOCK], menu_window_size().width - half,
                      half);
    // The fixed arguments give the resting height of a selected first entry, so the arrow stays
    // put while the rows move past it.
    voz_draw_icon(voz, voz.textures.list[VOZ_TEXTURE_ARROW],
                  icon_column_x(voz) + voz.x + voz.icon.size,
                  voz.margins.screen.top + voz_item_y(voz, 0, 0), voz.textures.arrow.alpha);
}

void voz_render_messagebox_internal(const voz_handle_t &voz, const std::string &message)
{
    const string_list lines = string_split(message, "\n");
    // This is called on each frame, and without lines the screen must not be shaded.
    if (lines.empty())
        return;
    // A second background over the finished screen sets the message apart from it.
    draw_background(voz, true);

    const menu_size window = menu_window_size();
    const int font_size = menu_display_get<int>(MENU_DISPLAY_CTL_FONT_SIZE);
    const int first_length = lines[0].data.size();
    // The width is estimated from the first line, at half the font size per byte: 20 bytes at size
    // 32 start 160 pixels left of the middle. The other lines share that left edge, which is never
    // less than 0.
    const int x = std::max(window.width / 2 - first_length * font_size / 4, 0);
    int y = window.height / 2 - static_cast<int>(lines.size()) * font_size / 2;
    for (const string_list_elem &line : lines) {
        voz_draw_text(voz, line.data, x, y);
        y += font_size;
    }
}

// Reports the entry at a height, if any. Where two overlap, that is the lower.
void point_at(const voz_handle_t &voz, int y, menu_input_ctl_state request)
{
    const size_t current = menu_navigation_get_selection();
    // Uses resting places instead of the nodes' present ones, so a running tween does not change
    // which entry is hit.
    const auto top = [&](size_t i) { return voz.margins.screen.top + voz_item_y(voz, i, current); };
    // Walks from the selection, which is on the screen, to the first entry that starts lower.
    unsigned entry = std::min(current, menu_entries_get_size());
    while (entry > 0 && top(entry - 1) >= y)
        entry--;
    // Only one of the two loops has work to do. Afterwards the entry is the first whose top is at
    // or below the pointer, or the size of the list.
    while (entry < menu_entries_get_size() && top(entry) < y)
        entry++;
    // The candidate is the one before, hence the decrement inside the test. With tops at 100 and
    // 164, icons of 64 and the pointer at 150, the walk ends at 1 and entry 0 is reported. If it
    // ends at 0, nothing is, and the wrapped index goes unused.
    if (entry-- > 0 && y < top(entry) + voz.icon.size)
        menu_input_ctl(request, &entry);
}

} // namespace

void voz_render(voz_handle_t &voz)
{
    menu_animation_advance();

    const menu_settings &settings = config_get_ptr()->menu;
    if (settings.pointer.enable)
        point_at(voz, menu_input_pointer_state(MENU_POINTER_Y_AXIS), MENU_INPUT_CTL_POINTER_PTR);
    if (settings.mouse.enable)
        point_at(voz, menu_input_mouse_state(MENU_MOUSE_Y_AXIS) + MENU_CURSOR_SIZE / 2,
                 MENU_INPUT_CTL_MOUSE_PTR);

    // A shorter list may have replaced the one this row was counted in. An empty list also lands
    // here and gets 0.
    if (menu_renderer_first_row() >= menu_entries_get_size())
        menu_renderer_set_first_row(0);
    menu_animation_ctl(MENU_ANIMATION_CTL_CLEAR_ACTIVE);
}

void voz_frame(voz_handle_t &voz)
{
    menu_draw_collect_text(voz.raster_block);
    draw_background(voz, false);
    draw_corner_texts(voz);
    draw_lists(voz);
    if (shows_boxart(voz))
        voz_draw_boxart(voz);
    draw_clock_and_arrow(voz);
    voz_frame_horizontal_list(voz);
    // The texts collected so far are drawn now, so that the message's background covers them.
    menu_display_ctl(MENU_DISPLAY_CTL_FONT_FLUSH_BLOCK);

    // A waiting message goes before the keyboard's and is emptied as it is taken, so it lasts one
    // frame unless it is sent again.
    voz_render_messagebox_internal(voz, voz.box_message.empty()
                                            ? menu_renderer_keyboard_message()
                                            : std::exchange(voz.box_message, {}));
    menu_draw_cursor(voz.textures.list[VOZ_TEXTURE_POINTER], light(voz));
    menu_display_ctl(MENU_DISPLAY_CTL_UNSET_VIEWPORT);
}
