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

// Which kilobytes of VRAM were written since the renderer last looked, for its copies of what
// they hold. Every writer marks the page of each unit it stores, and `any` (not 0 once a page is).
constexpr uint32_t VRAM_PAGE_SHIFT = 10;
constexpr uint32_t VRAM_PAGES = VRAM_SIZE >> VRAM_PAGE_SHIFT;

// Aligned so that one high half addresses it all, as the store routines take it.
struct alignas(512) vram_marks {
    uint32_t any;
    uint32_t pages[VRAM_PAGES];
};
static_assert(sizeof(vram_marks) <= 512);
extern "C" vram_marks vram_written;

inline void mark_vram_written(uint32_t offset)
{
    vram_written.any = 1;
    vram_written.pages[offset >> VRAM_PAGE_SHIFT] = 1;
}

inline void mark_all_vram_written()
{
    vram_written.any = 1;
    for (uint32_t &page : vram_written.pages)
        page = 1;
}

// The frame in RGB565, as the frontend takes it. It is word-aligned and lives from zelto_init() on.
extern uint16_t *GBAScreen;
constexpr uint32_t GBAScreenPitch = SCREEN_WIDTH;

} // namespace gba
