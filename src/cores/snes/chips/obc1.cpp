/*
 * Serves the chip's window out of the register shadow, redirecting five register addresses into a
 * sprite table held in that same RAM. Reads and writes find their byte through one function, so
 * both depend on the sprite and table that were selected beforehand.
 */
#include "cores/snes/chips/obc1.h"

#include <algorithm>

namespace snes {
namespace {

constexpr uint16_t SPRITE_BYTES = 0x7FF0; // the selected sprite's four, from here on
constexpr uint16_t SPRITE_HIGH_BITS = 0x7FF4;
constexpr uint16_t TABLE_SELECT = 0x7FF5;
constexpr uint16_t SPRITE_SELECT = 0x7FF6;

constexpr uint16_t TABLES[2] = {0x7C00, 0x7800};
constexpr uint16_t HIGH_TABLE_OFFSET = 0x200;

unsigned selected_sprite;

// The RAM byte that an address stands for.
uint8_t &byte_behind(uint16_t address)
{
    const uint16_t table = TABLES[shadow(TABLE_SELECT) & 1];
    // Sprite 5 with the table bit clear turns $7FF2 into $7C00 + 20 + 2 = $7C16.
    if (address >= SPRITE_BYTES && address < SPRITE_HIGH_BITS)
        return shadow(table + 4 * selected_sprite + address - SPRITE_BYTES);
    if (address == SPRITE_HIGH_BITS)
        return shadow(table + HIGH_TABLE_OFFSET + selected_sprite / 4);
    return shadow(CHIP_WINDOW_START + address % CHIP_WINDOW_SIZE);
}

} // namespace

void ResetOBC1()
{
    selected_sprite = 0;
    std::fill_n(&shadow(CHIP_WINDOW_START), CHIP_WINDOW_SIZE, 0);
}

uint8_t GetOBC1(uint16_t address)
{
    return byte_behind(address);
}

void SetOBC1(uint8_t byte, uint16_t address)
{
    uint8_t &stored = byte_behind(address);
    if (address == SPRITE_SELECT) {
        selected_sprite = byte & 0x7F;
    } else if (address == SPRITE_HIGH_BITS) {
        // Four sprites share a byte, so sprite 6 changes bits 4 and 5 only.
        const unsigned shift = 2 * (selected_sprite % 4);
        stored = (stored & ~(3 << shift)) | (byte & 3) << shift;
    } else {
        stored = byte;
    }
}

} // namespace snes
