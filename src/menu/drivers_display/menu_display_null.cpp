// The display backend for every video driver but "gl": it draws nothing and makes no font.
#include "menu/menu_display.h"

const menu_display_ctx_driver_t menu_display_ctx_null = {
    .draw = [](menu_display_ctx_draw_t &) {},
    .draw_bg = [](menu_display_ctx_draw_t &) {},
    .blend_begin = [] {},
    .blend_end = [] {},
    .restore_clear_color = [] {},
    .clear_color = [](const menu_display_ctx_clearcolor_t &) {},
    .get_default_mvp = []() -> const math_matrix_4x4 * { return nullptr; },
    .get_tex_coords = [] { return menu_display_tex_coords.data(); },
    .font_init_first = [](void **, void *, const char *, float) { return true; },
    .type = MENU_VIDEO_DRIVER_GENERIC,
    .ident = "menu_display_null",
};
