// The "nuvex" renderer: a small interface of its own for the mouse or a touch screen, built anew in
// every frame (nuvex_widgets.h, nuvex_screens.h). Of the menu's screens it shows only the history.
#include "gfx/video_driver.h"
#include "menu/drivers/nuvex_screens.h"
#include "menu/drivers/nuvex_snow.h"
#include "menu/menu_displaylist.h"
#include "menu/menu_driver_interface.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_hash.h"
#include "menu/menu_navigation.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/file_path.h"

namespace {

constexpr int FONT_SIZE = 28;
constexpr unsigned HEADER_HEIGHT = 1000;

// The upper corners come first here, unlike in the colours for menu_draw_quad(), because these go
// to nuvex_ui_push_quad().
constexpr menu_quad_colors nuvex_bg_screen = {
    0.07f, 0.19f, 0.26f, 0.75f, 0.07f, 0.19f, 0.26f, 0.75f, // top
    0.15f, 0.31f, 0.47f, 0.75f, 0.15f, 0.31f, 0.47f, 0.75f, // bottom
};

// The wallpaper lies over the widgets as a faint veil.
constexpr menu_quad_colors VEIL_OVER_GAME = menu_quad_color(0, 0, 0, 0.1f);
constexpr menu_quad_colors VEIL = menu_quad_color(2, 2, 2, 0.1f);

// Made by nuvex_init() and given back to the callbacks that take `data`. The textures belong to
// the graphics context: nuvex_context_reset() and nuvex_load_image() fill them,
// nuvex_context_destroy() releases them, and deleting the record does not.
struct nuvex_t {
    nuvex_ui ui;
    nuvex_screens screens;
    // Both axes run from 0 to 1, with y = 0 at the top.
    math_matrix_4x4 mvp = matrix_4x4_ortho(0, 1, 1, 0, 0, 1);
    struct {
        uintptr_t bg = 0;
        uintptr_t white = 0;
    } textures;
};

nuvex_t &record(void *data)
{
    return *static_cast<nuvex_t *>(data);
}

// Quads first, then the veil, then the text: the flush comes last so that the wallpaper does not
// dim the letters. The quads share one white texture and so need a single draw call.
void draw_collected(const nuvex_t &nuvex)
{
    gfx_coords quads = gfx_coord_array_view(&nuvex.ui.quads);
    menu_display_ctx_draw_t draw = {
        .width = static_cast<unsigned>(nuvex.ui.window.width),
        .height = static_cast<unsigned>(nuvex.ui.window.height),
        .coords = &quads,
        .matrix_data = &nuvex.mvp,
        .texture = nuvex.textures.white,
        .prim_type = MENU_DISPLAY_PRIM_TRIANGLES,
    };
    menu_display_ctl(MENU_DISPLAY_CTL_BLEND_BEGIN);
    menu_display_ctl(MENU_DISPLAY_CTL_DRAW, &draw);
    menu_display_ctl(MENU_DISPLAY_CTL_BLEND_END);
    menu_draw_background(nuvex.textures.bg, VEIL_OVER_GAME, VEIL, false);
    menu_display_ctl(MENU_DISPLAY_CTL_FONT_FLUSH_BLOCK);
}

void nuvex_frame(void *data)
{
    nuvex_t &nuvex = record(data);
    nuvex_ui &ui = nuvex.ui;
    menu_display_ctl(MENU_DISPLAY_CTL_SET_VIEWPORT);
    nuvex_ui_begin(ui);
    // What is pushed first lies lowest: the backdrop, then the snow, then the widgets.
    nuvex_ui_push_quad(ui, nuvex_bg_screen, {0, 0, ui.window.width, ui.window.height});
    nuvex_ui_snow(ui);
    const bool stays = nuvex_screens_render(nuvex.screens, ui);
    nuvex_ui_end(ui);

    // When the screens are done, the frame's quads are left undrawn, and the text block is unbound
    // without a flush so that later text does not collect in it.
    if (stays)
        draw_collected(nuvex);
    else
        menu_display_ctl(MENU_DISPLAY_CTL_FONT_BIND_BLOCK, nullptr);
    menu_display_ctl(MENU_DISPLAY_CTL_UNSET_VIEWPORT);
}

// Every action goes both to the widgets and to the selected row of the history.
int nuvex_iterate(menu_handle_t &, void *data, menu_action action)
{
    record(data).ui.action = action;
    // A click found by the last frame is carried out first; `action` then does not reach the
    // selected row, though it is still stored for the widgets.
    if (nuvex_screens_act(record(data).screens))
        return 0;
    const size_t selection = menu_navigation_get_selection();
    return menu_entry_action(menu_entry_get(selection, false), selection, action) ? -1 : 0;
}

bool nuvex_menu_init_list(menu_handle_t &)
{
    menu_displaylist_info_t info = {
        .need_push = true,
        .list = menu_entries_get_selection_buf_ptr(),
        .label = menu_hash_to_str(MENU_TEXT_HISTORY_TAB),
    };
    menu_entries_push(menu_entries_get_menu_stack_ptr(), info.path, info.label, info.type, 0, 0);
    // The history must be loaded before the list is built from it.
    event_cmd_ctl(EVENT_CMD_HISTORY_INIT);
    return menu_displaylist_show(DISPLAYLIST_HISTORY, info);
}

void load_font_and_wallpaper()
{
    const settings_t &settings = *config_get_ptr();
    // The size has to be set before the load, as menu_font_load() reads it. The wallpaper only
    // starts loading here and comes in through nuvex_load_image().
    menu_display_set(MENU_DISPLAY_CTL_SET_FONT_SIZE, FONT_SIZE);
    menu_font_load(fill_pathname_join(settings.assets_directory, "nuvex/Roboto-Condensed.ttf"));
    menu_wallpaper_request(settings.menu.wallpaper);
}

void *nuvex_init()
{
    if (!menu_display_ctl(MENU_DISPLAY_CTL_INIT_FIRST_DRIVER))
        return nullptr;
    // The widgets read the mouse themselves; the menu's own handling would act on each click too.
    if (bool &mouse = config_get_ptr()->menu.mouse.enable; mouse) {
        KESTA_WARN("Forcing menu_mouse_enable=false\n");
        // This changes the live setting, so menu_renderer_shows_cursor() is false as long as it
        // stays off.
        mouse = false;
    }
    menu_display_set(MENU_DISPLAY_CTL_SET_HEADER_HEIGHT, HEADER_HEIGHT);
    load_font_and_wallpaper();
    return new nuvex_t;
}

void nuvex_context_reset(void *data)
{
    // The old wallpaper goes now, since its replacement arrives later or, with an empty path, not
    // at all; the white texture is replaced at once.
    video_driver_texture_unload(&record(data).textures.bg);
    menu_texture_load_white(record(data).textures.white);
    load_font_and_wallpaper();
}

void nuvex_context_destroy(void *data)
{
    menu_display_ctl(MENU_DISPLAY_CTL_FONT_MAIN_DEINIT);
    video_driver_texture_unload(&record(data).textures.bg);
    video_driver_texture_unload(&record(data).textures.white);
}

bool nuvex_load_image(void *data, const texture_image *image, menu_image_type type)
{
    // A null image leaves the present wallpaper in place and returns false; an image of another
    // type is ignored but still returns true.
    if (image && type == MENU_IMAGE_WALLPAPER)
        menu_texture_load_image(record(data).textures.bg, *image);
    return image;
}

} // namespace

const menu_ctx_driver_t menu_ctx_nuvex = {
    .iterate = nuvex_iterate,
    .frame = nuvex_frame,
    .init = nuvex_init,
    .free = [](void *data) { delete &record(data); },
    .context_reset = nuvex_context_reset,
    .context_destroy = nuvex_context_destroy,
    .lists_init = nuvex_menu_init_list,
    .load_image = nuvex_load_image,
    .ident = "nuvex",
};
