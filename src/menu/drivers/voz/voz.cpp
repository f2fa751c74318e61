// voz's table: its life, its lists and categories, and what each event of the menu sets moving.
#include "menu/drivers/voz/voz.h"

#include "menu/drivers/menu_draw.h"
#include "menu/drivers/menu_renderer.h"
#include "menu/drivers/menu_tabbed.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_hash.h"
#include "menu/menu_iterate.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/formats/image.h"

#include <algorithm>

namespace {

// Serves the menu's events through a table of callbacks, most of which turn an untyped pointer
// back into the one handle that voz_init allocates and voz_free deletes. A change of category
// takes two steps: voz_list_cache copies the outgoing screen and selects the neighbour, then
// voz_populate_entries notices that the selection differs from active.idx_old and starts the
// slide. The prevent-populate flag carries a wish between events: voz_toggle and a refresh of the
// playlists set it, and the next populate reads and clears it. Categories are numbered with the
// system tabs first and the playlist files after them, so the nodes and the playlist list must be
// resized together.
constexpr std::string_view MAIN_MENU_ACTIONS[] = {
    "load_content",        "add_content",       "online_updater",
    "information_list",    "restart_kestavane", "configurations",
    "save_current_config", "save_new_config",   "help_list",
    "quit_kestavane",      "shutdown",          "reboot"};

// The last is that of every playlist.
constexpr menu_tab_screen CATEGORY_SCREENS[VOZ_SYSTEM_TABS + 1] = {
    {MENU_TEXT_MAIN_MENU, MENU_SETTINGS},
    {MENU_TEXT_SETTINGS_TAB, MENU_SETTINGS_TAB},
    {MENU_TEXT_HISTORY_TAB, MENU_HISTORY_TAB},
    {MENU_TEXT_ADD_TAB, MENU_ADD_TAB},
    {MENU_TEXT_HORIZONTAL_MENU, MENU_SETTING_HORIZONTAL_MENU},
};

voz_handle_t &record(void *userdata)
{
    return *static_cast<voz_handle_t *>(userdata);
}

// ---- The categories

void choose_category(voz_handle_t &voz, size_t category)
{
    voz.categories.selection_ptr = category;
    // Any playlist is folded onto the last row: with four system tabs, category 6 takes row 4.
    menu_tabbed_set_screen(CATEGORY_SCREENS[std::min<size_t>(category, VOZ_SYSTEM_TABS)]);
}

void voz_set_title(voz_handle_t &voz)
{
    if (voz.categories.selection_ptr < VOZ_SYSTEM_TABS) {
        voz.title_name = menu_entries_title();
    } else {
        // Category 5 is playlist row 1, since 4 tabs come first. The title is a copy, so cutting
        // the extension leaves the list's path whole.
        voz.title_name =
            voz.horizontal_list.list[voz.categories.selection_ptr - VOZ_SYSTEM_TABS].path;
        path_remove_extension(voz.title_name);
    }
}

// The list is built but not processed: it is no screen, so the cursor must not be fitted to it.
void voz_init_horizontal_list(voz_handle_t &voz)
{
    voz.horizontal_list = {};
    menu_displaylist_info_t info = {.list = &voz.horizontal_list,
                                    .path = config_get_ptr()->playlist_directory,
                                    .label = "select_from_collection",
                                    .exts = "lpl",
                                    .type_default = MENU_FILE_PLAIN,
                                    .flags = SL_FLAG_ALLOW_EMPTY_LIST};
    menu_displaylist_ctl(DISPLAYLIST_DATABASE_PLAYLISTS_HORIZONTAL, &info);
    // Without the folder the browser offers drives, or a notice.
    std::erase_if(voz.horizontal_list.list,
                  [](const item_file &row) { return row.type != MENU_FILE_PLAYLIST_COLLECTION; });

    // Tweens hold pointers into the nodes, and resizing may move or destroy these, so all of them
    // are stopped first. Three playlists give seven nodes. Added ones are invisible, with zero
    // alpha, until they are placed.
    std::ranges::for_each(voz.categories.nodes, voz_node_stop);
    voz.categories.nodes.resize(VOZ_SYSTEM_TABS + voz.horizontal_list.list.size());
}

void voz_refresh_horizontal_list(voz_handle_t &voz)
{
    // The icon handles live in the category nodes, so they are released before the rebuild can
    // drop a node, and loaded once the new nodes exist.
    voz_unload_playlist_icons(voz);
    voz_init_horizontal_list(voz);
    voz_load_playlist_icons(voz);

    // The selected category may be gone, or another playlist may have taken its place.
    auto &categories = voz.categories;
    // This cannot wrap below zero, because the system tabs keep their nodes even without
    // playlists.
    const size_t last = categories.nodes.size() - 1;
    // Tested on the index as it was before clamping, so a screen whose playlist has just vanished
    // is rebuilt too. The system tabs do not show a playlist's rows and are left alone.
    if (categories.selection_ptr >= VOZ_SYSTEM_TABS) {
        menu_driver_ctl(KESTA_MENU_CTL_SET_PREVENT_POPULATE);
        menu_entries_request_refresh();
    }
    // With category 6 selected and two playlists left, the last is 5 and becomes the selection.
    // With none left it is 3, the add tab.
    choose_category(voz, std::min(categories.selection_ptr, last));
    categories.selection_ptr_old = std::min(categories.selection_ptr_old, last);
    // With both equal to the selection, the next populate sees no change of category and does not
    // slide.
    categories.active = {categories.selection_ptr, categories.selection_ptr};
    voz_place_categories(voz);
}

// ---- The lists

void voz_list_insert(void *userdata, file_list_t &list, std::string_view, std::string_view,
                     size_t index)
{
    // The row owns its node through the userdata. It starts at rest, relative to the selection at
    // the time of the insertion.
    const auto node = std::make_shared<voz_node_t>();
    voz_node_place(record(userdata), *node, index, menu_navigation_get_selection());
    file_list_set_userdata(list, index, node);
}

// The last parameter is ignored. It is there to fit the table's slot, and its default lets
// voz_list_clear leave it out.
void voz_list_free(file_list_t &list, size_t index, size_t = 0)
{
    if (voz_node_t *node = voz_entry_node(list.list[index]))
        voz_node_stop(*node);
    file_list_free_userdata(list, index);
}

// Stops and releases the nodes only. The rows themselves stay in the list.
void voz_list_clear(file_list_t &list)
{
    for (size_t i = 0; i < list.list.size(); ++i)
        voz_list_free(list, i);
}

// The copy gets nodes of its own, since it moves away while the original's place is taken.
void voz_list_deep_copy(const file_list_t &source, file_list_t &target)
{
    // The target may still be moving from the previous transition, so its tweens are ended before
    // its nodes are replaced.
    voz_list_clear(target);
    file_list_copy(source, target);
    for (item_file &entry : target.list) {
        // The new node starts with the place and alpha the original has at this moment, but
        // without its tweens, which go on pointing at the original. Rows without a node stay
        // without one.
        if (const voz_node_t *node = voz_entry_node(entry))
            entry.userdata = std::make_shared<voz_node_t>(*node);
    }
}

void voz_list_cache(void *userdata, menu_list_type type, menu_action action)
{
    voz_handle_t &voz = record(userdata);
    // This must run while the selection buffer still holds the outgoing screen, and the cursor is
    // saved with it, because both are drawn together later.
    voz_list_deep_copy(*menu_entries_get_selection_buf_ptr(), voz.selection_buf_old);
    voz.selection_ptr_old = menu_navigation_get_selection();
    if (type != MENU_LIST_HORIZONTAL)
        return;
    // Saved before the next statement overwrites it, so that the outgoing rows keep their own
    // category's icon. active.idx_old is left behind on purpose of the comparison in
    // voz_populate_entries.
    voz.categories.selection_ptr_old = voz.categories.selection_ptr;
    choose_category(voz, menu_tabbed_neighbour(voz.categories.selection_ptr,
                                               voz.categories.nodes.size(), action));
}

bool voz_list_push(void *, menu_displaylist_info_t &info, unsigned kind)
{
    if (kind != DISPLAYLIST_MAIN_MENU)
        return false;
    menu_tabbed_build_main_menu(info, MAIN_MENU_ACTIONS);
    return true;
}

const file_list_t *list_of_type(void *userdata, menu_list_type type)
{
    if (type == MENU_LIST_HORIZONTAL)
        return &record(userdata).horizontal_list;
    // Other types have no list here, and both callers turn the null into an empty answer.
    return type == MENU_LIST_PLAIN ? menu_entries_get_menu_stack_ptr() : nullptr;
}

size_t voz_list_get_size(void *userdata, menu_list_type type)
{
    if (type == MENU_LIST_TABS)
        return VOZ_SYSTEM_TABS - 1; // those after the main menu
    const file_list_t *list = list_of_type(userdata, type);
    return list ? list->list.size() : 0;
}

const item_file *voz_list_get_entry(void *userdata, menu_list_type type, size_t index)
{
    const file_list_t *list = list_of_type(userdata, type);
    // The pointer leads into the list's own storage, so it goes stale when the list is rebuilt. An
    // index past the end gives null.
    return list && index < list->list.size() ? &list->list[index] : nullptr;
}

int deferred_push_content_actions(menu_displaylist_info_t &info)
{
    return menu_displaylist_show(DISPLAYLIST_HORIZONTAL_CONTENT_ACTIONS, info) ? 0 : -1;
}

void voz_list_bind_init(const menu_ctx_bind_t &row)
{
    if (row.label == "content_actions")
        row.cbs.action_deferred_push = deferred_push_content_actions;
}

// ---- Events

void voz_selection_pointer_changed(voz_handle_t &voz, bool allow_animations)
{
    voz_move_selection(voz, allow_animations);
    // Pictures are requested only on the top screen. Moving about in a deeper one asks for nothing
    // new.
    if (menu_entries_get_stack_size() == 1)
        voz_request_boxart(voz, menu_navigation_get_selection());
}

// For every kind of move, whatever else it tells.
template <typename... Details> void voz_navigation_pointer_changed(void *userdata, Details...)
{
    // The compiler deduces the extra parameters from each slot's type, so this one body fills six
    // slots of the table with differing signatures.
    voz_selection_pointer_changed(record(userdata), true);
}

void voz_navigation_clear(void *userdata, bool pending_push)
{
    // With a push pending nothing moves here, and the populate that follows picks the transition.
    if (!pending_push)
        voz_navigation_pointer_changed(userdata);
}

void voz_populate_entries(void *userdata, std::string_view, std::string_view, unsigned)
{
    voz_handle_t &voz = record(userdata);
    // Read before it is cleared, so that the flag holds for a single populate.
    const bool prevented = menu_driver_ctl(KESTA_MENU_CTL_IS_PREVENT_POPULATE);
    menu_driver_ctl(KESTA_MENU_CTL_UNSET_PREVENT_POPULATE);
    voz_set_title(voz);

    // A new category wins over the flag. Otherwise the rows are only put in place, without
    // animation, if the flag is set and the depth is unchanged. With old_depth 1 and a stack of 2
    // the screen opens as a deeper one, flag or not.
    if (voz.categories.selection_ptr != voz.categories.active.idx_old) {
        voz_list_switch(voz);
        voz_request_dynamic_wallpaper(voz);
        voz_request_boxart(voz, 0);
    } else if (prevented && voz.old_depth == static_cast<int>(menu_entries_get_stack_size())) {
        voz_selection_pointer_changed(voz, false);
    } else {
        voz_list_open(voz);
    }
}

void voz_toggle(void *userdata, bool menu_on)
{
    voz_handle_t &voz = record(userdata);
    voz.depth = menu_entries_get_stack_size();
    if (!menu_on) {
        // Closing does not fade: everything drawn is capped by this alpha, so it vanishes at once,
        // and the next opening glides up from zero.
        voz.alpha = 0;
        return;
    }
    menu_tabbed_glide(voz.alpha, 1);
    // Opening the menu rebuilds the screen, which is no reason to slide it in.
    menu_driver_ctl(menu_entries_ctl(MENU_ENTRIES_CTL_NEEDS_REFRESH)
                        ? KESTA_MENU_CTL_UNSET_PREVENT_POPULATE
                        : KESTA_MENU_CTL_SET_PREVENT_POPULATE);
    voz_toggle_horizontal_list(voz);
}

void voz_messagebox(void *userdata, const std::string &message)
{
    // An empty message is dropped, so it cannot wipe one that still waits for its frame.
    if (!message.empty())
        record(userdata).box_message = message;
}

bool voz_load_image(void *userdata, const texture_image *image, menu_image_type type)
{
    voz_handle_t &voz = record(userdata);
    if (!image)
        return false;
    if (type == MENU_IMAGE_WALLPAPER) {
        menu_texture_load_image(voz.textures.bg, *image);
    } else if (type == MENU_IMAGE_BOXART) {
        // Keeps the picture's proportions: 400 by 600 shown 300 wide becomes 450 high. The width
        // is a float, so the division does not truncate.
        voz.boxart_height = image->height * voz.boxart_width / image->width;
        menu_texture_load_image(voz.boxart, *image);
    }
    return true;
}

bool voz_environ(menu_environ_cb type, void *, void *userdata)
{
    if (type != MENU_ENVIRON_RESET_HORIZONTAL_LIST || !userdata)
        return false;
    // The first build of the categories, asked for by voz_menu_init_list, and later resets both
    // come through here.
    voz_refresh_horizontal_list(record(userdata));
    return true;
}

int voz_pointer_tap(void *, const menu_ctx_pointer_t &tap)
{
    // A tap exactly at the header's lower edge already counts as one on the entries. Anything
    // higher goes back.
    if (tap.y >= menu_display_get<unsigned>(MENU_DISPLAY_CTL_HEADER_HEIGHT))
        return menu_renderer_tap_entry(tap);
    return menu_entry_go_back();
}

// ---- Life

void *voz_init()
{
    // Checked before anything is allocated, so a failure leaves nothing to free.
    if (!menu_display_ctl(MENU_DISPLAY_CTL_INIT_FIRST_DRIVER))
        return nullptr;
    menu_driver_ctl(KESTA_MENU_CTL_UNSET_PREVENT_POPULATE);
    menu_tabbed_fit_display();
    return new voz_handle_t;
}

bool voz_menu_init_list(menu_handle_t &menu)
{
    // The builder of the categories needs the menu's lists, which `init` did not have.
    menu_ctx_environment_t playlists = {.type = MENU_ENVIRON_RESET_HORIZONTAL_LIST};
    // The order matters: the categories are built only after the menu's lists exist. The request
    // goes through the driver because this callback is not given the handle.
    return generic_menu_init_list(menu) && menu_driver_ctl(KESTA_MENU_CTL_ENVIRONMENT, &playlists);
}

void voz_free(void *userdata)
{
    // The raster block is a member of the handle, so the font driver must let go of it before the
    // handle is deleted.
    font_driver_bind_block(nullptr, nullptr);
    delete &record(userdata);
}

void voz_context_reset(void *userdata)
{
    voz_handle_t &voz = record(userdata);
    voz_layout(voz);
    voz_theme_load(voz);
    voz_place_categories(voz);
}

} // namespace

// C++ wants these designators in the order in which the fields are declared, and a slot not named
// keeps its default. The lambdas capture nothing, which lets them convert to plain function
// pointers.
const menu_ctx_driver_t menu_ctx_voz = {
    .render_messagebox = voz_messagebox,
    .iterate = generic_menu_iterate,
    .render = [](void *userdata) { voz_render(record(userdata)); },
    .frame = [](void *userdata) { voz_frame(record(userdata)); },
    .init = voz_init,
    .free = voz_free,
    .context_reset = voz_context_reset,
    .context_destroy = [](void *userdata) { voz_theme_unload(record(userdata)); },
    .populate_entries = voz_populate_entries,
    .toggle = voz_toggle,
    .navigation_clear = voz_navigation_clear,
    .navigation_decrement = voz_navigation_pointer_changed,
    .navigation_increment = voz_navigation_pointer_changed,
    .navigation_set = voz_navigation_pointer_changed,
    .navigation_set_last = voz_navigation_pointer_changed,
    .navigation_descend_alphabet = voz_navigation_pointer_changed,
    .navigation_ascend_alphabet = voz_navigation_pointer_changed,
    .lists_init = voz_menu_init_list,
    .list_insert = voz_list_insert,
    .list_free = voz_list_free,
    .list_clear = voz_list_clear,
    .list_cache = voz_list_cache,
    .list_push = voz_list_push,
    .list_get_selection = [](void *userdata) { return record(userdata).categories.selection_ptr; },
    .list_get_size = voz_list_get_size,
    .list_get_entry = voz_list_get_entry,
    .bind_init = voz_list_bind_init,
    .load_image = voz_load_image,
    .ident = "voz",
    .environ_cb = voz_environ,
    .pointer_tap = voz_pointer_tap,
};
