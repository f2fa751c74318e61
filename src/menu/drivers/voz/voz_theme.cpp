// The files behind voz's icons, wallpapers, box art and font. Any of them may be missing.
#include "menu/drivers/voz/voz.h"

#include "gfx/video_driver.h"
#include "menu/drivers/menu_draw.h"
#include "menu/menu_driver.h"
#include "menu/menu_entry.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/file/file_path.h"
#include "tasks/task_image.h"

#include <algorithm>

namespace {

// In the order of the first VOZ_SYSTEM_TABS category nodes; the nodes of the playlists follow
// them.
constexpr voz_texture SYSTEM_TAB_ICONS[VOZ_SYSTEM_TABS] = {
    VOZ_TEXTURE_MAIN_MENU, VOZ_TEXTURE_SETTINGS, VOZ_TEXTURE_HISTORY, VOZ_TEXTURE_ADD};

std::string theme_path(std::string_view name)
{
    return fill_pathname_join(
        fill_pathname_join(config_get_ptr()->assets_directory, "voz/monochrome"), name);
}

std::string icon_path(std::string_view name)
{
    return fill_pathname_noext(fill_pathname_join(theme_path("png"), name), ".png");
}

std::string default_wallpaper_path()
{
    const std::string &chosen = config_get_ptr()->menu.wallpaper;
    return chosen.empty() ? icon_path("bg") : chosen;
}

// The path is recorded only once the file is known to exist, so a missing wallpaper leaves both
// the record and the request as they were.
void request_wallpaper(voz_handle_t &voz, const std::string &path)
{
    if (!path_file_exists(path))
        return;
    voz.background_file_path = path;
    menu_wallpaper_request(path);
}

void menu_display_handle_boxart_upload(void *task_data, void *, const char *)
{
    menu_ctx_load_image_t request = {static_cast<texture_image *>(task_data), MENU_IMAGE_BOXART};
    menu_driver_ctl(KESTA_MENU_CTL_LOAD_IMAGE, &request);
}

// Empty for a name that would lead out of the folder: playlists come from anywhere.
std::string boxart_path(const voz_handle_t &voz, const std::string &name)
{
    if (path_leads_outside(name))
        return {};
    // For the title "A" and the entry "B", the picture is B.png in the folder Named_Snaps of the
    // folder A.
    std::string path = fill_pathname_join(config_get_ptr()->boxarts_directory, voz.title_name);
    fill_string_join(path, "Named_Snaps");
    fill_string_join(path, name);
    return fill_pathname_noext(path, ".png");
}

} // namespace

// The category nodes must already exist, since the icons are written straight into them.
void voz_theme_load(voz_handle_t &voz)
{
    const std::string &font = config_get_ptr()->menu.voz_font;
    menu_font_load(font.empty() ? theme_path("font.ttf") : font);

    for (int icon = 0; icon < VOZ_TEXTURE_LAST; ++icon)
        menu_texture_load_file(voz.textures.list[icon],
                               icon_path(voz_icon_file_name(static_cast<voz_texture>(icon))));
    // The tabs borrow handles from the texture list, so this must follow the loop above. They are
    // released through the list alone, and voz_unload_playlist_icons skips these nodes.
    for (size_t tab = 0; tab < VOZ_SYSTEM_TABS; ++tab)
        voz.categories.nodes[tab].icon = voz.textures.list[SYSTEM_TAB_ICONS[tab]];
    voz_load_playlist_icons(voz);

    // Forgetting the old path lets a later dynamic wallpaper be requested even if it is the one
    // that was shown before the reload.
    voz.background_file_path.clear();
    request_wallpaper(voz, default_wallpaper_path());
    voz_request_boxart_again(voz);
}

void voz_theme_unload(voz_handle_t &voz)
{
    for (uintptr_t &texture : voz.textures.list)
        video_driver_texture_unload(&texture);
    voz_unload_playlist_icons(voz);
    video_driver_texture_unload(&voz.textures.bg);
    video_driver_texture_unload(&voz.boxart);
    menu_display_ctl(MENU_DISPLAY_CTL_FONT_MAIN_DEINIT);
}

// Playlist n, counted from 0, belongs to node VOZ_SYSTEM_TABS + n. There must be a node for each
// playlist, as the index is not checked. A playlist has two pictures: one for itself and a
// "-content" one beside it.
void voz_load_playlist_icons(voz_handle_t &voz)
{
    size_t category = VOZ_SYSTEM_TABS;
    for (const item_file &playlist : voz.horizontal_list.list) {
        voz_node_t &node = voz.categories.nodes[category++];
        const std::string name = fill_short_pathname_representation(playlist.path);
        menu_texture_load_file(node.icon, icon_path(name));
        menu_texture_load_file(node.content_icon, icon_path(name + "-content"));
    }
}

void voz_unload_playlist_icons(voz_handle_t &voz)
{
    // Starts after the system tabs, whose handles belong to the texture list; unloading them here
    // as well would release the same textures twice.
    for (voz_node_t &node : std::span(voz.categories.nodes).subspan(VOZ_SYSTEM_TABS)) {
        video_driver_texture_unload(&node.icon);
        video_driver_texture_unload(&node.content_icon);
    }
}

void voz_request_dynamic_wallpaper(voz_handle_t &voz)
{
    const settings_t &settings = *config_get_ptr();
    if (!settings.menu.dynamic_wallpaper_enable)
        return;
    std::string name = voz.title_name;
    // A slash in a title would be read as a folder, so "A/B" looks for "A B.png".
    std::ranges::replace(name, '/', ' ');
    std::string path =
        fill_pathname(fill_pathname_join(settings.dynamic_wallpapers_directory, name), ".png");
    if (!path_file_exists(path))
        path = default_wallpaper_path();
    // Titles without a wallpaper of their own share the default, and moving between them does not
    // load it again.
    if (path != voz.background_file_path)
        request_wallpaper(voz, path);
}

void voz_request_boxart(voz_handle_t &voz, size_t entry)
{
    if (!config_get_ptr()->menu.boxart_enable)
        return;
    voz.boxart_file_path = boxart_path(voz, menu_entry_get(entry).path);
    voz_request_boxart_again(voz);
}

// Works from the path last recorded, which is how voz_theme_load gets the picture back without
// knowing the selected entry.
void voz_request_boxart_again(voz_handle_t &voz)
{
    if (!config_get_ptr()->menu.boxart_enable)
        return;
    // The image arrives later through the callback, and until then the previous picture stays in
    // voz.boxart.
    if (path_file_exists(voz.boxart_file_path))
        kesta_task_push_image_load(voz.boxart_file_path, "cb_menu_boxart",
                                   menu_display_handle_boxart_upload, nullptr);
    else if (voz.depth == 1) // deeper screens are about the same game
        video_driver_texture_unload(&voz.boxart);
}
