// Turns stored text into glyphs of the built-in font, which has one for each byte of ISO-8859-1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Takes the first character off `text`, which is not empty, and returns its glyph. The font has no
// Polish letters, so while Polish is selected they give their base letters, both from ISO-8859-2
// (labels) and from UTF-8 (messages). Every other byte is its own glyph.
uint8_t text_take_glyph(std::string_view &text);

// All the glyphs of a text, one in each byte.
[[nodiscard]] std::string text_to_glyphs(std::string_view text);

// Glyphs in capitals, the accented letters too.
[[nodiscard]] std::string glyphs_to_upper(std::string glyphs);
