/*
 * Carves the machine's memories out of one zeroed arena and keeps the access time of each address
 * block. One table of areas drives both the carving and the search for the memory that a pointer
 * lies in. The pointers in Memory and SuperFX borrow from the arena, so they are set after it is
 * allocated and cleared before it is freed.
 */
#include "cores/snes/system/memory.h"

#include <algorithm>
#include <memory>
#include <new>

#include "cores/snes/chips/superfx.h"
#include "cores/snes/system/cpu_state.h"

namespace snes {

CartridgeMemory Memory;

namespace {

constexpr size_t GUARD_SIZE = BANK_SIZE;
constexpr uint32_t FAST_BANKS_START = 0x800000;

struct Area {
    uint8_t *CartridgeMemory::*field;
    size_t size;
};

constexpr Area AREAS[] = {
    {&CartridgeMemory::WorkRam, WORK_RAM_SIZE},
    {&CartridgeMemory::VideoRam, VIDEO_RAM_SIZE},
    {&CartridgeMemory::SaveRam, SAVE_RAM_SIZE},
    {&CartridgeMemory::RegisterShadow, REGISTER_SHADOW_SIZE},
    {&CartridgeMemory::C4WorkRam, CHIP_WINDOW_SIZE},
    {&CartridgeMemory::DummyBank, CHIP_WINDOW_SIZE},
    {&CartridgeMemory::BsPackRam, BS_PACK_RAM_SIZE},
    {&CartridgeMemory::Rom, MAX_ROM_SIZE + COPIER_HEADER_SIZE},
};

std::unique_ptr<uint8_t[]> arena;

} // namespace

bool MvxInitMemory()
{
    MvxDeinitMemory();
    size_t total = GUARD_SIZE;
    for (const Area &area : AREAS)
        total += area.size + GUARD_SIZE;
    arena.reset(new (std::nothrow) uint8_t[total]());
    if (!arena)
        return false;

    uint8_t *next = arena.get() + GUARD_SIZE;
    for (const Area &area : AREAS) {
        Memory.*area.field = next;
        next += area.size + GUARD_SIZE;
    }
    // Both names share one memory: a write through either shows in the other.
    Memory.BwRam = Memory.SaveRam;
    SuperFX = {
        .RegisterWindow = &shadow(FX_WINDOW),
        .RamBankCount = SAVE_RAM_SIZE / BANK_SIZE,
        .GsuRam = Memory.SaveRam,
        .RomBankCount = 2 * MEGABYTE / HALF_BANK_SIZE,
        .GsuRom = Memory.Rom,
    };
    return true;
}

void MvxDeinitMemory()
{
    Memory = {};
    SuperFX = {};
    arena.reset();
}

std::span<const uint8_t> rest_of_memory(const uint8_t *first)
{
    for (const Area &area : AREAS) {
        // Unsigned, so a pointer below the area wraps to a huge offset and one comparison checks
        // both ends.
        const size_t offset = block_entry(first) - block_entry(Memory.*area.field);
        if (offset < area.size)
            return {first, area.size - offset};
    }
    return {};
}

uint32_t save_ram_size()
{
    if (Memory.SaveRamSizeCode == 0)
        return 0;
    // The remainder keeps the shift below 32. Code 3 gives 8 KiB and code 7 gives 128 KiB, the
    // most there is; code 8 is cut to that.
    return std::min(1024u << Memory.SaveRamSizeCode % 32, SAVE_RAM_SIZE);
}

void FixROMSpeed()
{
    for (uint32_t address = FAST_BANKS_START; address < BLOCK_COUNT * BLOCK_SIZE;
         address += HALF_BANK_SIZE) {
        // In bank $80 only $8000-$FFFF changes, in bank $C0 both halves do.
        if (!is_system_bank(address >> 16) || (address & HALF_BANK_SIZE))
            std::fill_n(&Memory.BlockCycles[block_of(address)], BLOCKS_PER_BANK / 2,
                        CPU.FastRomSpeed);
    }
}

void ResetSpeedMap()
{
    for (uint32_t block = 0; block < BLOCK_COUNT; ++block) {
        const uint32_t offset = block * BLOCK_SIZE % BANK_SIZE;
        const bool registers = is_system_bank(block / BLOCKS_PER_BANK) &&
                               offset >= PPU_BLOCKS_START && offset < CHIP_WINDOW_START;
        Memory.BlockCycles[block] = registers ? FAST_CYCLE : SLOW_CYCLE;
    }
    // Must follow the loop, which has just made the upper banks' ROM slow.
    FixROMSpeed();
}

} // namespace snes
