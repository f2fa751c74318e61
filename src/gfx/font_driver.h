// Text on screen, in three layers: this front, which holds the font of the on-screen messages; a
// renderer that draws glyphs with the GPU; and a glyph source that supplies their shapes. The only
// source is the built-in bitmap font, so a font path is accepted and ignored.
//
// Text has one glyph for each byte, but for the Polish letters (intl/glyph_text.h). Draw only from
// inside a frame.
#pragma once

#include "gfx/video_coord_array.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum font_driver_render_api {
    FONT_DRIVER_RENDER_DONT_CARE,
    FONT_DRIVER_RENDER_OPENGL_API,
};

enum text_alignment {
    TEXT_ALIGN_LEFT,
    TEXT_ALIGN_RIGHT,
    TEXT_ALIGN_CENTER,
};

struct font_params {
    float x = 0; // of the baseline's start, as fractions of the viewport from its bottom left
    float y = 0;
    float scale = 1;
    float drop_mod = 0; // brightness of the shadow
    int drop_x = 0;     // its offset in pixels; 0 and 0: no shadow
    int drop_y = 0;
    uint32_t color = 0;       // 0xRRGGBBAA; an alpha of 0 draws opaque
    bool full_screen = false; // the viewport is the whole window
    text_alignment text_align = TEXT_ALIGN_LEFT;
};

struct font_glyph {
    unsigned width = 0;
    unsigned height = 0;
    unsigned atlas_offset_x = 0;
    unsigned atlas_offset_y = 0;
    int draw_offset_x = 0; // of its top left corner from the pen, y downwards
    int draw_offset_y = 0;
    int advance_x = 0;
    int advance_y = 0;
};

struct font_atlas {
    std::vector<uint8_t> buffer; // coverage, row by row
    unsigned width = 0;
    unsigned height = 0;
};

// While a block is bound to a font, text is collected in it, to be drawn by one flush. The owner
// empties it (`carr.vertices = 0`).
struct gfx_font_raster_block_t {
    bool fullscreen = false;
    gfx_coord_array_t carr;
};

// A glyph source. `data` is what `init` returned.
struct font_renderer_driver_t {
    void *(*init)(const char *font_path, float font_size);
    const font_atlas *(*get_atlas)(void *data);
    const font_glyph *(*get_glyph)(void *data, uint32_t code); // null when it has none
    void (*free)(void *data);
    const char *(*get_default_font)();
    const char *ident;
    int (*get_line_height)(void *data);
};

// A renderer. `font` is what `init` returned.
struct font_renderer_t {
    void *(*init)(void *video_data, const char *font_path, float font_size);
    void (*free)(void *font);
    void (*render_msg)(void *font, const char *msg, const font_params *params);
    const char *ident;
    const font_glyph *(*get_glyph)(void *font, uint32_t code);
    void (*bind_block)(void *font, gfx_font_raster_block_t *block);
    void (*flush)(void *font);
    int (*get_message_width)(void *font, std::string_view msg, float scale);
};

extern const font_renderer_driver_t bitmap_font_renderer;
extern const font_renderer_t gl_raster_font;

// Creates a font for the video driver whose data is `video_data` (video_driver_get_ptr(false)).
// With a null `font_handle` it becomes the on-screen message font. Callers on the
// main thread set `threading_hint`, so that the work is done on the video thread when there is one.
bool font_driver_init_first(const font_renderer_t **font_driver, void **font_handle,
                            void *video_data, const char *font_path, float font_size,
                            bool threading_hint, font_driver_render_api api);

// Frees a font, on the video thread when there is one; null frees the on-screen message font.
void font_driver_free(void *font);

// The following go through the on-screen message font's renderer, so they do nothing while
// on-screen text is switched off.

bool font_driver_has_render_msg();

// A null font is the on-screen message font, null `params` are that message's place and colour.
void font_driver_render_msg(void *font, const char *msg, const font_params *params);

// A null font is the on-screen message font; a null block unbinds.
void font_driver_bind_block(void *font, gfx_font_raster_block_t *block);

// Draws what the font's block has collected.
void font_driver_flush(void *font);

// In pixels; -1 without a renderer.
int font_driver_get_message_width(void *font, std::string_view msg, float scale);

// A glyph source at work, for the renderers. It releases the source when it goes.
struct font_source_t {
    const font_renderer_driver_t *driver = nullptr;
    void *data = nullptr;

    font_source_t() = default;
    ~font_source_t();
    font_source_t(const font_source_t &) = delete;
    font_source_t &operator=(const font_source_t &) = delete;
};

// Starts the default glyph source in an empty `source`.
bool font_renderer_create_default(font_source_t *source, const char *font_path, unsigned font_size);

// Takes the first character off `text`, which is not empty. Gives its glyph, or that of "?" in its
// place; null when the source has neither.
const font_glyph *font_source_take_glyph(const font_source_t &source, std::string_view &text);

// An on-screen message in lines of at most `width` pixels at `scale`, broken at blanks where it
// can and within a word that is wider by itself, and at the line breaks it holds: so that none of
// it runs off the screen. Fills `lines` from the first, and gives how many it holds; what would
// need more lines is left out. Allocates nothing, as a message is drawn in every frame.
constexpr size_t MAX_MESSAGE_LINES = 8;
using message_lines = std::array<std::string_view, MAX_MESSAGE_LINES>;
size_t font_source_wrap(const font_source_t &source, std::string_view text, float width,
                        message_lines &lines, float scale = 1);
