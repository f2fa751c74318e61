// Reads and writes at any guest address, and what each access costs. The reads and writes are the
// slow paths, for DMA to and from the cartridge's chips and for open bus; translated code has
// routines of its own, which charge the same costs. None of them fails.
#pragma once

#include "cores/gba/system/io_writes.h"
#include "cores/gba/system/memory.h"

#include <array>
#include <cstdint>
#include <optional>

namespace gba {

// A nonsequential access goes to a new address; a sequential one to the unit after the last.
enum access_kind : uint32_t {
    ACCESS_NONSEQUENTIAL,
    ACCESS_SEQUENTIAL,
    ACCESS_KIND_COUNT,
};

enum access_width : uint32_t {
    WIDTH_8,
    WIDTH_16,
    WIDTH_32,
    WIDTH_COUNT,
};

constexpr access_width width_of(uint32_t bytes)
{
    return bytes == 4 ? WIDTH_32 : bytes == 2 ? WIDTH_16 : WIDTH_8;
}

extern "C" {
// The cycles of one access, as WAITCNT sets them for the cartridge: the regions on a 16-bit bus
// take two accesses for a word. Translated code charges the first cycle of each, and the memory
// routines the rest, which they read for the cartridge from the second table.
extern uint8_t access_cycles[REGION_COUNT][ACCESS_KIND_COUNT][WIDTH_COUNT];
extern uint8_t access_extra_cycles[REGION_COUNT][ACCESS_KIND_COUNT][WIDTH_COUNT];

// What a taken branch adds to its own fetch, by the region of its target: a nonsequential fetch
// there and a sequential one after it. The routines of indirect branches read them.
extern std::array<uint8_t, REGION_COUNT> branch_refill_cycles_arm, branch_refill_cycles_thumb;
}

// WAITCNT bit 14: the cartridge fetches code ahead while its bus is idle.
extern bool rom_prefetch_enabled;

// The cycles of one access at `address`, of 1, 2 or 4 bytes. Above the regions there is open bus,
// which answers in a cycle.
inline uint32_t access_cost(uint32_t address, uint32_t bytes, access_kind kind)
{
    const uint32_t region = region_of(address);
    return region < REGION_COUNT ? access_cycles[region][kind][width_of(bytes)] : 1;
}

// Sets the costs from a value of WAITCNT. True when they changed, and with them what translated
// code charges: then all of it is forgotten, and REG_PC has to be looked up afresh.
bool set_access_timing(uint16_t waitcnt);

// A write of WAITCNT, which takes effect from the next access.
cpu_alert waitcnt_write(uint16_t value);

// A read of 1, 2 or 4 bytes of the register file, aligned to them, brought up to the cycle of the
// read; nothing past the file's end or in a word that holds no readable register.
template <typename Unit> std::optional<Unit> read_register_file(uint32_t address)
{
    const uint32_t offset = address % REGION_SIZE;
    if (offset >= IO_REGISTER_FILE_SIZE || !show_register_word(address))
        return std::nullopt;
    return read_io_register<Unit>(offset);
}

// In the bitmap modes the sprites' engine, through which every access from 0x10000 of VRAM goes,
// has no memory at 0x18000-0x1BFFF: the bank that its mirror would reach holds the bitmap. A read
// there gives 0 and a write is lost, by the processor or a transfer.
bool in_bitmap_hole(uint32_t address);

// A misaligned halfword or word comes rotated, as the processor loads it.
uint32_t read_memory8(uint32_t address);
uint32_t read_memory16(uint32_t address);
uint32_t read_memory32(uint32_t address);

// Sixteen bits for the caller to sign-extend; at an odd address they are the sign-extended byte.
uint32_t read_memory16_signed(uint32_t address);

// These do not look for translated code in the memory that they change.
cpu_alert write_memory8(uint32_t address, uint8_t value);
cpu_alert write_memory16(uint32_t address, uint16_t value);
cpu_alert write_memory32(uint32_t address, uint32_t value);

} // namespace gba
