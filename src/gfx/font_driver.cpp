#include "gfx/font_driver.h"

#include "gfx/video_thread_wrapper.h"
#include "intl/glyph_text.h"
#include "runtime/log.h"
#include "ruzidaze-common/string/stdstring.h"

namespace {

const font_renderer_t *osd_renderer = nullptr;
void *osd_font = nullptr;

bool font_init_first(const font_renderer_t **font_driver, void **font_handle, void *video_data,
                     const char *font_path, float font_size, font_driver_render_api api)
{
    if (api != FONT_DRIVER_RENDER_OPENGL_API || !video_data)
        return false;
    void *font = gl_raster_font.init(video_data, font_path, font_size);
    if (!font)
        return false;
    if (font_driver)
        *font_driver = &gl_raster_font;
    *font_handle = font;
    return true;
}

} // namespace

bool font_driver_init_first(const font_renderer_t **font_driver, void **font_handle,
                            void *video_data, const char *font_path, float font_size,
                            bool threading_hint, font_driver_render_api api)
{
    if (!font_handle) {
        font_driver = &osd_renderer;
        font_handle = &osd_font;
    }
    bool created = false;
    const auto create = [&] {
        created = font_init_first(font_driver, font_handle, video_data, font_path, font_size, api);
    };
    if (threading_hint)
        kesta_threaded_video_run(create);
    else
        create();
    return created;
}

void font_driver_free(void *font)
{
    if (!font) {
        font = osd_font;
        osd_font = nullptr;
        osd_renderer = nullptr;
    }
    if (font) // the only renderer made it, whether on-screen text is on or not
        kesta_threaded_video_run([font] { gl_raster_font.free(font); });
}

bool font_driver_has_render_msg()
{
    return osd_renderer;
}

void font_driver_render_msg(void *font, const char *msg, const font_params *params)
{
    if (osd_renderer && !string_is_empty(msg))
        osd_renderer->render_msg(font ? font : osd_font, msg, params);
}

void font_driver_bind_block(void *font, gfx_font_raster_block_t *block)
{
    if (osd_renderer)
        osd_renderer->bind_block(font ? font : osd_font, block);
}

void font_driver_flush(void *font)
{
    if (osd_renderer && font)
        osd_renderer->flush(font);
}

int font_driver_get_message_width(void *font, std::string_view msg, float scale)
{
    if (!osd_renderer)
        return -1;
    return font ? osd_renderer->get_message_width(font, msg, scale) : 0;
}

font_source_t::~font_source_t()
{
    if (data)
        driver->free(data);
}

bool font_renderer_create_default(font_source_t *source, const char *font_path, unsigned font_size)
{
    const font_renderer_driver_t &driver = bitmap_font_renderer;
    source->data =
        driver.init(string_is_empty(font_path) ? driver.get_default_font() : font_path, font_size);
    if (!source->data) {
        KESTA_ERR("Failed to create rendering backend: %s.\n", driver.ident);
        return false;
    }
    KESTA_LOG("Using font rendering backend: %s.\n", driver.ident);
    source->driver = &driver;
    return true;
}

const font_glyph *font_source_take_glyph(const font_source_t &source, std::string_view &text)
{
    const font_glyph *glyph = source.driver->get_glyph(source.data, text_take_glyph(text));
    return glyph ? glyph : source.driver->get_glyph(source.data, '?');
}

size_t font_source_wrap(const font_source_t &source, std::string_view text, float width,
                        message_lines &lines, float scale)
{
    size_t count = 0;
    while (!text.empty() && count < lines.size()) {
        float used = 0;
        size_t end = 0;   // of the line so far
        size_t blank = 0; // the last blank that the line may break at, or 0
        std::string_view rest = text;
        while (!rest.empty() && rest.front() != '\n') {
            const size_t at = text.size() - rest.size();
            const font_glyph *glyph = font_source_take_glyph(source, rest);
            used += (glyph ? glyph->advance_x : 0) * scale;
            if (used > width && end > 0)
                break;
            if (text[at] == ' ')
                blank = at;
            end = text.size() - rest.size();
        }
        const bool broke = !rest.empty() && rest.front() != '\n';
        if (broke && blank > 0)
            end = blank;
        lines[count++] = text.substr(0, end);
        text.remove_prefix(end);
        // The blank or the line break that ended the line is not drawn.
        if (!text.empty() && (text.front() == ' ' || text.front() == '\n'))
            text.remove_prefix(1);
    }
    return count;
}
