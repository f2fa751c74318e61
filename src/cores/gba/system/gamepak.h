// The cartridge's ROM. An image is read whole when memory allows, and otherwise paged from its
// file through a ring of 32 KiB slots.
#pragma once

#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/system/memory.h"

#include <cstdint>
#include <string>

namespace gba {

constexpr uint32_t ROM_MAX_SIZE = 2 * REGION_SIZE; // also the distance between its three mirrors
constexpr uint32_t ROM_MAX_PAGES = ROM_MAX_SIZE / READ_PAGE_SIZE;

// The size that the guest sees: the image's, rounded up to whole pages.
extern uint32_t gamepak_size;

// Tells this image from others in the save states taken from it: the CRC-32 of its first page and
// of its size, which are the same whether the image is in memory or paged.
extern uint32_t gamepak_mark;

// Loads a plain image, or a ZIP archive whose first member is one, together with its save file and
// its settings, and resets the machine. Returns 0, or -1 after tracing the reason.
int load_gamepak(const std::string &path);

// Enters the image into the read table. A paged one starts with nothing in memory.
void init_memory_gamepak();

// A page of the image, read from the file if need be. Past the image it is the slot's open bus.
uint8_t *load_gamepak_page(uint32_t page);

// The page for an address below 0x10000000. It stays valid until another page is asked for.
inline uint8_t *gamepak_page_at(uint32_t address)
{
    uint8_t *page = memory_map_read[address / READ_PAGE_SIZE];
    if (page) [[likely]]
        return page;
    return load_gamepak_page(address / READ_PAGE_SIZE % ROM_MAX_PAGES);
}

} // namespace gba
