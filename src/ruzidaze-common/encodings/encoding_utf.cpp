/*
 * Converts text between Unicode encodings, going through whole code points. UTF-8 is decoded by
 * counting the leading one bits of the first byte, and encoded by choosing the number of
 * continuation bytes from the code point's size. UTF-16 surrogate pairs are joined before they are
 * encoded.
 */
#include "ruzidaze-common/encodings/encoding_utf.h"

#include "ruzidaze-common/string/stdstring.h"

#include <array>
#include <bit>

namespace {

constexpr int LONGEST_SEQUENCE = 6;
constexpr int CONTINUATION_BITS = 6;
constexpr uint8_t CONTINUATION_MASK = 0x3F;
constexpr uint8_t CONTINUATION_MARK = 0x80;

constexpr uint32_t HIGH_SURROGATE = 0xD800;
constexpr uint32_t LOW_SURROGATE = 0xDC00;
constexpr uint32_t SURROGATE_END = 0xE000;
constexpr int SURROGATE_BITS = 10;
constexpr uint32_t FIRST_PAIRED_CODE_POINT = 0x10000;

void append_utf8(std::string &out, uint32_t code_point)
{
    // Both are indexed by the number of continuation bytes.
    constexpr std::array<uint32_t, 3> first_too_large = {0x80, 0x800, 0x10000};
    constexpr std::array<uint8_t, 4> lead_marks = {0x00, 0xC0, 0xE0, 0xF0};

    size_t remaining = 0;
    // U+20AC is past 0x80 and 0x800 but below 0x10000, so it takes two continuation bytes and
    // becomes E2 82 AC.
    while (remaining < first_too_large.size() && code_point >= first_too_large[remaining])
        remaining++;

    out += char(lead_marks[remaining] | code_point >> (CONTINUATION_BITS * remaining));
    while (remaining-- > 0) {
        const uint32_t group = code_point >> (CONTINUATION_BITS * remaining) & CONTINUATION_MASK;
        out += char(CONTINUATION_MARK | group);
    }
}

bool is_low_surrogate(uint32_t unit)
{
    return unit >= LOW_SURROGATE && unit < SURROGATE_END;
}

} // namespace

size_t utf8_conv_utf32(std::span<uint32_t> out, std::string_view in)
{
    size_t count = 0;
    while (!in.empty() && count < out.size()) {
        const auto lead = static_cast<uint8_t>(in.front());
        // The leading ones give the length: 0xE2 has three, and ASCII has none but still takes one
        // byte. Exactly one marks a continuation byte, which cannot come first. A sequence cut off
        // by the end of the input also stops the decoding.
        const int leading_ones = std::countl_one(lead);
        const size_t length = std::max(leading_ones, 1);
        if (leading_ones == 1 || leading_ones > LONGEST_SEQUENCE || length > in.size())
            break;

        // Drops the length bits: for 0xE2 the mask is 0x0F, leaving 2.
        uint32_t code_point = lead & (0x7F >> leading_ones);
        for (const char continuation : in.substr(1, length - 1))
            code_point = code_point << CONTINUATION_BITS | (continuation & CONTINUATION_MASK);
        out[count++] = code_point;
        in.remove_prefix(length);
    }
    return count;
}

bool utf16_conv_utf8(std::string &out, std::span<const uint16_t> in)
{
    out.clear();
    for (size_t i = 0; i < in.size(); i++) {
        uint32_t value = in[i];
        if (value >= HIGH_SURROGATE && value < SURROGATE_END) {
            // A low half may not come first, and a high half needs a low one after it. The
            // increment steps onto that second unit, so the loop does not read it again.
            if (is_low_surrogate(value) || ++i == in.size() || !is_low_surrogate(in[i]))
                return false;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            value = FIRST_PAIRED_CODE_POINT + ((value - HIGH_SURROGATE) << SURROGATE_BITS) +
                    (in[i] - LOW_SURROGATE);
        }
        append_utf8(out, value);
    }
    return true;
}

size_t utf8cpy(std::span<char> target, std::string_view source, size_t characters)
{
    string_copy(target, source.substr(0, characters));
    // The length of the whole source, even when `characters` or the target cut the copy short.
    return source.size();
}
