// A slow model of the picture, pixel by pixel from the raw registers and memories, without caches,
// bands or depths. It follows the hardware, except where a comment names a habit of the renderer.
#pragma once

#include "cores/snes/system/registers.h"

#include <array>
#include <cstdint>
#include <vector>

namespace snes {

/// The registers in force on one line.
struct LineRegisters {
    std::array<uint8_t, 0x34> bytes{};
    std::array<uint16_t, 4> hofs{}, vofs{};
    std::array<int16_t, 6> matrix{}; // A, B, C, D and the centre
    uint16_t fixed_colour = 0;
    uint16_t backdrop = 0; ///< colour 0
    /// Each line's sprites begin one later than the line above's, as they do after one byte is
    /// written to object memory at an odd address with rotation on.
    bool sprites_rotate_by_line = false;

    uint8_t &operator[](int address) { return bytes[address - B_BUS]; }
    uint8_t operator[](int address) const { return bytes[address - B_BUS]; }
};

struct PictureMemories {
    std::vector<uint8_t> vram = std::vector<uint8_t>(0x10000);
    std::array<uint8_t, 544> oam{};
    std::array<uint16_t, 256> cgram{};
};

enum class Blend {
    Sum,
    HalfSum,
    Difference,
    HalfDifference
};

/// Colour math on RGB565, one component at a time.
uint16_t reference_blend(Blend blend, uint16_t a, uint16_t b);

/// 256 pixels, or 512 in modes 5 and 6, at full brightness. `field` matters only with interlace.
std::vector<uint16_t> reference_line(const PictureMemories &memories,
                                     const LineRegisters &registers, int line, int field = 0);

/// The sprite overflows that the line reports in $213E.
uint8_t reference_obj_overflow(const PictureMemories &memories, const LineRegisters &registers,
                               int line);

} // namespace snes
