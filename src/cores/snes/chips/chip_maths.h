// Number handling that the maths chips share.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace snes {

// The low 16 bits, as a signed number.
constexpr int16_t word(int64_t value)
{
    return static_cast<int16_t>(value);
}

// Truncates towards zero, saturating at 32 bits, and keeps the low 16. NaN gives 0.
inline int16_t word_from_real(double value)
{
    return std::isnan(value)
               ? 0
               : word(static_cast<int32_t>(std::clamp<double>(value, INT32_MIN, INT32_MAX)));
}

// The product of two words, one of which is a fraction with 15 bits.
constexpr int32_t q15(int32_t a, int32_t b)
{
    return a * b >> 15;
}

template <typename Entry, size_t size, typename Formula>
std::array<Entry, size> make_table(Formula formula)
{
    std::array<Entry, size> table;
    for (size_t i = 0; i < size; ++i)
        table[i] = static_cast<Entry>(formula(static_cast<int32_t>(i)));
    return table;
}

// A full turn of sines as 15-bit fractions, truncated towards zero.
template <size_t steps> std::array<int16_t, steps> make_sine_table()
{
    return make_table<int16_t, steps>([](int32_t i) {
        return std::clamp(32768 * std::sin(2 * std::numbers::pi * i / steps), -32767.0, 32767.0);
    });
}

} // namespace snes
