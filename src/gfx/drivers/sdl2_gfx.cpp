// The "sdl2" video driver: frames, the menu's texture and messages through SDL's 2D renderer. It
// has no shaders and no overlays, and serves no core that draws with the GPU.
#include "gfx/common/sdl_window.h"
#include "gfx/font_driver.h"
#include "gfx/video_driver.h"
#include "menu/menu_driver.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "runtime/performance.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <memory>

namespace {

constexpr unsigned BGR24_SIZE = 3;

// The renderer owns its textures and takes them along when it goes.
struct sdl2_tex_t {
    SDL_Texture *tex = nullptr;
    unsigned w = 0;
    unsigned h = 0;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
};

// A screenshot in the making.
struct sdl2_readback {
    uint8_t *buffer;
    unsigned width;
    unsigned height;
    bool done = false;
};

struct sdl2_video_t {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    sdl2_tex_t frame;
    sdl2_tex_t menu;
    SDL_Texture *font_texture = nullptr;
    font_source_t font;
    video_info_t video;
    video_viewport_t vp;
    unsigned rotation = 0; // quarter turns
    bool menu_enable = false;
    bool should_resize = false;
    bool quitting = false;
    sdl2_readback *readback = nullptr;
};

sdl2_video_t &driver(void *data)
{
    return *static_cast<sdl2_video_t *>(data);
}

SDL_Rect picture_rect(const video_viewport_t &vp)
{
    return {vp.x, vp.y, static_cast<int>(vp.width), static_cast<int>(vp.height)};
}

void sdl_refresh_viewport(sdl2_video_t &sdl)
{
    int window_width, window_height;
    SDL_GetWindowSize(sdl.window, &window_width, &window_height);
    const unsigned width = window_width, height = window_height;
    const float ratio = video_driver_get_aspect_ratio();
    video_driver_set_size(&width, &height);

    video_viewport_t &vp = sdl.vp = {0, 0, width, height, width, height};
    if (config_get_ptr()->video.scale_integer)
        video_viewport_get_scaled_integer(&vp, width, height, ratio, sdl.video.force_aspect);
    else if (const video_viewport_t *custom = video_viewport_custom_in_use())
        vp = {custom->x, custom->y, custom->width, custom->height, width, height};
    else if (sdl.video.force_aspect)
        vp = video_viewport_letterbox(width, height, ratio);
    sdl.should_resize = false;
}

// ---- Textures

void drop_texture(sdl2_tex_t &slot)
{
    if (slot.tex)
        SDL_DestroyTexture(slot.tex);
    slot = {};
}

// Gives the slot a texture of the wanted kind. When there is none to be had, it keeps the old one.
bool fit_texture(const sdl2_video_t &sdl, sdl2_tex_t &slot, sdl2_tex_t wanted, bool smooth,
                 const char *name)
{
    if (slot.tex && slot.w == wanted.w && slot.h == wanted.h && slot.format == wanted.format)
        return true;

    static zelto_perf_counter counter;
    const perf_scope timed(counter, "sdl_create_texture");
    SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, smooth ? "linear" : "nearest",
                            SDL_HINT_OVERRIDE);
    wanted.tex = SDL_CreateTexture(sdl.renderer, wanted.format, SDL_TEXTUREACCESS_STREAMING,
                                   wanted.w, wanted.h);
    if (!wanted.tex) {
        KESTA_ERR("Failed to create %s texture: %s\n", name, SDL_GetError());
        return false;
    }
    drop_texture(slot);
    slot = wanted;
    return true;
}

void upload_frame(sdl2_video_t &sdl, const void *pixels, unsigned width, unsigned height,
                  size_t pitch)
{
    const Uint32 format = sdl.video.rgb32 ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_RGB565;
    if (!fit_texture(sdl, sdl.frame, {nullptr, width, height, format}, sdl.video.smooth, "main"))
        return;
    static zelto_perf_counter counter;
    const perf_scope timed(counter, "sdl_copy_frame");
    SDL_UpdateTexture(sdl.frame.tex, nullptr, pixels, pitch);
}

void sdl2_poke_set_texture_frame(void *data, const void *pixels, bool rgb32, unsigned width,
                                 unsigned height, float)
{
    sdl2_video_t &sdl = driver(data);
    const Uint32 format = rgb32 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA4444;
    if (!pixels || !fit_texture(sdl, sdl.menu, {nullptr, width, height, format}, true, "menu"))
        return;
    static zelto_perf_counter counter;
    const perf_scope timed(counter, "copy_texture_frame");
    SDL_SetTextureBlendMode(sdl.menu.tex, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(sdl.menu.tex, nullptr, pixels, width * video_pixel_size(rgb32));
}

// ---- Text

// Grey by coverage; added to the picture, the black around the glyphs changes nothing.
SDL_Texture *create_font_texture(SDL_Renderer *renderer, const font_atlas &atlas)
{
    constexpr uint32_t OPAQUE = 0xFF000000, GREY_STEP = 0x010101;
    SDL_Texture *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, atlas.width, atlas.height);
    if (!texture)
        return nullptr;
    std::vector<uint32_t> pixels;
    for (const uint8_t coverage : atlas.buffer)
        pixels.push_back(OPAQUE | coverage * GREY_STEP);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), atlas.width * sizeof(uint32_t));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
    return texture;
}

void start_font(sdl2_video_t &sdl)
{
    const video_settings &video = config_get_ptr()->video;
    if (!video.font_enable)
        return;
    if (!font_renderer_create_default(&sdl.font, video.font_path.c_str(),
                                      video_pixels(video.font_size))) {
        KESTA_WARN("[SDL]: Could not initialize fonts.\n");
        return;
    }
    sdl.font_texture =
        create_font_texture(sdl.renderer, *sdl.font.driver->get_atlas(sdl.font.data));
    if (!sdl.font_texture) {
        KESTA_WARN("[SDL]: Failed to initialize font texture: %s\n", SDL_GetError());
        return;
    }
    const auto level = [](float share) { return std::min(video_pixels(share * 255), 255u); };
    SDL_SetTextureColorMod(sdl.font_texture, level(video.msg_color_r), level(video.msg_color_g),
                           level(video.msg_color_b));
}

void sdl2_render_msg(const sdl2_video_t &sdl, std::string_view text)
{
    if (!sdl.font_texture)
        return;
    // Wrapped within the margins that its place leaves on either side; its last line stays where
    // a message of one line goes.
    const video_settings &video = config_get_ptr()->video;
    message_lines lines;
    const size_t count =
        font_source_wrap(sdl.font, text, sdl.vp.width * (1 - 2 * video.msg_pos_x), lines);
    const int line_height = sdl.font.driver->get_line_height(sdl.font.data);
    int y = video_pixels(sdl.vp.height * (1 - video.msg_pos_y)) -
            line_height * int(count == 0 ? 0 : count - 1);
    for (std::string_view line : std::span(lines).first(count)) {
        int x = video_pixels(sdl.vp.width * video.msg_pos_x);
        int pen_y = y;
        while (!line.empty()) {
            const font_glyph *glyph = font_source_take_glyph(sdl.font, line);
            if (!glyph)
                continue;
            const SDL_Rect from = {int(glyph->atlas_offset_x), int(glyph->atlas_offset_y),
                                   int(glyph->width), int(glyph->height)};
            const SDL_Rect to = {x + glyph->draw_offset_x, pen_y + glyph->draw_offset_y, from.w,
                                 from.h};
            SDL_RenderCopy(sdl.renderer, sdl.font_texture, &from, &to);
            x += glyph->advance_x;
            pen_y -= glyph->advance_y;
        }
        y += line_height;
    }
}

// ---- Frames

// SDL turns a rectangle clockwise about its centre, so one that ends up on its side starts out with
// its sides exchanged.
void draw_picture(const sdl2_video_t &sdl)
{
    constexpr double QUARTER_TURN_LEFT = 270;
    const float width = sdl.vp.width, height = sdl.vp.height;
    const SDL_FRect upright = {0, 0, width, height};
    const SDL_FRect sideways = {(width - height) / 2, (height - width) / 2, height, width};
    SDL_RenderCopyExF(sdl.renderer, sdl.frame.tex, nullptr, sdl.rotation % 2 ? &sideways : &upright,
                      QUARTER_TURN_LEFT * sdl.rotation, nullptr, SDL_FLIP_NONE);
}

// What of a custom viewport lies outside the window is black.
bool read_pixels(const sdl2_video_t &sdl, const sdl2_readback &readback)
{
    if (sdl.vp.width != readback.width || sdl.vp.height != readback.height)
        return false; // the frame has moved the viewport since the buffer was sized
    const size_t pitch = readback.width * BGR24_SIZE;
    std::fill_n(readback.buffer, pitch * readback.height, 0);

    const SDL_Rect picture = picture_rect(sdl.vp);
    const SDL_Rect window = {0, 0, int(sdl.vp.full_width), int(sdl.vp.full_height)};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&picture, &window, &visible))
        return true;
    uint8_t *corner =
        readback.buffer + (visible.y - picture.y) * pitch + (visible.x - picture.x) * BGR24_SIZE;
    SDL_RenderSetViewport(sdl.renderer, nullptr);
    if (SDL_RenderReadPixels(sdl.renderer, &visible, SDL_PIXELFORMAT_BGR24, corner, pitch) < 0) {
        KESTA_WARN("Failed to convert viewport data to BGR24: %s", SDL_GetError());
        return false;
    }

    for (unsigned y = 0; y < readback.height / 2; y++) { // the bottom row comes first
        uint8_t *row = readback.buffer + y * pitch;
        std::swap_ranges(row, row + pitch, readback.buffer + (readback.height - 1 - y) * pitch);
    }
    return true;
}

bool sdl2_gfx_frame(void *data, const void *pixels, unsigned width, unsigned height,
                    uint64_t frame_count, size_t pitch, const char *msg)
{
    sdl2_video_t &sdl = driver(data);
    if (sdl.should_resize)
        sdl_refresh_viewport(sdl);
    if (pixels)
        upload_frame(sdl, pixels, width, height, pitch);

    const SDL_Rect picture = picture_rect(sdl.vp);
    SDL_RenderSetViewport(sdl.renderer, &picture);
    SDL_RenderClear(sdl.renderer); // the whole window, whatever the viewport
    if (sdl.frame.tex)
        draw_picture(sdl);
    if (sdl.menu_enable)
        menu_driver_ctl(KESTA_MENU_CTL_FRAME);
    if (sdl.menu_enable && sdl.menu.tex)
        SDL_RenderCopy(sdl.renderer, sdl.menu.tex, nullptr, nullptr);
    sdl2_render_msg(sdl, string_or_empty(msg));

    if (sdl.readback) // once presented, the picture cannot be read any more
        sdl.readback->done = read_pixels(sdl, *sdl.readback);
    SDL_RenderPresent(sdl.renderer);
    if (const char *title = video_monitor_get_fps(frame_count, zelto_get_time_usec()))
        SDL_SetWindowTitle(sdl.window, title);
    return true;
}

bool sdl2_gfx_read_viewport(void *data, uint8_t *buffer)
{
    sdl2_video_t &sdl = driver(data);
    static zelto_perf_counter counter;
    const perf_scope timed(counter, "sdl2_gfx_read_viewport");
    sdl2_readback readback = {buffer, sdl.vp.width, sdl.vp.height};
    sdl.readback = &readback;
    video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
    sdl.readback = nullptr;
    return readback.done;
}

// ---- Starting and stopping

void log_choices()
{
    KESTA_LOG("[SDL]: Available renderers (change with $SDL_RENDER_DRIVER):\n");
    for (int index = 0; index < SDL_GetNumRenderDrivers(); index++) {
        if (SDL_RendererInfo info; SDL_GetRenderDriverInfo(index, &info) == 0)
            KESTA_LOG("\t%s\n", info.name);
    }
    KESTA_LOG("[SDL]: Available displays:\n");
    for (int index = 0; index < SDL_GetNumVideoDisplays(); index++) {
        if (SDL_DisplayMode mode; SDL_GetCurrentDisplayMode(index, &mode) == 0)
            KESTA_LOG("\tDisplay #%i mode: %ix%i@%ihz.\n", index, mode.w, mode.h,
                      mode.refresh_rate);
        else
            KESTA_LOG("\tDisplay #%i mode: unknown.\n", index);
    }
}

bool create_window(sdl2_video_t &sdl)
{
    const video_info_t &video = sdl.video;
    if (!video.fullscreen)
        KESTA_LOG("[SDL]: Creating window @ %ux%u\n", video.width, video.height);
    const Uint32 flags = video.fullscreen ? sdl_fullscreen_flag() : Uint32{SDL_WINDOW_RESIZABLE};
    sdl.window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, video.width,
                                  video.height, flags);
    if (!sdl.window) {
        KESTA_ERR("[SDL]: Failed to init SDL window: %s\n", SDL_GetError());
        return false;
    }
    if (video.fullscreen)
        SDL_ShowCursor(SDL_DISABLE);
    return true;
}

bool create_renderer(sdl2_video_t &sdl)
{
    SDL_ClearHints();
    SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, sdl.video.vsync ? "1" : "0", SDL_HINT_OVERRIDE);
    const Uint32 vsync = sdl.video.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!sdl.renderer)
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, vsync);
    if (!sdl.renderer) {
        KESTA_ERR("[SDL]: Failed to initialize renderer: %s", SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    return true;
}

void sdl2_gfx_free(void *data)
{
    const std::unique_ptr<sdl2_video_t> sdl(&driver(data));
    video_driver_window_set(0);
    if (sdl->renderer)
        SDL_DestroyRenderer(sdl->renderer);
    if (sdl->window)
        SDL_DestroyWindow(sdl->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void *sdl2_gfx_init(const video_info_t *video, const input_driver_t **, void **)
{
    if (!sdl_start_video())
        return nullptr;
    log_choices();
    auto *sdl = new sdl2_video_t;
    sdl->video = *video;
    if (!create_window(*sdl) || !create_renderer(*sdl)) {
        sdl2_gfx_free(sdl);
        return nullptr;
    }
    video_driver_window_set(reinterpret_cast<uintptr_t>(sdl->window));
    start_font(*sdl);
    sdl_refresh_viewport(*sdl);
    return sdl;
}

// ---- The other operations

bool sdl2_gfx_alive(void *data)
{
    sdl2_video_t &sdl = driver(data);
    gfx_ctx_size_t events;
    sdl_check_window(events);
    sdl.should_resize |= events.resize;
    sdl.quitting |= events.quit;
    return !sdl.quitting;
}

// The scale quality is fixed when a texture is made.
void sdl2_poke_set_filtering(void *data, unsigned, bool smooth)
{
    driver(data).video.smooth = smooth;
    drop_texture(driver(data).frame);
}

void sdl2_poke_set_aspect_ratio(void *data, unsigned index)
{
    video_viewport_select_preset(index);
    driver(data).video.force_aspect = true;
    driver(data).should_resize = true;
}

void sdl2_poke_set_osd_msg(void *data, const char *msg, const font_params *, void *)
{
    if (!msg)
        return;
    sdl2_render_msg(driver(data), msg);
    KESTA_LOG("[SDL]: OSD MSG: %s\n", msg);
}

void sdl2_grab_mouse_toggle(void *data)
{
    SDL_Window *window = driver(data).window;
    SDL_SetWindowGrab(window, SDL_GetWindowGrab(window) ? SDL_FALSE : SDL_TRUE);
}

constexpr video_poke_interface_t sdl2_video_poke_interface = {
    .set_filtering = sdl2_poke_set_filtering,
    .set_aspect_ratio = sdl2_poke_set_aspect_ratio,
    .apply_state_changes = [](void *data) { driver(data).should_resize = true; },
    .set_texture_frame = sdl2_poke_set_texture_frame,
    .set_texture_enable = [](void *data, bool enable, bool) { driver(data).menu_enable = enable; },
    .set_osd_msg = sdl2_poke_set_osd_msg,
    .show_mouse = [](void *, bool state) { SDL_ShowCursor(state); },
    .grab_mouse_toggle = sdl2_grab_mouse_toggle,
};

} // namespace

// There is no set_nonblock_state: a renderer keeps the vsync mode that it was created with.
const video_driver_t video_sdl2 = {
    .init = sdl2_gfx_init,
    .frame = sdl2_gfx_frame,
    .alive = sdl2_gfx_alive,
    .focus = [](void *data) { return sdl_window_has_focus(driver(data).window); },
    .suppress_screensaver = [](void *, bool) { return false; },
    .has_windowed = [](void *) { return true; },
    .free = sdl2_gfx_free,
    .ident = "sdl2",
    .set_rotation = [](void *data, unsigned turns) { driver(data).rotation = turns; },
    .viewport_info = [](void *data, video_viewport_t *vp) { *vp = driver(data).vp; },
    .read_viewport = sdl2_gfx_read_viewport,
    .poke_interface = [](void *, auto **iface) { *iface = &sdl2_video_poke_interface; },
};
