// The fields of the display registers that the renderer reads.
#pragma once

#include "cores/gba/system/bits.h"
#include "cores/gba/system/io_registers.h"

namespace gba {

constexpr uint32_t DISPCNT_SECOND_PAGE = 0x0010;
constexpr uint32_t DISPCNT_OBJ_1D = 0x0040;
constexpr uint32_t DISPCNT_LAYERS_SHIFT = 8;
constexpr uint32_t DISPCNT_WIN0 = 0x2000;
constexpr uint32_t DISPCNT_WIN1 = 0x4000;
constexpr uint32_t DISPCNT_OBJ_WINDOW = 0x8000;

// The halfword after DISPCNT: with bit 0 set, each pair of pixels swaps its greens.
constexpr uint32_t REG_GREEN_SWAP = 0x002;
constexpr uint32_t GREEN_SWAP = 0x0001;

constexpr uint32_t FIRST_BITMAP_MODE = 3;

// Bit numbers in DISPCNT, the window masks and BLDCNT. Those of the backgrounds are 0 to 3.
constexpr uint32_t LAYER_OBJ = 4;
constexpr uint32_t LAYER_BACKDROP = 5;

constexpr uint32_t BACKGROUND_COUNT = 4;
constexpr uint32_t FIRST_AFFINE_BACKGROUND = 2;
constexpr uint32_t PRIORITY_COUNT = 4;

inline uint32_t display_mode()
{
    return io16(REG_DISPCNT) & DISPCNT_MODE;
}

inline uint32_t current_line()
{
    return io16(REG_VCOUNT);
}

// BGnCNT. Offsets are bytes into video RAM.
struct background_control {
    uint32_t bits;

    uint32_t priority() const { return field(bits, 0, 2); }
    uint32_t tiles_offset() const { return field(bits, 2, 2) * 0x4000; }
    bool has_256_colors() const { return bit(bits, 7); }
    uint32_t map_offset() const { return field(bits, 8, 5) * 0x800; }
    bool wraps() const { return bit(bits, 13); }
    uint32_t size() const { return field(bits, 14, 2); }
};

inline background_control control_of(uint32_t background)
{
    return {io16(REG_BG0CNT + background * BG_CONTROL_STRIDE)};
}

// One of BG2PA to BG2PD for index 0, or its counterpart of BG3 for index 1.
inline int32_t affine_step(uint32_t bg2_register, uint32_t index)
{
    return static_cast<int16_t>(io16(bg2_register + index * BG_AFFINE_STRIDE));
}

} // namespace gba
