/*
 * Reads one character at a time, as a UTF-8 pair or a single byte, and yields one font byte for
 * it. Capitals are made from glyphs, not from stored text.
 */
#include "intl/glyph_text.h"

#include "api/ruzidaze.h"
#include "intl/code_page.h"
#include "runtime/config/settings.h"

namespace {

bool polish_is_selected()
{
    const settings_t *settings = config_get_ptr();
    return settings && settings->user_language == ZELTO_LANGUAGE_POLISH;
}

} // namespace

uint8_t text_take_glyph(std::string_view &text)
{
    const uint8_t byte = text.front();
    const char16_t pair = utf8_pair_at(text);
    text.remove_prefix(1);
    if (byte < 0x80 || !polish_is_selected())
        return byte;

    // "ą" comes as C4 85 or as B1, and both give 'a'. The pairs begin with C3, C4 or C5, none of
    // which is an ISO-8859-2 code in the table.
    for (const polish_letter &letter : POLISH_LETTERS) {
        if (letter.code_point == pair) {
            text.remove_prefix(1);
            return letter.base;
        }
        if (letter.latin2 == byte)
            return letter.base;
    }
    return byte;
}

std::string text_to_glyphs(std::string_view text)
{
    std::string glyphs;
    glyphs.reserve(text.size());
    while (!text.empty())
        glyphs += text_take_glyph(text);
    return glyphs;
}

std::string glyphs_to_upper(std::string glyphs)
{
    for (char &glyph : glyphs) {
        const char16_t letter = static_cast<uint8_t>(glyph);
        // "÷" would turn into "×", and "ÿ" has no capital in ISO-8859-1.
        if ((letter >= u'a' && letter <= u'z') ||
            (letter >= u'à' && letter <= u'þ' && letter != u'÷'))
            glyph -= 'a' - 'A';
    }
    return glyphs;
}
