// The DSP-1's fixed-point routines and data ROM. Angles are words, with 0x4000 a quarter turn.
#pragma once

#include "cores/snes/chips/chip_maths.h"

namespace snes {

constexpr size_t DSP1_ROM_WORDS = 1024;
extern const std::array<uint16_t, DSP1_ROM_WORDS> DSP1ROM;

// The value coefficient / 32768 * 2^exponent.
struct Dsp1Float {
    int16_t coefficient;
    int32_t exponent;
};

int16_t DSP1_Sin(int16_t angle);
int16_t DSP1_Cos(int16_t angle);

Dsp1Float DSP1_Inverse(int16_t coefficient, int32_t exponent = 0);

// The same value with the coefficient shifted as far left as it goes.
Dsp1Float DSP1_Normalize(int16_t coefficient, int32_t exponent = 0);

// The same for a product of two words, which is a fraction with 30 bits.
Dsp1Float DSP1_NormalizeDouble(int32_t product);

// Back to a word. Any positive exponent saturates.
int16_t DSP1_Truncate(Dsp1Float value);

// The root of a product of two words.
int16_t dsp1_square_root(int32_t square);

} // namespace snes
