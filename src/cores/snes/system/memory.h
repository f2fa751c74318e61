// The machine's memories, the facts read from the cartridge header, and the map that describes
// the 24-bit address space as 4096 blocks of 4 KiB. Accesses through the map are in bus.h.
//
// All memories lie in one arena with a 64 KiB guard on either side of each. Any pointer into a
// memory, less up to 64 KiB of bias, plus any 16-bit offset therefore stays inside the arena.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace snes {

constexpr uint32_t BANK_SIZE = 0x10000;
constexpr uint32_t HALF_BANK_SIZE = 0x8000;
constexpr uint32_t BLOCK_SIZE = 0x1000;
constexpr uint32_t BLOCKS_PER_BANK = BANK_SIZE / BLOCK_SIZE;
constexpr uint32_t BLOCK_COUNT = 0x1000;
constexpr uint32_t MEGABYTE = 0x100000;

constexpr uint32_t WORK_RAM_SIZE = 0x20000;
constexpr uint32_t VIDEO_RAM_SIZE = 0x10000;
constexpr uint32_t SAVE_RAM_SIZE = 0x20000;
constexpr uint32_t REGISTER_SHADOW_SIZE = 0x8000;
constexpr uint32_t MAX_ROM_SIZE = 8 * MEGABYTE;
constexpr uint32_t COPIER_HEADER_SIZE = 0x200;
constexpr uint32_t BS_PACK_RAM_SIZE = 0x80000;

// The lower half of the system banks, $00-$3F and $80-$BF, after their 8 KiB of work RAM.
constexpr uint32_t PPU_BLOCKS_START = 0x2000;
constexpr uint32_t CPU_BLOCKS_START = 0x4000;
constexpr uint32_t CHIP_WINDOW_START = 0x6000;
constexpr uint32_t CHIP_WINDOW_SIZE = 0x2000;

constexpr bool is_system_bank(uint32_t bank)
{
    return (bank & 0x40) == 0;
}

constexpr bool in_chip_window(uint32_t address)
{
    return address % BANK_SIZE - CHIP_WINDOW_START < CHIP_WINDOW_SIZE;
}

// A block is either one of the codes below or a host pointer, biased so that the byte at an
// address lies at pointer + (address & 0xFFFF).
using BlockEntry = uintptr_t;
using BlockTable = std::array<BlockEntry, BLOCK_COUNT>;

enum BlockCode : BlockEntry {
    BLOCK_PPU, // registers $2000-$3FFF
    BLOCK_CPU, // registers $4000-$5FFF
    BLOCK_DSP,
    BLOCK_LOROM_SRAM,
    BLOCK_HIROM_SRAM,
    BLOCK_NONE, // reads open bus, drops writes
    BLOCK_SA1_SRAM_WO,
    BLOCK_C4,
    BLOCK_BWRAM,               // the console's window at $6000 on an SA-1 cartridge
    BLOCK_BWRAM_BITMAP,        // the SA-1's view of BW-RAM as pixels
    BLOCK_BWRAM_BITMAP_WINDOW, // the same through its window
    BLOCK_SA1_SRAM,
    BLOCK_SPC7110_ROM,
    BLOCK_SPC7110_PORT,
    BLOCK_RO_SRAM,
    BLOCK_OBC1,
    BLOCK_SETA_DSP,
    BLOCK_ST018,
    BLOCK_SA1_GUARDED, // I-RAM or BW-RAM on an SA-1 cartridge while parts of it are protected
    BLOCK_CODE_LIMIT,
};

constexpr uint32_t block_of(uint32_t address)
{
    return (address / BLOCK_SIZE) % BLOCK_COUNT;
}

// A word at such an address has its bytes in two blocks.
constexpr bool ends_block(uint32_t address)
{
    return address % BLOCK_SIZE == BLOCK_SIZE - 1;
}

constexpr bool is_host_memory(BlockEntry entry)
{
    return entry >= BLOCK_CODE_LIMIT;
}

// The entry that shows `first` at `start`, an offset within the bank.
inline BlockEntry block_entry(const uint8_t *first, uint32_t start = 0)
{
    return reinterpret_cast<BlockEntry>(first) - start;
}

// The host byte of an address in a block that is host memory.
inline uint8_t *host_byte(BlockEntry entry, uint32_t address)
{
    return reinterpret_cast<uint8_t *>(entry + (address & 0xFFFF));
}

// Where the 4 MiB part of a larger image lies.
enum class RomLayout : uint8_t {
    Plain,
    BigPartFirst,
    SmallPartFirst
};

struct CartridgeMemory {
    uint8_t *WorkRam = nullptr;
    uint8_t *VideoRam = nullptr;
    uint8_t *Rom = nullptr;            // MAX_ROM_SIZE bytes, zero beyond LoadedSize
    uint8_t *SaveRam = nullptr;        // battery RAM, also SA-1 BW-RAM and SuperFX RAM
    uint8_t *BwRam = nullptr;          // the console's window into SaveRam on an SA-1 cartridge
    uint8_t *RegisterShadow = nullptr; // the last byte written to each register, by address
    uint8_t *C4WorkRam = nullptr;      // CHIP_WINDOW_SIZE bytes
    uint8_t *DummyBank = nullptr;      // CHIP_WINDOW_SIZE bytes where a LoROM has no chip
    uint8_t *BsPackRam = nullptr;
    uint32_t SaveRamMask = 0; // below SAVE_RAM_SIZE; 0 without battery RAM

    std::array<uint8_t, BLOCK_COUNT> BlockCycles{};
    std::array<bool, BLOCK_COUNT> BlockIsRam{}; // a read of it may be a poll
    BlockTable BlockRead{};
    BlockTable BlockWrite{};
    std::array<bool, BLOCK_COUNT> BlockIsRom{};

    std::string RomPath;     // empty while no cartridge is loaded
    uint32_t LoadedSize = 0; // a multiple of 8 KiB
    int32_t CopierHeaders = 0;
    RomLayout LargeRomLayout = RomLayout::Plain;
    bool IsHiRom = false;
    bool IsLoRom = false;

    std::string RomTitle;
    std::string GameCode;
    std::string MakerCode;
    uint8_t MapModeByte = 0;
    uint8_t RomTypeByte = 0;
    uint8_t RomSizeByte = 0;
    uint8_t SaveRamSizeCode = 0; // 1 KiB << code; 0 for none
    uint8_t RegionByte = 0;
    uint32_t HeaderChecksum = 0;
    uint32_t HeaderComplement = 0;
    uint32_t ComputedChecksum = 0;
    uint32_t RomCrc32 = 0;
    int32_t FramesPerSecond = 60;
};

extern CartridgeMemory Memory;

// What the SuperFX is told about its cartridge.
struct GsuSetup {
    uint32_t SetupFlags = 0;
    uint8_t *RegisterWindow = nullptr;
    uint32_t RamBankCount = 0; // of 64 KiB
    uint8_t *GsuRam = nullptr;
    uint32_t RomBankCount = 0; // of 32 KiB; 0 for a smaller image
    uint8_t *GsuRom = nullptr;
};

inline GsuSetup SuperFX;

// The register shadow's byte for an address below $8000.
inline uint8_t &shadow(uint32_t address)
{
    return Memory.RegisterShadow[address];
}

inline uint16_t shadow_word(uint32_t address)
{
    return shadow(address) | shadow(address + 1) << 8;
}

inline uint32_t shadow_address(uint32_t address)
{
    return shadow_word(address) | shadow(address + 2) << 16;
}

inline void set_shadow_word(uint32_t address, uint16_t word)
{
    shadow(address) = word & 0xFF;
    shadow(address + 1) = word >> 8;
}

// Allocates the memories, zeroed, and forgets any cartridge. False when memory is short.
bool MvxInitMemory();
void MvxDeinitMemory();

// From a byte to the end of the memory that it lies in; empty when it lies in none.
std::span<const uint8_t> rest_of_memory(const uint8_t *first);

// Bytes of battery RAM by the size code, at most SAVE_RAM_SIZE; 0 for none.
uint32_t save_ram_size();

// Gives the upper banks' ROM the access time that $420D selects.
void FixROMSpeed();

// Gives every block its access time.
void ResetSpeedMap();

} // namespace snes
