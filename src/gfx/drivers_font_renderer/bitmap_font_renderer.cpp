// The glyph source that enlarges the built-in font by a whole factor.
#include "gfx/font_driver.h"

#include "gfx/bitmap_font.h"
#include "gfx/video_viewport.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Codes fill the atlas row by row, 16 to a row, so add_glyph finds a cell's column with % and its
// row with /.
constexpr unsigned ATLAS_CELLS = 16; // a side
constexpr unsigned MAX_SCALE = 32;   // a glyph then is taller than the handheld's screen
constexpr uint8_t COVERED = 0xFF;

// The atlas and the glyph table share one scale, so the three fields are only valid together. Both
// live as long as the renderer.
struct bm_renderer {
    unsigned scale_factor = 1;
    std::array<font_glyph, FONT_GLYPHS> glyphs;
    font_atlas atlas;
};

bm_renderer &renderer(void *data)
{
    return *static_cast<bm_renderer *>(data);
}

void add_glyph(bm_renderer &font, unsigned code)
{
    const unsigned scale = font.scale_factor;
    // Code 65 goes to column 1 (65 % 16) and row 4 (65 / 16). Everything is multiplied by the
    // scale, and the negative draw offset lifts the glyph by its baseline.
    const font_glyph &glyph = font.glyphs[code] = {
        .width = FONT_WIDTH * scale,
        .height = FONT_HEIGHT * scale,
        .atlas_offset_x = code % ATLAS_CELLS * FONT_WIDTH * scale,
        .atlas_offset_y = code / ATLAS_CELLS * FONT_HEIGHT * scale,
        .draw_offset_y = -static_cast<int>(FONT_BASELINE * scale),
        .advance_x = static_cast<int>(FONT_WIDTH_STRIDE * scale),
    };
    for (unsigned y = 0; y < glyph.height; y++) {
        uint8_t *row = &font.atlas.buffer[(glyph.atlas_offset_y + y) * font.atlas.width];
        for (unsigned x = 0; x < glyph.width; x++) {
            // Dividing by the scale turns each font pixel into a square block: at scale 3, x from
            // 0 to 2 reads column 0. Pixels that are not set are left as they are.
            if (bitmap_font_pixel(bitmap_bin.data(), code, x / scale, y / scale))
                row[glyph.atlas_offset_x + x] = COVERED;
        }
    }
}

void *font_renderer_bmp_init(const char *, float font_size)
{
    auto font = std::make_unique<bm_renderer>();
    // Rounds to the nearest multiple of the font's height. The lower bound of 1 also keeps
    // add_glyph from dividing by zero.
    font->scale_factor =
        std::clamp(video_pixels(std::round(font_size / FONT_HEIGHT)), 1u, MAX_SCALE);
    font_atlas &atlas = font->atlas;
    atlas.width = ATLAS_CELLS * FONT_WIDTH * font->scale_factor;
    atlas.height = ATLAS_CELLS * FONT_HEIGHT * font->scale_factor;
    if (!try_resize(atlas.buffer, atlas.width * atlas.height))
        return nullptr;
    for (unsigned code = 0; code < FONT_GLYPHS; code++)
        add_glyph(*font, code);
    // From here the caller owns the object and gives it back through .free.
    return font.release();
}

const font_glyph *font_renderer_bmp_get_glyph(void *data, uint32_t code)
{
    // The pointer leads into the renderer, so it ends with it.
    return code < FONT_GLYPHS ? &renderer(data).glyphs[code] : nullptr;
}

} // namespace

const font_renderer_driver_t bitmap_font_renderer = {
    .init = font_renderer_bmp_init,
    .get_atlas = [](void *data) -> const font_atlas * { return &renderer(data).atlas; },
    .get_glyph = font_renderer_bmp_get_glyph,
    .free = [](void *data) { delete &renderer(data); },
    .get_default_font = [] { return ""; },
    .ident = "bitmap",
    .get_line_height = [](void *data) -> int { return FONT_HEIGHT * renderer(data).scale_factor; },
};
