// The guest's address space: its regions, the memories behind them and their state after a reset.
// The reads and writes that cover every region are in bus.h.
#pragma once

#include "cores/gba/system/video_memory.h"

#include <cstdint>

namespace gba {

// The top byte of an address.
enum : uint32_t {
    REGION_BIOS = 0x0,
    REGION_EWRAM = 0x2,
    REGION_IWRAM = 0x3,
    REGION_IO = 0x4,
    REGION_PALETTE = 0x5,
    REGION_VRAM = 0x6,
    REGION_OAM = 0x7,
    REGION_ROM = 0x8,    // three mirrors of two regions each
    REGION_EEPROM = 0xD, // also the upper half of the last ROM mirror
    REGION_BACKUP = 0xE,
    REGION_BACKUP_MIRROR = 0xF,
    REGION_COUNT = 0x10,
};

constexpr uint32_t REGION_SIZE = 1 << 24;

constexpr uint32_t region_of(uint32_t address)
{
    return address / REGION_SIZE;
}

constexpr uint32_t region_start(uint32_t region)
{
    return region * REGION_SIZE;
}

constexpr bool is_rom_address(uint32_t address)
{
    return region_of(address) >= REGION_ROM && region_of(address) <= REGION_EEPROM;
}

constexpr bool is_ram_address(uint32_t address)
{
    const uint32_t region = region_of(address);
    return region == REGION_EWRAM || region == REGION_IWRAM || region == REGION_VRAM;
}

constexpr bool can_hold_code(uint32_t address)
{
    return region_of(address) == REGION_BIOS || is_ram_address(address) || is_rom_address(address);
}

// From here on nothing answers, and even the open bus reads as 0.
constexpr uint32_t FIRST_SILENT_REGION = 0x20;

constexpr bool is_silent_address(uint32_t address)
{
    return region_of(address) >= FIRST_SILENT_REGION;
}

constexpr uint32_t READ_PAGE_SIZE = 0x8000; // what one entry of `memory_map_read` covers
constexpr uint32_t BIOS_SIZE = 0x4000;
constexpr uint32_t EWRAM_SIZE = 0x40000;
constexpr uint32_t IWRAM_SIZE = 0x8000;

// Translated stack transfers mask only their first address, and move up to sixteen words.
constexpr uint32_t IWRAM_OVERRUN = 64;

// VRAM repeats every 128 KiB, of which the last 32 KiB repeat the 32 KiB before them.
constexpr uint32_t vram_offset(uint32_t address)
{
    return address & (address & 0x10000 ? 0x17FFF : 0xFFFF);
}

// The internal memory control repeats in every 64 KiB of the I/O region, and is kept in the I/O
// page above the register file. Some of its bits are always 0.
constexpr uint32_t MEMORY_CONTROL = 0x800;
constexpr uint32_t MEMORY_CONTROL_MIRROR = 0x10000;
constexpr uint32_t MEMORY_CONTROL_AFTER_RESET = 0x0D000020;
constexpr uint32_t MEMORY_CONTROL_BITS = 0xFF00002F;

constexpr bool is_memory_control(uint32_t address)
{
    return region_of(address) == REGION_IO &&
           address % MEMORY_CONTROL_MIRROR / 4 == MEMORY_CONTROL / 4;
}

// Past the end of a cartridge, address and data share the slot's pins, and a halfword at A reads
// (A / 2) & 0xFFFF. There are four such pages, by bits 15 and 16 of the address.
uint8_t *rom_end_page(uint32_t page);

// The last opcode that the BIOS fetched, which is all that code outside it can read of it.
constexpr uint32_t BIOS_PROTECT_AFTER_BOOT = 0xE129F000;
constexpr uint32_t BIOS_PROTECT_AFTER_IRQ = 0xE55EC002;

extern "C" {
alignas(4) extern uint8_t bios[READ_PAGE_SIZE]; // the image, padded to a page
alignas(4) extern uint8_t ewram_data[EWRAM_SIZE];
alignas(4) extern uint8_t iwram_data[IWRAM_SIZE + IWRAM_OVERRUN];
extern uint32_t bios_read_protect;
}

// Builds the read table, clears the memories, presets the registers and restarts the protocols of
// the cartridge's chips. The images and the save memory stay.
void init_memory();

} // namespace gba
