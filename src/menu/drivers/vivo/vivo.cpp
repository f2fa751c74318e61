// vivo's table: its life, its tabs and screens, and where its list scrolls to.
#include "menu/drivers/vivo/vivo.h"

#include "gfx/video_driver.h"
#include "menu/drivers/menu_draw.h"
#include "menu/drivers/menu_renderer.h"
#include "menu/drivers/menu_tabbed.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_hash.h"
#include "menu/menu_iterate.h"
#include "menu/menu_navigation.h"
#include "menu/screens/screens.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/file/file_path.h"

#include <algorithm>

namespace {

constexpr std::string_view MAIN_MENU_ACTIONS[] = {
    "load_content",     "load_recent",       "add_content",    "online_updater",
    "information_list", "restart_kestavane", "configurations", "save_current_config",
    "save_new_config",  "help_list",         "quit_kestavane"};

// Indexed by vivo_system_tab, so the order must follow that enum.
constexpr menu_tab_screen TAB_SCREENS[VIVO_SYSTEM_TABS] = {
    {MENU_TEXT_MAIN_MENU, MENU_SETTINGS},
    {MENU_TEXT_PLAYLISTS_TAB, MENU_PLAYLISTS_TAB},
    {MENU_TEXT_SETTINGS_TAB, MENU_SETTINGS},
};

// Indexed by vivo_texture. A name in the wrong place would load without complaint and show up as
// the wrong icon.
constexpr std::string_view ICON_FILES[VIVO_TEXTURE_LAST] = {"pointer.png",
                                                            "back.png",
                                                            "on.png",
                                                            "off.png",
                                                            "main_tab_active.png",
                                                            "playlists_tab_active.png",
                                                            "settings_tab_active.png",
                                                            "main_tab_passive.png",
                                                            "playlists_tab_passive.png",
                                                            "settings_tab_passive.png"};

// The pointer is the one that vivo_init() returned; it must not be null.
vivo_handle_t &record(void *userdata)
{
    return *static_cast<vivo_handle_t *>(userdata);
}

std::string asset_path(std::string_view name)
{
    return fill_pathname_join(fill_pathname_join(config_get_ptr()->assets_directory, "vivo"), name);
}

// ---- Life

// A row is a third of an inch high, which suits a finger.
void vivo_layout(vivo_handle_t &vivo)
{
    // At 180 DPI the font is 20 pixels high, the header, the icons and the rows 60, and the shadow
    // and the scrollbar 5.
    const float dpi = menu_display_get<float>(MENU_DISPLAY_CTL_GET_DPI);
    const int font_size = dpi / 9;
    vivo.header_height = vivo.icon_size = dpi / 3;
    // Never 0, because scrolling and pointing divide by it.
    vivo.line_height = std::max(vivo.header_height, 1);
    vivo.margin = font_size;
    vivo.shadow_height = vivo.scrollbar_width = dpi / 36;
    menu_display_set<unsigned>(MENU_DISPLAY_CTL_SET_HEADER_HEIGHT, vivo.header_height);
    menu_display_set(MENU_DISPLAY_CTL_SET_FONT_SIZE, font_size);

    menu_font_load(asset_path("Roboto-Regular.ttf"));
    const int measured = menu_text_width("a");
    // Without a usable measurement the width is taken as three quarters of the font size, 15 for a
    // font of 20. It stays at least 1 because the number of columns is found by dividing by it.
    vivo.glyph_width = measured > 0 ? measured : std::max(font_size * 3 / 4, 1);
}

// The record made here belongs to the menu until vivo_free() deletes it. Its textures start at
// zero and are loaded in vivo_context_reset().
void *vivo_init()
{
    if (!menu_display_ctl(MENU_DISPLAY_CTL_INIT_FIRST_DRIVER))
        return nullptr;
    auto *vivo = new vivo_handle_t;
    vivo_layout(*vivo);
    return vivo;
}

void vivo_free(void *userdata)
{
    // Comes before the delete: the record contains list_block, and a binding left in the font
    // driver would point into freed memory.
    font_driver_bind_block(nullptr, nullptr);
    delete &record(userdata);
}

void vivo_context_reset(void *userdata)
{
    vivo_handle_t &vivo = record(userdata);
    // vivo_context_destroy() has given up the font, so the layout is done again, which loads it
    // and follows a DPI that has changed.
    vivo_layout(vivo);
    menu_texture_load_white(vivo.textures.white);
    for (size_t icon = 0; icon < VIVO_TEXTURE_LAST; ++icon)
        menu_texture_load_file(vivo.textures.list[icon], asset_path(ICON_FILES[icon]));
    // The old wallpaper goes before another is requested; the picture itself is taken in by
    // vivo_load_image().
    video_driver_texture_unload(&vivo.textures.bg);
    menu_wallpaper_request(config_get_ptr()->menu.wallpaper);
}

void vivo_context_destroy(void *userdata)
{
    vivo_handle_t &vivo = record(userdata);
    for (uintptr_t &texture : vivo.textures.list)
        video_driver_texture_unload(&texture);
    video_driver_texture_unload(&vivo.textures.bg);
    video_driver_texture_unload(&vivo.textures.white);
    menu_display_ctl(MENU_DISPLAY_CTL_FONT_MAIN_DEINIT);
}

bool vivo_load_image(void *userdata, const texture_image *image, menu_image_type type)
{
    // A null image or one of another type is passed over, and the result is still true.
    if (image && type == MENU_IMAGE_WALLPAPER)
        menu_texture_load_image(record(userdata).textures.bg, *image);
    return true;
}

void vivo_get_message(void *userdata, const std::string &message)
{
    // An empty message does not wipe out one that is waiting. A second one in the same frame
    // replaces the first, as there is room for one until vivo_frame() takes it.
    if (!message.empty())
        record(userdata).box_message = message;
}

// ---- Scrolling

// The offset that brings the selection to the middle of the window, or just above it, but in a low
// window no further than to the header.
float vivo_get_scroll(const vivo_handle_t &vivo)
{
    // With a window of 600 and rows of 60, half is 5. Selections 0 to 4 give no offset; selection
    // 10 gives first = 7, an offset of 420, which puts the row at 240 under a header of 60. The
    // test against half keeps the unsigned subtraction from wrapping, and the cap at the selection
    // matters when half is 0 or 1.
    const size_t selection = menu_navigation_get_selection();
    const size_t half = menu_window_size().height / vivo.line_height / 2;
    const size_t first = selection < half ? 0 : std::min(selection + 2 - half, selection);
    return static_cast<float>(first) * vivo.line_height;
}

// For every kind of move, whatever else it tells.
template <typename... Details> void scroll_to_selection(void *userdata, Details...)
{
    vivo_handle_t &vivo = record(userdata);
    // The glide changes scroll_y over the coming frames, and vivo_render() clamps it each time, so
    // the target may lie beyond the end of the list.
    menu_tabbed_glide(vivo.scroll_y, vivo_get_scroll(vivo));
}

// A glide that is under way would carry the list off again.
void jump_to(vivo_handle_t &vivo, float scroll_y)
{
    // The glide is named by the address of the number it moves, so this has to be the same field
    // that scroll_to_selection() hands over.
    float *const subjects[] = {&vivo.scroll_y};
    menu_animation_ctx_subject_t request = {subjects};
    menu_animation_ctl(MENU_ANIMATION_CTL_KILL_BY_SUBJECT, &request);
    vivo.scroll_y = scroll_y;
}

void vivo_navigation_set(void *userdata, bool scroll)
{
    if (scroll)
        scroll_to_selection(userdata);
}

void vivo_navigation_clear(void *userdata, bool)
{
    // Set here as well because it would otherwise keep its old value until the next vivo_render().
    menu_renderer_set_first_row(0);
    jump_to(record(userdata), 0);
}

void vivo_populate_entries(void *userdata, std::string_view, std::string_view, unsigned)
{
    vivo_handle_t &vivo = record(userdata);
    // A jump and not a glide, since the old offset belonged to the previous list.
    jump_to(vivo, vivo_get_scroll(vivo));
}

// ---- Tabs and screens

void choose_tab(vivo_handle_t &vivo, size_t tab)
{
    vivo.tab = tab;
    // A row number from the old tab means nothing in the new one, which may be shorter.
    menu_navigation_set_selection(0);
    menu_tabbed_set_screen(TAB_SCREENS[tab]);
}

void vivo_list_cache(void *userdata, menu_list_type type, menu_action action)
{
    vivo_handle_t &vivo = record(userdata);
    if (type == MENU_LIST_HORIZONTAL)
        choose_tab(vivo, menu_tabbed_neighbour(vivo.tab, VIVO_SYSTEM_TABS, action));
}

size_t vivo_list_get_size(void *, menu_list_type type)
{
    if (type == MENU_LIST_TABS)
        return VIVO_SYSTEM_TABS - 1; // those after the main menu
    return type == MENU_LIST_PLAIN ? menu_entries_get_stack_size() : 0;
}

bool vivo_list_push(void *, menu_displaylist_info_t &info, unsigned kind)
{
    // False leaves a kind of list to the caller, with info untouched.
    if (kind == DISPLAYLIST_MAIN_MENU) {
        menu_tabbed_build_main_menu(info, MAIN_MENU_ACTIONS);
    } else if (kind == DISPLAYLIST_LOAD_CONTENT_LIST) {
        // The collections have a tab of their own.
        menu_entries_ctl(MENU_ENTRIES_CTL_CLEAR, info.list);
        screen_push_file_choices(info);
        info.need_push = info.need_refresh = true;
    } else {
        return false;
    }
    return true;
}

int tap_tab(vivo_handle_t &vivo, const menu_ctx_pointer_t &tap)
{
    // A window 1000 wide gives tabs of 333, so x = 999 divides to 3 and has to be brought back to
    // the last tab, 2. The width is at least 1 to keep the division defined in a tiny window.
    const size_t tab_width = std::max<size_t>(menu_window_size().width / VIVO_SYSTEM_TABS, 1);
    choose_tab(vivo, std::min(tap.x / tab_width, VIVO_SYSTEM_TABS - 1));
    // Not through the selected row's callback: an empty tab could never be left.
    return deferred_push_content_list(menu_entries_get_selection_buf_ptr(),
                                      menu_entries_get_menu_stack_ptr());
}

int vivo_pointer_tap(void *userdata, const menu_ctx_pointer_t &tap)
{
    vivo_handle_t &vivo = record(userdata);
    const int64_t y = tap.y;
    // The header is tested first, then the tab bar, and what is left goes to the list. In a window
    // of 600 with tabs of 60, y = 541 is the first that hits a tab. While the bar is hidden its
    // area belongs to the rows.
    if (y < vivo.header_height)
        return menu_entry_go_back();
    if (vivo.tabs_height > 0 && y > menu_window_size().height - vivo.tabs_height)
        return tap_tab(vivo, tap);
    return menu_renderer_tap_entry(tap);
}

} // namespace

// The moves share scroll_to_selection(), whose parameter pack takes on the signature of each slot
// and ignores the extra arguments. The lambdas turn the untyped pointer into the record for the
// functions in vivo_draw.cpp.
const menu_ctx_driver_t menu_ctx_vorerezaza = {
    .render_messagebox = vivo_get_message,
    .iterate = generic_menu_iterate,
    .render = [](void *userdata) { vivo_render(record(userdata)); },
    .frame = [](void *userdata) { vivo_frame(record(userdata)); },
    .init = vivo_init,
    .free = vivo_free,
    .context_reset = vivo_context_reset,
    .context_destroy = vivo_context_destroy,
    .populate_entries = vivo_populate_entries,
    .navigation_clear = vivo_navigation_clear,
    .navigation_set = vivo_navigation_set,
    .navigation_set_last = scroll_to_selection,
    .navigation_descend_alphabet = scroll_to_selection,
    .navigation_ascend_alphabet = scroll_to_selection,
    .lists_init = generic_menu_init_list,
    .list_cache = vivo_list_cache,
    .list_push = vivo_list_push,
    .list_get_selection = [](void *userdata) { return record(userdata).tab; },
    .list_get_size = vivo_list_get_size,
    .list_set_selection = scroll_to_selection<file_list_t &>,
    .load_image = vivo_load_image,
    .ident = "vivo",
    .pointer_tap = vivo_pointer_tap,
};
