// The map builders: one for each kind of cartridge board. A builder fills the block tables of
// Memory from the image in place; some also compute the image's checksum as the board shows it,
// or decide the size of battery RAM.
#pragma once

#include <cstdint>

#include "cores/snes/system/memory.h"

namespace snes {

void LoROMMap();
void HiROMMap();
void AlphaROMMap();
void LoROM24MBSMap();
void SRAM512KLoROMMap();
void SufamiTurboLoROMMap();
void BSLoROMMap();
void BSHiROMMap();
void SetaDSPMap();
void SuperFXROMMap();
void SPC7110HiROMMap();

// Also builds the SA-1's own maps, and moves both processors' windows to the start of BW-RAM.
void SA1ROMMap();

// For images above 4 MiB, in HiROM and in LoROM layout. The first maps a smaller one as HiROM.
void TalesROMMap(bool small_part_first);
void JumboLoROMMap(bool small_part_first);

// Makes an SPC7110 cartridge's battery RAM writable or not, by bit 7.
void SPC7110Sram(uint8_t value);

// The bank switch of the SA-1 and the S-DD1: shows a megabyte (0-7) of the ROM area in one of the
// four windows of 16 banks from $C0 on.
void show_megabyte_in_high_banks(BlockTable &table, unsigned window, unsigned megabyte);

// ---- The steps that maps are made of

// A rectangle of the address space. Both ranges are inclusive.
struct Banks {
    uint32_t first;
    uint32_t last;
    bool mirrored = false; // also the banks $80 higher
};

struct Offsets {
    uint32_t first;
    uint32_t last;
};

constexpr Banks SYSTEM_BANKS{0x00, 0x3F, true};
constexpr Offsets WHOLE_BANK{0x0000, 0xFFFF};
constexpr Offsets LOWER_HALF{0x0000, 0x7FFF};
constexpr Offsets UPPER_HALF{0x8000, 0xFFFF};
constexpr Offsets CHIP_WINDOW{0x6000, 0x7FFF};
constexpr Offsets SATELLITE_WINDOW{0x5000, 0x5FFF};

enum BlockKind : uint8_t {
    PLAIN_BLOCK = 0,
    RAM_BLOCK = 1,
    ROM_BLOCK = 2
};

// Calls `visit(block, bank, offset)` for each block.
template <typename Visit> void for_each_block(Banks banks, Offsets offsets, Visit visit)
{
    for (uint32_t mirror = 0; mirror <= (banks.mirrored ? 0x80 : 0); mirror += 0x80) {
        for (uint32_t bank = banks.first + mirror; bank <= banks.last + mirror; ++bank) {
            for (uint32_t offset = offsets.first; offset <= offsets.last; offset += BLOCK_SIZE)
                visit(block_of(bank << 16 | offset), bank, offset);
        }
    }
}

// These three change the read map only; WriteProtectROM derives the write map.
void set_block(uint32_t block, BlockEntry entry, unsigned kind);
void map_device(Banks banks, Offsets offsets, BlockCode code, BlockKind kind = PLAIN_BLOCK);

// `index_of(bank, offset)` says which byte of `memory` a block begins with.
template <typename IndexOf>
void map_memory(Banks banks, Offsets offsets, uint8_t *memory, unsigned kind, IndexOf index_of)
{
    for_each_block(banks, offsets, [&](uint32_t block, uint32_t bank, uint32_t offset) {
        set_block(block, block_entry(memory + index_of(bank, offset), offset), kind);
    });
}

// Every bank shows the same bytes, with `first` at the range's first offset.
void map_in_each_bank(Banks banks, Offsets offsets, uint8_t *first, BlockKind kind);

// Makes the write map a copy of the read map without its ROM.
void WriteProtectROM();

} // namespace snes
