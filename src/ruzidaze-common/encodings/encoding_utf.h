// Conversions between UTF-8, UTF-16 and UTF-32, and the measures that the menu's ticker uses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Decodes until the input or the room ends, or up to a byte that cannot begin a sequence. Returns
// the number of code points written.
size_t utf8_conv_utf32(std::span<uint32_t> out, std::string_view in);

// Replaces `out` by the text. False at an unpaired surrogate; `out` then holds what came before.
bool utf16_conv_utf8(std::string &out, std::span<const uint16_t> in);

// For the three functions below a character is one byte.

constexpr size_t utf8len(std::string_view text)
{
    return text.size();
}

constexpr std::string_view utf8skip(std::string_view text, size_t characters)
{
    return text.substr(std::min(characters, text.size()));
}

// Copies the first characters, as far as they fit, and terminates. Returns the source's length.
size_t utf8cpy(std::span<char> target, std::string_view source, size_t characters);
