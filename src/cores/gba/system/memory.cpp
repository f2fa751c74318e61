/*
 * Defines the guest's memories and fills the read table that leads to them, one entry per 32 KiB
 * page. A reset first maps the console's pages, then lets the cartridge map its own, clears the
 * memories, presets registers, and finally resets the clock, backup and serial state. The dirty
 * flags and VRAM marks are set along the way, because the clearing changes contents without a
 * guest write.
 */
#include "cores/gba/system/memory.h"

#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/system/backup.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/gamepak.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/io_writes.h"
#include "cores/gba/system/keypad.h"
#include "cores/gba/system/rtc.h"
#include "cores/gba/system/serial.h"

#include <algorithm>
#include <numeric>

namespace gba {

alignas(4) uint8_t bios[READ_PAGE_SIZE];
alignas(4) uint8_t ewram_data[EWRAM_SIZE];
alignas(4) uint8_t iwram_data[IWRAM_SIZE + IWRAM_OVERRUN];
uint32_t bios_read_protect;

alignas(4) uint16_t io_registers[IO_PAGE_SIZE / 2];

alignas(4) uint8_t vram[VRAM_SIZE];
alignas(4) uint16_t palette_ram[PALETTE_SIZE / 2];
alignas(4) uint16_t oam_ram[OAM_SIZE / 2];
uint32_t oam_update = 1;
uint32_t palette_update = 1;
vram_marks vram_written;
uint16_t *GBAScreen;

namespace {

constexpr uint32_t ROM_END_PATTERN_PAGES = 4; // (A / 2) & 0xFFFF repeats every 128 KiB

alignas(4) uint16_t rom_end_pattern[ROM_END_PATTERN_PAGES * READ_PAGE_SIZE / 2];

// Null for the memories smaller than a page and for the cartridge, which maps itself.
uint8_t *console_page(uint32_t address)
{
    // Mirrors come from giving several pages the same pointer. The page at 0x02048000 maps to
    // EWRAM offset 0x8000, and those at 0x06010000 and 0x06018000 both map to VRAM offset 0x10000.
    // IWRAM is exactly one page long, so its pages all start at the same byte.
    switch (region_of(address)) {
    case REGION_BIOS:
        return bios;
    case REGION_EWRAM:
        return ewram_data + address % EWRAM_SIZE;
    case REGION_IWRAM:
        return iwram_data;
    case REGION_IO:
        return &io8(0);
    case REGION_VRAM:
        return vram + vram_offset(address);
    default:
        return nullptr;
    }
}

void preset_registers()
{
    constexpr uint16_t AFFINE_ONE = 0x0100;
    constexpr uint16_t SERIAL_INPUT_HIGH = 0x0004;

    io16(REG_DISPCNT) = DISPCNT_FORCED_BLANK;
    // One in 8.8 fixed point on the diagonal, with the other two parameters left at 0, makes the
    // identity matrix.
    for (const uint32_t diagonal : {REG_BG2PA, REG_BG2PD, REG_BG3PA, REG_BG3PD})
        io16(diagonal) = AFFINE_ONE;
    io16(REG_SIOCNT) = SERIAL_INPUT_HIGH;
    io16(REG_KEYINPUT) = ALL_KEYS;
    store<uint32_t>(io_registers, MEMORY_CONTROL, MEMORY_CONTROL_AFTER_RESET);
}

} // namespace

// Page 0x1005, at address 0x08028000, takes the second pattern page, whose first halfword is
// 0x4000, the same as (A / 2) & 0xFFFF.
uint8_t *rom_end_page(uint32_t page)
{
    const uint32_t offset = page % ROM_END_PATTERN_PAGES * READ_PAGE_SIZE;
    return reinterpret_cast<uint8_t *>(rom_end_pattern) + offset;
}

void init_memory()
{
    for (uint32_t page = 0; page < READ_PAGE_COUNT; ++page)
        memory_map_read[page] = console_page(page * READ_PAGE_SIZE);
    // Must follow the loop, which writes null into the cartridge's entries.
    init_memory_gamepak();

    std::ranges::fill(io_registers, 0);
    std::ranges::fill(oam_ram, 0);
    std::ranges::fill(palette_ram, 0);
    std::ranges::fill(iwram_data, 0);
    std::ranges::fill(ewram_data, 0);
    std::ranges::fill(vram, 0);
    // The pattern has 0x10000 halfwords, so the values run from 0 to 0xFFFF exactly once.
    std::iota(std::begin(rom_end_pattern), std::end(rom_end_pattern), 0);
    oam_update = 1;
    palette_update = 1;
    mark_all_vram_written();

    // Has to come after the registers are zeroed, or the presets would be lost.
    preset_registers();
    latch_affine_references(); // the renderer's copies, which the last game may have moved
    reset_rtc();
    reset_backup();
    reset_serial();
    bios_read_protect = BIOS_PROTECT_AFTER_BOOT;
}

} // namespace gba
