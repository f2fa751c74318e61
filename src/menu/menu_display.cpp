/*
 * Holds the state that the menu's renderers share and answers their requests for it, from sizes
 * and fonts to blending and drawing. A request arrives with an untyped pointer, which is read as
 * the type that goes with the request; it then reads or writes the one static record, or goes on
 * to the display backend. The backend has to be chosen first: before that, and again after the
 * deinit request, drawing requests do nothing and loading a font fails. Text blocks in turn need a
 * loaded font. Resolution, the game's picture and the wallpaper come from or go to the other
 * drivers.
 */
#include "menu/menu_display.h"

#include "gfx/font_driver.h"
#include "gfx/video_context_driver.h"
#include "gfx/video_driver.h"
#include "gfx/video_thread_wrapper.h"
#include "input/input_driver.h"
#include "menu/menu_animation.h"
#include "menu/menu_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/dispatch.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "ruzidaze-common/formats/image.h"
#include "ruzidaze-common/string/stdstring.h"

#include <ctime>

namespace {

using backend_t = menu_display_ctx_driver_t;

// Used when there are no settings, or when the video context gives no usable figure.
constexpr float DEFAULT_DPI = 200;

// In the order in which they are tried.
constexpr const backend_t *BACKENDS[] = {&menu_display_ctx_gl, &menu_display_ctx_null};

// By menu_time_mode.
constexpr const char *TIME_FORMATS[] = {"%Y-%m-%d %H:%M:%S", "%Y-%m-%d", "%H:%M:%S", "%H:%M",
                                        "%d/%m %H:%M"};

// One record for the whole program, for use without locks. A null backend or font means that there
// is none at present, and zero sizes mean that no framebuffer is known. The font is released by
// free_font(); the font framebuffer is only a pointer passed between callers and is never freed
// here.
struct {
    const backend_t *backend = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    size_t pitch = 0;
    unsigned header_height = 0;
    bool framebuffer_dirty = false;
    bool msg_force = false;
    void *font = nullptr;
    int font_size = 0;
    const uint8_t *font_framebuffer = nullptr;
    bool font_data_init = false;
} display;

// A generic backend fits whatever video driver runs; the others fit only the driver with their
// ident.
bool backend_fits(const backend_t &backend, const char *video_ident)
{
    switch (backend.type) {
    case MENU_VIDEO_DRIVER_GENERIC:
        return true;
    case MENU_VIDEO_DRIVER_OPENGL:
        return string_is_equal(video_ident, "gl");
    case MENU_VIDEO_DRIVER_VULKAN:
        return string_is_equal(video_ident, "vulkan");
    case MENU_VIDEO_DRIVER_DIRECT3D:
        return string_is_equal(video_ident, "d3d");
    }
    return false;
}

// The first fit is taken, so a generic backend has to stand last in the table: further up it would
// hide those after it. If none fits, the backend stays as it was.
bool choose_backend()
{
    const char *video_ident =
        video_driver_is_threaded() ? kesta_threaded_video_get_ident() : video_driver_get_ident();
    for (const backend_t *backend : BACKENDS) {
        if (backend_fits(*backend, video_ident)) {
            KESTA_LOG("Found menu display driver: \"%s\".\n", backend->ident);
            display.backend = backend;
            return true;
        }
    }
    return false;
}

// `operation` points to a member of the backend that is itself a function pointer, so one helper
// serves each request of this form. Without a backend the member is not read and the answer is
// false.
bool call_backend(void (*backend_t::*operation)())
{
    return display.backend && ctl_call(display.backend->*operation);
}

// The record's type is deduced from the operation, and `data` is taken to point to just that type;
// nothing can check it at run time.
template <typename Record> bool call_backend(void (*backend_t::*operation)(Record &), void *data)
{
    return display.backend && ctl_with<Record>(data, display.backend->*operation);
}

// Takes the window's size at the moment of the call, so it has to be repeated after a resize. The
// last two arguments are opposites: true and false for the menu's viewport, false and true for the
// way back.
void set_viewport(bool whole_window)
{
    unsigned width = 0, height = 0;
    video_driver_get_size(&width, &height);
    video_driver_set_viewport(width, height, whole_window, !whole_window);
}

// The player's override comes first and is returned as it stands, then the measured value, then
// the default. With an override of 120 the video context is not even asked.
float get_dpi()
{
    const settings_t *settings = config_get_ptr();
    if (!settings)
        return DEFAULT_DPI;
    if (settings->menu.dpi.override_enable)
        return settings->menu.dpi.override_value;
    float dpi = 0;
    gfx_ctx_metrics_t metrics = {DISPLAY_METRIC_DPI, &dpi};
    // A measured 0 counts as no answer, even when the request itself succeeds.
    return gfx_ctx_ctl(GFX_CTL_GET_METRICS, &metrics) && dpi != 0 ? dpi : DEFAULT_DPI;
}

bool game_is_running()
{
    return !menu_pauses_core() && kesta_ctl(KESTA_CTL_IS_INITED) &&
           !kesta_ctl(KESTA_CTL_IS_DUMMY_CORE);
}

// Draws the game behind the menu. A game that is not running has its last frame shown again; a
// running one is advanced by one call of the core.
bool show_game()
{
    video_driver_set_texture_enable(true, false);
    if (!game_is_running())
        return video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
    // The block keeps the presses meant for the menu from reaching the game. It has to be lifted
    // right after the core's run, or input would stay blocked.
    input_driver_ctl(KESTA_INPUT_CTL_SET_RUZIDAZE_INPUT_BLOCKED);
    core_ctl(CORE_CTL_ZELTO_RUN);
    input_driver_ctl(KESTA_INPUT_CTL_UNSET_RUZIDAZE_INPUT_BLOCKED);
    return true;
}

void forget_framebuffer()
{
    display.width = display.height = display.pitch = 0;
}

// The font is not released here: that is a request of its own.
void deinit()
{
    display.msg_force = false;
    display.header_height = 0;
    display.backend = nullptr;
    // Tweens hold plain pointers to the renderer's floats, so they have to go before those floats
    // do.
    menu_animation_ctl(MENU_ANIMATION_CTL_DEINIT);
    forget_framebuffer();
}

void free_font()
{
    if (display.font)
        font_driver_free(display.font);
    // Set to null so that a second call does not free the font again.
    display.font = nullptr;
    display.font_size = 0;
}

// The old font goes first, so after a failed load its size is 0 and it cannot be used any more. A
// null request frees the old font and gives false.
bool load_font(const menu_display_ctx_font_t *font)
{
    free_font();
    if (!font || !display.backend ||
        !display.backend->font_init_first(&display.font, video_driver_get_ptr(false), font->path,
                                          font->size))
        return false;
    // The backend gets the size as it was asked for; the record keeps it without any fraction.
    display.font_size = static_cast<int>(font->size);
    return true;
}

bool flush_text()
{
    if (!display.font)
        return false;
    // The flush comes while the block is still bound. Unbinding afterwards means that the font
    // does not hold on to a block whose owner may free it.
    font_driver_flush(display.font);
    font_driver_bind_block(display.font, nullptr);
    return true;
}

// With no font of the menu's, the block would go to the on-screen messages' font and stay there.
void bind_text_block(gfx_font_raster_block_t *block)
{
    if (display.font)
        font_driver_bind_block(display.font, block);
}

// The rotation is combined with the backend's default matrix first, and the scale is applied to
// that product. Without a backend or a default matrix, `*request.matrix` is left alone.
bool rotate_z(const menu_display_ctx_rotate_draw_t &request)
{
    const math_matrix_4x4 *mvp = display.backend ? display.backend->get_default_mvp() : nullptr;
    if (!mvp)
        return false;
    *request.matrix = matrix_4x4_multiply(matrix_4x4_rotate_z(request.rotation), *mvp);
    if (request.scale_enable) {
        *request.matrix = matrix_4x4_multiply(
            matrix_4x4_scale(request.scale_x, request.scale_y, request.scale_z), *request.matrix);
    }
    // Tells whether a scale was applied, not whether the matrix was written: with `scale_enable`
    // off the answer is false although the matrix is ready.
    return request.scale_enable;
}

bool get_tex_coords(menu_display_ctx_coord_draw_t &answer)
{
    if (!display.backend)
        return false;
    answer.ptr = display.backend->get_tex_coords();
    return true;
}

void write_time(menu_display_ctx_datetime_t *request)
{
    // The range is checked before the cast because menu_display_timedate() uses the mode as an
    // index unchecked. The table has five formats, so a mode of 5 or more leaves `s` as it was.
    if (request && request->time_mode < std::size(TIME_FORMATS))
        request->s = menu_display_timedate(static_cast<menu_time_mode>(request->time_mode));
}

} // namespace

std::string menu_display_timedate(menu_time_mode mode)
{
    const time_t now = time(nullptr);
    tm local = {};
    localtime_r(&now, &local);
    char text[32];
    // strftime returns the length without the final zero, which becomes the string's length. The
    // longest format gives 19 characters, as in "2001-02-03 04:05:06", so 32 bytes leave room; a
    // new format has to fit as well, or the result is empty.
    return {text, strftime(text, sizeof text, TIME_FORMATS[mode], &local)};
}

// Has the form of a task's callback: `task_data` has to be a texture_image, which the cast cannot
// check. It goes on to the menu driver, marked as the wallpaper.
void menu_display_handle_wallpaper_upload(void *task_data, void *, const char *)
{
    menu_ctx_load_image_t image = {static_cast<texture_image *>(task_data), MENU_IMAGE_WALLPAPER};
    menu_driver_ctl(KESTA_MENU_CTL_LOAD_IMAGE, &image);
}

// Some requests answer by the return value alone, such as the dirty flag or whether a game is
// running. Others write their answer through `data`, and there the type behind the pointer has to
// match the field exactly.
bool menu_display_ctl(menu_display_ctl_state state, void *data)
{
    switch (state) {
    // These requests change nothing here and give true.
    case MENU_DISPLAY_CTL_NONE:
    case MENU_DISPLAY_CTL_INIT:
    case MENU_DISPLAY_CTL_SET_STUB_DRAW_FRAME:
    case MENU_DISPLAY_CTL_UNSET_STUB_DRAW_FRAME:
        break;
    case MENU_DISPLAY_CTL_SET_VIEWPORT:
        return ctl_call(set_viewport, true);
    case MENU_DISPLAY_CTL_UNSET_VIEWPORT:
        return ctl_call(set_viewport, false);
    case MENU_DISPLAY_CTL_GET_FRAMEBUFFER_DIRTY_FLAG:
        return display.framebuffer_dirty;
    case MENU_DISPLAY_CTL_SET_FRAMEBUFFER_DIRTY_FLAG:
        return ctl_set(display.framebuffer_dirty, true);
    case MENU_DISPLAY_CTL_UNSET_FRAMEBUFFER_DIRTY_FLAG:
        return ctl_set(display.framebuffer_dirty, false);
    case MENU_DISPLAY_CTL_GET_DPI:
        return ctl_answer(data, get_dpi());
    case MENU_DISPLAY_CTL_UPDATE_PENDING:
        // A redraw is due for either reason: the animations ask for one, or the framebuffer was
        // marked dirty.
        return menu_animation_ctl(MENU_ANIMATION_CTL_IS_ACTIVE) || display.framebuffer_dirty;
    case MENU_DISPLAY_CTL_WIDTH:
        return ctl_answer(data, display.width);
    case MENU_DISPLAY_CTL_HEIGHT:
        return ctl_answer(data, display.height);
    case MENU_DISPLAY_CTL_HEADER_HEIGHT:
        return ctl_answer(data, display.header_height);
    case MENU_DISPLAY_CTL_SET_HEADER_HEIGHT:
        return ctl_take<unsigned>(data, display.header_height);
    case MENU_DISPLAY_CTL_SET_WIDTH:
        return ctl_take<unsigned>(data, display.width);
    case MENU_DISPLAY_CTL_SET_HEIGHT:
        return ctl_take<unsigned>(data, display.height);
    case MENU_DISPLAY_CTL_FB_PITCH:
        return ctl_answer(data, display.pitch);
    case MENU_DISPLAY_CTL_SET_FB_PITCH:
        return ctl_take<size_t>(data, display.pitch);
    case MENU_DISPLAY_CTL_RUZIDAZE:
        return show_game();
    case MENU_DISPLAY_CTL_RUZIDAZE_RUNNING:
        return game_is_running();
    case MENU_DISPLAY_CTL_FRAMEBUF_DEINIT:
        return ctl_call(forget_framebuffer);
    case MENU_DISPLAY_CTL_DEINIT:
        return ctl_call(deinit);
    case MENU_DISPLAY_CTL_INIT_FIRST_DRIVER:
        return choose_backend();
    case MENU_DISPLAY_CTL_FONT_DATA_INIT:
        return ctl_answer(data, display.font_data_init);
    case MENU_DISPLAY_CTL_SET_FONT_DATA_INIT:
        return ctl_take<bool>(data, display.font_data_init);
    case MENU_DISPLAY_CTL_FONT_SIZE:
        return ctl_answer(data, display.font_size);
    case MENU_DISPLAY_CTL_SET_FONT_SIZE:
        return ctl_take<int>(data, display.font_size);
    case MENU_DISPLAY_CTL_MSG_FORCE:
        return ctl_answer(data, display.msg_force);
    case MENU_DISPLAY_CTL_SET_MSG_FORCE:
        return ctl_take<bool>(data, display.msg_force);
    case MENU_DISPLAY_CTL_FONT_BUF:
        return ctl_answer(data, display.font);
    case MENU_DISPLAY_CTL_FONT_FLUSH_BLOCK:
        return flush_text();
    // Only replaces the pointer: the font that was there is not freed, so its owner has to see to
    // that.
    case MENU_DISPLAY_CTL_SET_FONT_BUF:
        return ctl_take<void *>(data, display.font);
    case MENU_DISPLAY_CTL_FONT_FB:
        return ctl_answer(data, display.font_framebuffer);
    case MENU_DISPLAY_CTL_SET_FONT_FB:
        return ctl_take<const uint8_t *>(data, display.font_framebuffer);
    case MENU_DISPLAY_CTL_FONT_MAIN_DEINIT:
        return ctl_call(free_font);
    case MENU_DISPLAY_CTL_FONT_MAIN_INIT:
        return load_font(static_cast<const menu_display_ctx_font_t *>(data));
    // Null is a valid block here and unbinds the present one.
    case MENU_DISPLAY_CTL_FONT_BIND_BLOCK:
        return ctl_call(bind_text_block, static_cast<gfx_font_raster_block_t *>(data));
    case MENU_DISPLAY_CTL_BLEND_BEGIN:
        return call_backend(&backend_t::blend_begin);
    case MENU_DISPLAY_CTL_BLEND_END:
        return call_backend(&backend_t::blend_end);
    case MENU_DISPLAY_CTL_RESTORE_CLEAR_COLOR:
        return call_backend(&backend_t::restore_clear_color);
    case MENU_DISPLAY_CTL_CLEAR_COLOR:
        return call_backend(&backend_t::clear_color, data);
    case MENU_DISPLAY_CTL_DRAW:
        return call_backend(&backend_t::draw, data);
    case MENU_DISPLAY_CTL_DRAW_BG:
        return call_backend(&backend_t::draw_bg, data);
    case MENU_DISPLAY_CTL_ROTATE_Z:
        return ctl_with<menu_display_ctx_rotate_draw_t>(data, rotate_z);
    case MENU_DISPLAY_CTL_TEX_COORDS_GET:
        return ctl_with<menu_display_ctx_coord_draw_t>(data, get_tex_coords);
    case MENU_DISPLAY_CTL_TIMEDATE:
        return ctl_call(write_time, static_cast<menu_display_ctx_datetime_t *>(data));
    }
    return true;
}
