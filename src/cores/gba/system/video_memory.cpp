/*
 * Holds the video memories; `oam_update` starts at 1, so sprite lists count as outdated.
 */
#include "cores/gba/system/video_memory.h"

namespace gba {

alignas(4) uint8_t vram[VRAM_SIZE];
alignas(4) uint16_t palette_ram[PALETTE_SIZE / 2];
alignas(4) uint16_t oam_ram[OAM_SIZE / 2];
uint32_t oam_update = 1;
uint16_t *GBAScreen;

} // namespace gba
