// The text renderer of the "gl" driver: two triangles for each glyph, from one atlas texture.
#include "gfx/font_driver.h"

#include "gfx/common/gl_common.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace {

constexpr unsigned BATCH_GLYPHS = 64;
constexpr int OSD_SHADOW_OFFSET = -2;
constexpr float OSD_SHADOW_BRIGHTNESS = 0.3f;

// From the glyph's top left corner, y downwards.
struct glyph_corner {
    unsigned x, y;
};
constexpr glyph_corner glyph_corners[] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 0}, {1, 1}};
constexpr unsigned BATCH_VERTICES = BATCH_GLYPHS * std::size(glyph_corners);

using rgba = std::array<float, 4>;

struct text_batch {
    std::array<float, BATCH_VERTICES * 2> vertex, tex_coord, lut_tex_coord;
    std::array<float, BATCH_VERTICES * 4> color;
    unsigned vertices;
};

struct gl_raster_t {
    gl_t *gl = nullptr;
    font_source_t source;
    GLuint tex = 0;
    gl_size tex_size;
    gfx_font_raster_block_t *block = nullptr;
    text_batch batch{};
};

// In pixels of the viewport, y upwards.
struct pen_position {
    float x, y;
};

gl_raster_t &raster(void *font)
{
    return *static_cast<gl_raster_t *>(font);
}

// White all over, with the coverage as alpha, so that the vertex colour gives the text its colour.
bool upload_atlas(gl_raster_t &font)
{
    struct luminance_alpha {
        uint8_t luminance = 0xFF, alpha = 0;
    };
    const font_atlas &atlas = *font.source.driver->get_atlas(font.source.data);
    const gl_size size = {std::bit_ceil(atlas.width), std::bit_ceil(atlas.height)};
    std::vector<luminance_alpha> texels;
    if (std::max(size.width, size.height) > font.gl->caps.max_texture_size ||
        !try_resize(texels, size.width * size.height))
        return false;
    for (unsigned y = 0; y < atlas.height; y++) {
        for (unsigned x = 0; x < atlas.width; x++)
            texels[y * size.width + x].alpha = atlas.buffer[y * atlas.width + x];
    }

    const gl_frontend_scope scope(*font.gl);
    font.tex_size = size;
    glGenTextures(1, &font.tex);
    gl_bind_and_sample(font.tex, {});
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, size.width, size.height, 0,
                 GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    return true;
}

void *gl_raster_font_init_font(void *video_data, const char *font_path, float font_size)
{
    auto font = std::make_unique<gl_raster_t>();
    font->gl = &gl_from(video_data);
    if (!font_renderer_create_default(&font->source, font_path, video_pixels(font_size))) {
        KESTA_WARN("Couldn't initialize font renderer.\n");
        return nullptr;
    }
    return upload_atlas(*font) ? font.release() : nullptr;
}

void gl_raster_font_free_font(void *font)
{
    glDeleteTextures(1, &raster(font).tex);
    delete &raster(font);
}

int line_width(const gl_raster_t &font, std::string_view line, float scale)
{
    int width = 0;
    while (!line.empty()) {
        if (const font_glyph *glyph = font_source_take_glyph(font.source, line))
            width += glyph->advance_x;
    }
    return static_cast<int>(width * scale);
}

void begin_drawing(const gl_raster_t &font, bool full_screen)
{
    gl_set_viewport(*font.gl, gl_window_size(), full_screen, false);
    glEnable(GL_BLEND);
    gl_set_alpha_blending();
    glBindTexture(GL_TEXTURE_2D, font.tex);
    gl_use_program(VIDEO_SHADER_STOCK_BLEND);
}

void end_drawing(const gl_raster_t &font)
{
    glDisable(GL_BLEND);
    gl_set_picture_viewport(*font.gl);
}

// Draws the batch, or hands it to the bound block, and empties it.
void emit_batch(gl_raster_t &font)
{
    text_batch &batch = font.batch;
    const gfx_coords coords = {batch.vertex.data(), batch.color.data(), batch.tex_coord.data(),
                               batch.lut_tex_coord.data(), batch.vertices};
    if (font.block)
        gfx_coord_array_add(&font.block->carr, &coords, coords.vertices);
    else if (coords.vertices)
        gl_draw(GL_TRIANGLES, coords, font.gl->mvp_no_rot);
    batch.vertices = 0;
}

void add_glyph(gl_raster_t &font, const font_glyph &glyph, pen_position pen, float scale,
               const rgba &color)
{
    const video_viewport_t &vp = font.gl->vp;
    text_batch &batch = font.batch;
    for (const glyph_corner corner : glyph_corners) {
        const float right = corner.x * glyph.width;
        const float down = corner.y * glyph.height;
        const unsigned n = batch.vertices++;
        batch.vertex[2 * n] = (pen.x + (glyph.draw_offset_x + right) * scale) / vp.width;
        batch.vertex[2 * n + 1] = (pen.y - (glyph.draw_offset_y + down) * scale) / vp.height;
        batch.tex_coord[2 * n] = (glyph.atlas_offset_x + right) / font.tex_size.width;
        batch.tex_coord[2 * n + 1] = (glyph.atlas_offset_y + down) / font.tex_size.height;
        std::ranges::copy(color, &batch.color[4 * n]);
    }
    if (batch.vertices == BATCH_VERTICES)
        emit_batch(font);
}

void add_line(gl_raster_t &font, std::string_view line, pen_position pen, const font_params &params,
              const rgba &color)
{
    pen = {std::round(pen.x), std::round(pen.y)}; // on whole pixels the glyphs stay sharp
    if (params.text_align != TEXT_ALIGN_LEFT) {
        const int width = line_width(font, line, params.scale);
        pen.x -= params.text_align == TEXT_ALIGN_RIGHT ? width : width / 2;
    }
    while (!line.empty()) {
        if (const font_glyph *glyph = font_source_take_glyph(font.source, line)) {
            add_glyph(font, *glyph, pen, params.scale, color);
            pen.x += glyph->advance_x * params.scale;
            pen.y -= glyph->advance_y * params.scale;
        }
    }
}

void draw_text(gl_raster_t &font, std::string_view text, pen_position pen,
               const font_params &params, const rgba &color)
{
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find('\n'));
        add_line(font, line, pen, params, color);
        text.remove_prefix(std::min(line.size() + 1, text.size()));
        pen.y -= params.scale * font.source.driver->get_line_height(font.source.data);
    }
    emit_batch(font);
}

void draw_shadowed_text(gl_raster_t &font, std::string_view text, const font_params &params,
                        const rgba &color)
{
    if (font.block)
        font.block->fullscreen = params.full_screen;
    else
        begin_drawing(font, params.full_screen);

    const pen_position pen = {params.x * font.gl->vp.width, params.y * font.gl->vp.height};
    if (params.drop_x || params.drop_y) {
        const float dim = params.drop_mod;
        draw_text(font, text,
                  {pen.x + params.scale * params.drop_x, pen.y + params.scale * params.drop_y},
                  params, {color[0] * dim, color[1] * dim, color[2] * dim, color[3]});
    }
    draw_text(font, text, pen, params, color);

    if (!font.block)
        end_drawing(font);
}

rgba unpack_color(uint32_t packed)
{
    const auto channel = [packed](unsigned shift) { return (packed >> shift & 0xFF) / 255.0f; };
    return {channel(24), channel(16), channel(8), channel(0) > 0 ? channel(0) : 1};
}

void gl_raster_font_render_msg(void *font, const char *msg, const font_params *params)
{
    if (params) {
        draw_shadowed_text(raster(font), msg, *params, unpack_color(params->color));
        return;
    }
    // Wrapped within the margins that its place leaves on either side, and raised so that its last
    // line stays where a message of one line goes.
    const video_settings &video = config_get_ptr()->video;
    gl_raster_t &raster_font = raster(font);
    const video_viewport_t &vp = raster_font.gl->vp;
    const font_source_t &source = raster_font.source;
    message_lines lines;
    const size_t count = font_source_wrap(source, msg, vp.width * (1 - 2 * video.msg_pos_x), lines);
    const float line_height =
        float(source.driver->get_line_height(source.data)) / float(std::max(vp.height, 1u));
    for (size_t i = 0; i < count; i++) {
        const font_params on_screen_message = {
            .x = video.msg_pos_x,
            .y = video.msg_pos_y + line_height * float(count - 1 - i),
            .drop_mod = OSD_SHADOW_BRIGHTNESS,
            .drop_x = OSD_SHADOW_OFFSET,
            .drop_y = OSD_SHADOW_OFFSET,
            .full_screen = true,
        };
        draw_shadowed_text(raster_font, lines[i], on_screen_message,
                           {video.msg_color_r, video.msg_color_g, video.msg_color_b, 1});
    }
}

const font_glyph *gl_raster_font_get_glyph(void *font, uint32_t code)
{
    return raster(font).source.driver->get_glyph(raster(font).source.data, code);
}

void gl_raster_font_flush_block(void *data)
{
    const gl_raster_t &font = raster(data);
    if (!font.block || font.block->carr.vertices == 0)
        return;
    begin_drawing(font, font.block->fullscreen);
    gl_draw(GL_TRIANGLES, gfx_coord_array_view(&font.block->carr), font.gl->mvp_no_rot);
    end_drawing(font);
}

int gl_get_message_width(void *font, std::string_view msg, float scale)
{
    return line_width(raster(font), msg, scale);
}

} // namespace

const font_renderer_t gl_raster_font = {
    .init = gl_raster_font_init_font,
    .free = gl_raster_font_free_font,
    .render_msg = gl_raster_font_render_msg,
    .ident = "GL raster",
    .get_glyph = gl_raster_font_get_glyph,
    .bind_block = [](void *font, gfx_font_raster_block_t *block) { raster(font).block = block; },
    .flush = gl_raster_font_flush_block,
    .get_message_width = gl_get_message_width,
};
