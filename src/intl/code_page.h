// The encodings in which texts are stored, and their conversion from UTF-8 at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class code_page {
    ascii,
    latin1, // ISO-8859-1, the layout of the built-in font
    latin2, // ISO-8859-2; only its Polish letters are known here
    utf8,
};

struct polish_letter {
    char16_t code_point;
    uint8_t latin2;
    char base; // the letter without its mark
};

inline constexpr polish_letter POLISH_LETTERS[] = {
    {u'ą', 0xB1, 'a'}, {u'ć', 0xE6, 'c'}, {u'ę', 0xEA, 'e'}, {u'ł', 0xB3, 'l'}, {u'ń', 0xF1, 'n'},
    {u'ó', 0xF3, 'o'}, {u'ś', 0xB6, 's'}, {u'ź', 0xBC, 'z'}, {u'ż', 0xBF, 'z'}, {u'Ą', 0xA1, 'A'},
    {u'Ć', 0xC6, 'C'}, {u'Ę', 0xCA, 'E'}, {u'Ł', 0xA3, 'L'}, {u'Ń', 0xD1, 'N'}, {u'Ó', 0xD3, 'O'},
    {u'Ś', 0xA6, 'S'}, {u'Ź', 0xAC, 'Z'}, {u'Ż', 0xAF, 'Z'},
};

// The character of the two-byte UTF-8 sequence with which `text` begins, or 0 if it does not.
constexpr char16_t utf8_pair_at(std::string_view text)
{
    if (text.size() < 2 || (text[0] & 0xE0) != 0xC0 || (text[1] & 0xC0) != 0x80)
        return 0;
    return (text[0] & 0x1F) << 6 | (text[1] & 0x3F);
}

// Never defined: reaching it stops the compiler, with its name as the reason.
uint8_t character_is_not_in_code_page();

consteval uint8_t code_page_byte(code_page page, char16_t character)
{
    if (page == code_page::latin1 && character >= 0xA0 && character <= 0xFF)
        return character;
    if (page == code_page::latin2)
        for (const polish_letter &letter : POLISH_LETTERS)
            if (letter.code_point == character)
                return letter.latin2;
    return character_is_not_in_code_page();
}

// Writes UTF-8 `text` in the code page, which never makes it longer, and returns the new length.
consteval size_t code_page_encode(code_page page, std::string_view text, char *out)
{
    size_t length = 0;
    for (const char *in = text.data(), *end = in + text.size(); in != end; ++in) {
        if (page == code_page::utf8 || (*in & 0x80) == 0)
            out[length++] = *in;
        else
            out[length++] = code_page_byte(page, utf8_pair_at({in++, end}));
    }
    return length;
}
