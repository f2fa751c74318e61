// What the renderer shares with the rest of the machine: the three video memories, which it only
// reads, and the frame that it draws.
#pragma once

#include <cstdint>

namespace gba {

constexpr uint32_t SCREEN_WIDTH = 240;
constexpr uint32_t SCREEN_HEIGHT = 160;

constexpr uint32_t VRAM_SIZE = 0x18000;
constexpr uint32_t PALETTE_SIZE = 0x400;
constexpr uint32_t OAM_SIZE = 0x400;

extern "C" {
alignas(4) extern uint8_t vram[VRAM_SIZE];
// BGR555; 256 background colours, then 256 sprite colours.
alignas(4) extern uint16_t palette_ram[PALETTE_SIZE / 2];
// 128 sprites of four halfwords.
alignas(4) extern uint16_t oam_ram[OAM_SIZE / 2];

// Not 0 when OAM or the display mode changed since the renderer last built its sprite lists.
extern uint32_t oam_update;
// Not 0 when palette RAM may have changed since the renderer last looked. Every writer sets it.
extern uint32_t palette_update;
}

// The frame in RGB565, as the frontend takes it. It is word-aligned and lives from zelto_init() on.
extern uint16_t *GBAScreen;
constexpr uint32_t GBAScreenPitch = SCREEN_WIDTH;

} // namespace gba
