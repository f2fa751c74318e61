// A console with a cartridge that carries one of the maths chips, reached through the bus.
#pragma once

#include "support/snes_console.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace test {

using Words = std::vector<int>;

class MathsChip : public SnesConsole {
protected:
    static void fill_words(uint32_t address, const Words &words)
    {
        for (const int word : words) {
            write(address++, word & 0xFF);
            write(address++, word >> 8 & 0xFF);
        }
    }

    static int read_signed(uint32_t address) { return static_cast<int16_t>(read_word(address)); }

    // The colour at (x, y) of 4-bit tiles, `across` to a row, whose bytes `byte_at` gives.
    template <typename ByteAt> static int tile_pixel(ByteAt byte_at, int x, int y, int across = 1)
    {
        const int row = (y / 8 * across + x / 8) * 32 + y % 8 * 2;
        int color = 0;
        for (const int offset : {17, 16, 1, 0})
            color = color << 1 | (byte_at(row + offset) >> (7 - x % 8) & 1);
        return color;
    }

    // A byte that is often one of the extremes.
    uint8_t wild_byte()
    {
        constexpr uint8_t EXTREMES[] = {0x00, 0x00, 0x01, 0x7F, 0x80, 0xFF};
        return random() % 2 ? EXTREMES[random() % std::size(EXTREMES)] : random();
    }

    std::mt19937 random{19};
};

// Of a 16-bit angle.
inline double radians(int angle)
{
    return angle * std::numbers::pi / 32768;
}

} // namespace test
