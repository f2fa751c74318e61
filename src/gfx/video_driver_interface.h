// What a video driver offers its front: the driver table, and the poke and overlay tables that a
// driver may hand out. In all three, `data` is what the driver's `init` returned.
#pragma once

#include "api/ruzidaze.h"
#include "gfx/video_shader_parse.h"
#include "gfx/video_viewport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct font_params;
struct input_driver_t;
struct texture_image;

// A driver sizes its input for frames of `input_scale` times this many pixels a side.
inline constexpr unsigned KESTA_SCALE_BASE = 256;

struct video_info_t {
    unsigned width = 0; // 0 by 0 in fullscreen leaves the size to the driver
    unsigned height = 0;
    bool fullscreen = false;
    bool vsync = false;
    bool force_aspect = false;
    bool smooth = false;
    unsigned input_scale = 1;
    bool rgb32 = false; // frames are XRGB8888, else RGB565
};

enum texture_filter_type {
    TEXTURE_FILTER_LINEAR,
    TEXTURE_FILTER_NEAREST,
    TEXTURE_FILTER_MIPMAP_LINEAR,
    TEXTURE_FILTER_MIPMAP_NEAREST,
};

// Images laid over the picture. Rectangles are fractions of the image (`tex_geom`) or of the screen
// (`vertex_geom`), from the top left corner. An index beyond the loaded images is ignored.
struct video_overlay_interface_t {
    void (*enable)(void *data, bool state) = nullptr;
    bool (*load)(void *data, const texture_image *images, unsigned count) = nullptr;
    void (*tex_geom)(void *data, unsigned image, float x, float y, float w, float h) = nullptr;
    void (*vertex_geom)(void *data, unsigned image, float x, float y, float w, float h) = nullptr;
    void (*full_screen)(void *data, bool enable) = nullptr;
    void (*set_alpha)(void *data, unsigned image, float alpha) = nullptr;
};

// Optional operations; any of them may be null.
struct video_poke_interface_t {
    // Gives the texture's id, 0 on failure.
    uintptr_t (*load_texture)(void *data, const texture_image *image,
                              texture_filter_type filter) = nullptr;
    void (*unload_texture)(void *data, uintptr_t id) = nullptr;
    void (*set_video_mode)(void *data, unsigned width, unsigned height, bool fullscreen) = nullptr;
    void (*set_filtering)(void *data, unsigned index, bool smooth) = nullptr;
    void (*get_video_output_size)(void *data, unsigned *width, unsigned *height) = nullptr;
    void (*get_video_output_prev)(void *data) = nullptr;
    void (*get_video_output_next)(void *data) = nullptr;
    // For a core that draws with the GPU: where its next frame goes, and the GL entry points.
    uintptr_t (*get_current_framebuffer)(void *data) = nullptr;
    zelto_proc_address_t (*get_proc_address)(void *data, const char *symbol) = nullptr;
    void (*set_aspect_ratio)(void *data, unsigned aspect_ratio_index) = nullptr;
    void (*apply_state_changes)(void *data) = nullptr;
    // The menu's picture: packed rows of ARGB8888 (`rgb32`) or RGBA4444.
    void (*set_texture_frame)(void *data, const void *frame, bool rgb32, unsigned width,
                              unsigned height, float alpha) = nullptr;
    void (*set_texture_enable)(void *data, bool enable, bool full_screen) = nullptr;
    // Draws text; only from inside a frame. Null `params` and `font` are the on-screen message's.
    void (*set_osd_msg)(void *data, const char *msg, const font_params *params,
                        void *font) = nullptr;
    void (*show_mouse)(void *data, bool state) = nullptr;
    void (*grab_mouse_toggle)(void *data) = nullptr;
    video_shader *(*get_current_shader)(void *data) = nullptr;
    bool (*get_current_software_framebuffer)(void *data, zelto_framebuffer *framebuffer) = nullptr;
    bool (*get_hw_render_interface)(void *data, const zelto_hw_render_interface **iface) = nullptr;
};

// `init`, `frame`, `alive`, `focus`, `suppress_screensaver`, `has_windowed` and `ident` are
// required; the others may be null.
struct video_driver_t {
    // Null on failure. A driver that brings an input driver stores it in the last two arguments.
    void *(*init)(const video_info_t *info, const input_driver_t **input,
                  void **input_data) = nullptr;
    // Draws a frame (null: the last one again) and its message. False when the output is lost.
    bool (*frame)(void *data, const void *frame, unsigned width, unsigned height,
                  uint64_t frame_count, size_t pitch, const char *msg) = nullptr;
    void (*set_nonblock_state)(void *data, bool nonblock) = nullptr;
    bool (*alive)(void *data) = nullptr;
    bool (*focus)(void *data) = nullptr;
    bool (*suppress_screensaver)(void *data, bool enable) = nullptr;
    bool (*has_windowed)(void *data) = nullptr;
    // A null path selects the stock shader.
    bool (*set_shader)(void *data, kesta_shader_type type, const char *path) = nullptr;
    void (*free)(void *data) = nullptr;
    const char *ident = nullptr;
    void (*set_viewport)(void *data, unsigned width, unsigned height, bool force_full,
                         bool allow_rotate) = nullptr;
    // In quarter turns, counter-clockwise.
    void (*set_rotation)(void *data, unsigned rotation) = nullptr;
    void (*viewport_info)(void *data, video_viewport_t *vp) = nullptr;
    // Reads the drawn picture into width * height * 3 bytes, by the size that `viewport_info` last
    // gave: BGR24, bottom row first, no padding.
    bool (*read_viewport)(void *data, uint8_t *buffer) = nullptr;
    // A copy of the last frame in the core's format; empty on failure.
    std::vector<uint8_t> (*read_frame_raw)(void *data, unsigned *width, unsigned *height,
                                           size_t *pitch) = nullptr;
    void (*overlay_interface)(void *data, const video_overlay_interface_t **iface) = nullptr;
    void (*poke_interface)(void *data, const video_poke_interface_t **iface) = nullptr;
    unsigned (*wrap_type_to_enum)(gfx_wrap_type type) = nullptr;
};

extern const video_driver_t video_gl;
extern const video_driver_t video_sdl2;
extern const video_driver_t video_null;
