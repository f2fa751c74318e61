/*
 * Does sines, reciprocals, square roots and scaling in 16-bit fixed point, and builds the data ROM
 * that several of these routines look values up in. A number that needs more range travels as a
 * coefficient and an exponent: the normalising routines make such pairs, DSP1_Inverse works on
 * them, and DSP1_Truncate brings them back to a word. The tables are filled during static
 * initialisation and are constant from then on.
 */
#include "cores/snes/chips/dsp1_maths.h"

#include <bit>
#include <initializer_list>

namespace snes {
namespace {

constexpr int32_t QUARTER_TURN_ENTRIES = 64;
constexpr int32_t WORD_MAX = 0x7FFF;
constexpr int32_t ONE_HALF = 0x4000;

// Where the routines find their tables in the data ROM.
constexpr int32_t ROM_LOW_BITS_SCALE = 0x40; // less the shift count
constexpr int32_t ROM_RECIPROCALS = 0x65;
constexpr int32_t ROM_SQUARE_ROOTS = 0xD5; // plus the top six bits

// Has to stay above DSP1ROM, whose initialiser reads it. An entry 64 further on is the cosine, and
// since the routines index with 0 to 127 that stays inside the table.
const auto DSP1_SinTable = make_sine_table<256>();

// A 256th of a table step, in radians as a 15-bit fraction. The chip takes pi to be 355/113.
constexpr int32_t step_fraction(int32_t low_byte)
{
    return 355 * low_byte / 113;
}

std::array<uint16_t, DSP1_ROM_WORDS> make_rom()
{
    std::array<uint16_t, DSP1_ROM_WORDS> rom{};
    const auto list = [&](size_t at, std::initializer_list<uint16_t> words) {
        std::ranges::copy(words, &rom[at]);
    };
    const auto compute = [&](size_t at, int32_t count, auto formula) {
        for (int32_t i = 0; i < count; ++i)
            rom[at + i] = formula(i);
    };

    compute(0x22, 16, [](int32_t i) { return std::min(1 << i, WORD_MAX); });
    // DSP1_NormalizeDouble reads the entry at 0x40 - shift as 2^shift. The word at 0x3C, for a
    // shift of 4, would be 16, so the 1 has to be written after this.
    compute(0x32, 15, [](int32_t i) { return ONE_HALF >> i; });
    rom[0x3C] = 0x0001; // a flaw of the chip, which results depend on
    list(0x62, {0x8000, 0xFFE5, 0x0100});
    compute(ROM_RECIPROCALS, 128, [](int32_t i) {
        return std::min<long>(WORD_MAX, std::lround(0x1p29 / (ONE_HALF + 128 * i)));
    });
    list(0xE5, {0x3FFF, 0x41F7, 0x43E1, 0x45BD, 0x478D, 0x4951, 0x4B0B, 0x4CBB, 0x4E61, 0x4FFF,
                0x5194, 0x5322, 0x54A9, 0x5628, 0x57A2, 0x5914, 0x5A81, 0x5BE9, 0x5D4A, 0x5EA7,
                0x5FFF, 0x6152, 0x62A0, 0x63EA, 0x6530, 0x6672, 0x67B0, 0x68EA, 0x6A20, 0x6B53,
                0x6C83, 0x6DAF, 0x6ED9, 0x6FFF, 0x7122, 0x7242, 0x735F, 0x747A, 0x7592, 0x76A7,
                0x77BA, 0x78CB, 0x79D9, 0x7AE5, 0x7BEE, 0x7CF5, 0x7DFA, 0x7EFE, 0x7FFF});
    compute(0x116, 128, [](int32_t i) { return DSP1_SinTable[i]; });
    compute(0x196, 128, [](int32_t i) { return DSP1_SinTable[i + QUARTER_TURN_ENTRIES]; });
    list(0x216, {0x6488, 0x0080, 0x03FF, 0x0116, 0x0002, 0x0080});
    compute(0x21C, 257,
            [](int32_t i) { return std::lround(32768 * std::acos(i / 256.0) / std::numbers::pi); });
    list(0x31D, {0x7FFF, 0x0100, 0x0080, 0x021D, 0x00C8, 0x00CE, 0x0048, 0x0A26, 0x277A, 0x00CE,
                 0x6488, 0x14AC, 0x0001, 0x00F9, 0x00FC, 0x00FF, 0x00FC, 0x00F9});
    std::fill(rom.begin() + 0x32F, rom.end(), 0xFFFF);
    return rom;
}

// How many bits from bit 14 down repeat the sign.
int32_t redundant_bits(int32_t bits, bool negative)
{
    // 0x4000 gives 0, 1 gives 14, and 0 or -1 gives 15.
    return std::countl_zero(static_cast<uint16_t>((negative ? ~bits : bits) & WORD_MAX)) - 1;
}

} // namespace

const std::array<uint16_t, DSP1_ROM_WORDS> DSP1ROM = make_rom();

// Both interpolate along the tangent at the table entry below the angle.
int16_t DSP1_Sin(int16_t angle)
{
    // -32768 has no positive counterpart in a word, so the half turn is answered directly.
    if (angle < 0)
        return angle == INT16_MIN ? 0 : -DSP1_Sin(-angle);
    const int16_t *entry = &DSP1_SinTable[angle >> 8];
    // The slope can overshoot near the peak, hence the limit.
    return std::min(entry[0] + q15(step_fraction(angle & 0xFF), entry[QUARTER_TURN_ENTRIES]),
                    WORD_MAX);
}

int16_t DSP1_Cos(int16_t angle)
{
    if (angle < 0)
        return angle == INT16_MIN ? INT16_MIN : DSP1_Cos(-angle);
    const int16_t *entry = &DSP1_SinTable[angle >> 8];
    const int32_t cosine = entry[QUARTER_TURN_ENTRIES] - q15(step_fraction(angle & 0xFF), entry[0]);
    // At 0x7FFF the sum is -32758 - 19 = -32777, which no longer fits a word.
    return cosine < INT16_MIN ? -WORD_MAX : cosine;
}

Dsp1Float DSP1_Inverse(int16_t coefficient, int32_t exponent)
{
    constexpr Dsp1Float INFINITE = {WORD_MAX, 0x2F};
    if (coefficient == 0)
        return INFINITE;

    const Dsp1Float size = DSP1_Normalize(std::min(std::abs(coefficient), WORD_MAX), exponent);
    // The reciprocal of one half is 2, just too big for a coefficient with exponent 1. The
    // positive case settles for 0x7FFF, while the negative one is exact as -0x4000 with exponent
    // 2.
    if (size.coefficient == ONE_HALF)
        return coefficient > 0 ? Dsp1Float{WORD_MAX, 1 - size.exponent}
                               : Dsp1Float{-ONE_HALF, 2 - size.exponent};

    int16_t estimate = DSP1ROM[ROM_RECIPROCALS + ((size.coefficient - ONE_HALF) >> 7)];
    // The estimate is half the reciprocal, refined as 2e(1 - ce). For 0x6000, or 0.75, the table
    // gives 21845, about two thirds, and the exponent of 1 makes that 1.33.
    for (int newton_step = 0; newton_step < 2; ++newton_step)
        estimate = word((estimate + q15(-estimate, q15(size.coefficient, estimate))) * 2);
    return {word(coefficient > 0 ? estimate : -estimate), 1 - size.exponent};
}

Dsp1Float DSP1_Normalize(int16_t coefficient, int32_t exponent)
{
    // 0x0100 moves up 6 bits to 0x4000 with the exponent 6 lower. Zero stays zero, with 15 taken
    // off.
    const int32_t shift = redundant_bits(coefficient, coefficient < 0);
    return {word(coefficient << shift), exponent - shift};
}

Dsp1Float DSP1_NormalizeDouble(int32_t product)
{
    const int16_t high = word(product >> 15);
    const int32_t low = product & WORD_MAX;
    const int32_t shift = redundant_bits(high, high < 0);
    if (shift == 0)
        return {high, 0};
    // The bits shifted in come from the low half, scaled by a power of two from the ROM.
    if (shift < 15)
        return {word((high << shift) + q15(low, DSP1ROM[ROM_LOW_BITS_SCALE - shift])), -shift};
    // Here the high half is only sign, 0 or -1, so the low half supplies the whole coefficient.
    const int32_t more = redundant_bits(low, high < 0);
    return {word(more == 0 ? (high << 15) + low : low << more), -(shift + more)};
}

int16_t DSP1_Truncate(Dsp1Float value)
{
    if (value.exponent > 0)
        return value.coefficient > 0 ? WORD_MAX : value.coefficient < 0 ? -WORD_MAX : 0;
    // 0x6000 with exponent -2 becomes 0x1800. Negative values round down, so they reach -1 at -15
    // and 0 from -16 on.
    return value.exponent <= -16 ? 0 : value.coefficient >> -value.exponent;
}

int16_t dsp1_square_root(int32_t square)
{
    if (square == 0)
        return 0;
    const Dsp1Float value = DSP1_NormalizeDouble(square);
    const int32_t shift = -value.exponent;
    // An odd shift is made even by halving, so that the root can halve it exactly. 0x10000000
    // normalises to 0x4000 with a shift of 1, is halved to 0x2000, and finds 0x3FFF at 0xE5. The
    // index runs from 16 to 63 for a positive square, and the entry above it ends at 0x115.
    const int32_t coefficient = value.coefficient >> shift % 2;
    const int16_t below = DSP1ROM[ROM_SQUARE_ROOTS + (coefficient >> 9)];
    const int16_t above = DSP1ROM[ROM_SQUARE_ROOTS + (coefficient >> 9) + 1];
    return word(below + ((coefficient & 0x1FF) * (above - below) >> 9)) >> shift / 2;
}

} // namespace snes
