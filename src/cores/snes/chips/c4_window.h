// What the parts of the C4 share: its window, by address, and its geometry. The cartridge sets
// every count and size, so an access outside the window is dropped, and reads as 0.
#pragma once

#include "cores/snes/chips/chip_maths.h"
#include "cores/snes/system/memory.h"

namespace snes::c4 {

inline uint8_t get_byte(uint32_t address)
{
    const uint32_t offset = address - CHIP_WINDOW_START;
    return offset < CHIP_WINDOW_SIZE ? Memory.C4WorkRam[offset] : 0;
}

inline void set_byte(uint32_t address, uint8_t byte)
{
    if (const uint32_t offset = address - CHIP_WINDOW_START; offset < CHIP_WINDOW_SIZE)
        Memory.C4WorkRam[offset] = byte;
}

inline uint16_t get_unsigned(uint32_t address)
{
    return get_byte(address) | get_byte(address + 1) << 8;
}

inline int16_t get_word(uint32_t address)
{
    return get_unsigned(address);
}

inline uint32_t get_24(uint32_t address)
{
    return get_unsigned(address) | get_byte(address + 2) << 16;
}

inline void set_word(uint32_t address, uint32_t value)
{
    set_byte(address, value);
    set_byte(address + 1, value >> 8);
}

inline void set_24(uint32_t address, uint32_t value)
{
    set_word(address, value);
    set_byte(address + 2, value >> 16);
}

// From an address inside the window on.
inline void clear_bytes(uint32_t address, uint32_t count)
{
    const uint32_t offset = address - CHIP_WINDOW_START;
    std::fill_n(Memory.C4WorkRam + offset, std::min(count, CHIP_WINDOW_SIZE - offset), 0);
}

// Parameters and results are in registers of three bytes.
constexpr uint32_t reg(unsigned number)
{
    return 0x7F80 + 3 * number;
}

// A turn is 512 steps; the results are 15-bit fractions.
constexpr int32_t FULL_TURN = 512;
int16_t sine(int32_t angle);
int16_t cosine(int32_t angle);

// In c4_wireframe.cpp.
void transform_point();
void transform_lines();
void draw_wireframe();
void clear_and_draw_wireframe();

// In c4_sprites.cpp.
void build_sprite_list();

// In c4_bitmaps.cpp. Each row of tiles is followed by `padding` bytes.
void scale_and_rotate(uint32_t padding);
void disintegrate();
void wave();

} // namespace snes::c4
