// A sprite's entry in object attribute memory.
#pragma once

#include "cores/gba/video/line.h"

namespace gba {

constexpr uint32_t OBJ_COUNT = 128;
constexpr uint32_t OAM_ENTRY_HALFWORDS = 4;

// By shape (square, wide, tall) times 4 plus size. The fourth shape is never drawn.
inline constexpr uint8_t obj_width_table[16] = {8, 16, 32, 64, 16, 32, 32, 64, 8, 8, 16, 32};
inline constexpr uint8_t obj_height_table[16] = {8, 16, 32, 64, 8, 8, 16, 32, 16, 32, 32, 64};

enum class obj_mode {
    normal,
    semi_transparent,
    window,
    prohibited,
};

struct oam_entry {
    uint32_t attr0;
    uint32_t attr1;
    uint32_t attr2;

    bool is_affine() const { return attr0 & 0x100; }
    // An affine sprite's box is doubled by the bit that hides a regular sprite.
    bool is_doubled() const { return bit(attr0, 9); }
    bool is_hidden() const { return is_doubled() && !is_affine(); }
    obj_mode mode() const { return static_cast<obj_mode>(field(attr0, 10, 2)); }
    bool has_256_colors() const { return attr0 & 0x2000; }
    bool has_mosaic() const { return attr0 & 0x1000; }

    uint32_t affine_group() const { return field(attr1, 9, 5); }
    bool flips_horizontally() const { return attr1 & 0x1000; }
    bool flips_vertically() const { return attr1 & 0x2000; }

    uint32_t tile() const { return field(attr2, 0, 10); }
    uint32_t priority() const { return field(attr2, 10, 2); }
    uint32_t palette_bank() const { return attr2 >> 12; }

    // The texture's size.
    uint32_t size_index() const { return (attr0 >> 14) * 4 + (attr1 >> 14); }
    int32_t width() const { return obj_width_table[size_index()]; }
    int32_t height() const { return obj_height_table[size_index()]; }

    // The box on the screen. A y past the last line stands for one above the first.
    int32_t left() const { return sign_extend(attr1, 9); }
    int32_t top() const
    {
        const uint32_t y = field(attr0, 0, 8);
        return y > SCREEN_HEIGHT ? y - 256 : y;
    }
    int32_t box_width() const { return width() << is_doubled(); }
    int32_t box_height() const { return height() << is_doubled(); }
    line_span columns() const { return {left(), left() + box_width()}; }
};

// The objects of a line are read from OAM while the line before it is drawn, so the picture draws
// them from this copy, taken once the line before has been drawn.
extern uint16_t line_oam[OAM_SIZE / 2];

inline oam_entry oam_entry_at(uint32_t number)
{
    const uint16_t *attributes = line_oam + number * OAM_ENTRY_HALFWORDS;
    return {attributes[0], attributes[1], attributes[2]};
}

// Texture steps with 8 fractional bits: pa and pc for each column, pb and pd for each line.
struct obj_matrix {
    int32_t pa, pb, pc, pd;
};

// A group's four parameters take the spare last halfword of four consecutive entries.
inline obj_matrix obj_matrix_at(uint32_t group)
{
    const auto parameter = [=](uint32_t i) -> int16_t {
        return line_oam[(group * 4 + i + 1) * OAM_ENTRY_HALFWORDS - 1];
    };
    return {parameter(0), parameter(1), parameter(2), parameter(3)};
}

} // namespace gba
