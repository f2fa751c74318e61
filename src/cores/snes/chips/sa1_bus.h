// The SA-1's view of the cartridge, through its own two block maps, and both processors' windows
// into BW-RAM. No access costs time.
#pragma once

#include "cores/snes/chips/sa1.h"

namespace snes {

// The accesses to blocks that are not host memory.
uint8_t sa1_read_device(uint32_t address);
uint16_t sa1_read_device_word(BlockEntry code, uint32_t address);
void sa1_write_device(uint8_t byte, uint32_t address);
void sa1_write_device_word(BlockEntry code, uint16_t word, uint32_t address);

inline uint8_t MvxSA1GetByte(uint32_t address)
{
    const BlockEntry entry = SA1.read_map[block_of(address)];
    if (is_host_memory(entry)) [[likely]]
        return *host_byte(entry, address);
    return sa1_read_device(address);
}

inline void MvxSA1SetByte(uint8_t byte, uint32_t address)
{
    const BlockEntry entry = SA1.write_map[block_of(address)];
    if (is_host_memory(entry)) [[likely]]
        *host_byte(entry, address) = byte;
    else
        sa1_write_device(byte, address);
}

// Two byte accesses; a read leaves the low byte in OpenBus.
uint16_t MvxSA1GetWord(uint32_t address);
void MvxSA1SetWord(uint16_t word, uint32_t address);

// The same two with one lookup, for a word that lies within one block.
inline uint16_t sa1_read_word_in_block(uint32_t address)
{
    const BlockEntry entry = SA1.read_map[block_of(address)];
    if (!is_host_memory(entry)) [[unlikely]]
        return sa1_read_device_word(entry, address);
    const uint8_t *bytes = host_byte(entry, address);
    const uint16_t word = bytes[0] | bytes[1] << 8;
    OpenBus = word & 0xFF;
    return word;
}

inline void sa1_write_word_in_block(uint16_t word, uint32_t address)
{
    const BlockEntry entry = SA1.write_map[block_of(address)];
    if (!is_host_memory(entry)) [[unlikely]]
        return sa1_write_device_word(entry, word, address);
    uint8_t *bytes = host_byte(entry, address);
    bytes[0] = word & 0xFF;
    bytes[1] = word >> 8;
}

// Derives from the map, PB, the program counter at `pc` and D all that the processor keeps of them
// (see Sa1State): where its code lies, how far it may run before it looks again, the block that a
// jump may stay in and the direct page. Out of line, so that a jump into the same block saves no
// registers.
[[gnu::noinline]] void derive_sa1_view(uint16_t pc);

// The same at the program counter as it stands, after a change of the map or of D. The next fetch
// then comes from what the map shows now at the same address.
inline void refresh_sa1_view()
{
    derive_sa1_view(sa1_pc());
}

inline uint8_t *sa1_direct_page()
{
    return SA1.direct_page;
}

// A jump in the program bank that stays in the block of the program counter derives nothing new.
inline void sa1_jump_within_bank(uint16_t target)
{
    if (target - SA1.code_block_start < SA1.code_block_size) [[likely]]
        SA1.pc = SA1.pc_base + target;
    else
        derive_sa1_view(target);
}

// Shows a megabyte of ROM to both processors, for a value of bank register `which` (0-3): always in
// its high banks, and in its system banks only where bit 7 asks.
void MvxSetSA1MemMap(unsigned which, uint8_t value);

// Takes the size of a pixel from $223F.
void apply_sa1_bitmap_format();

// Moves the console's window, for a value of $2224.
void set_console_bwram_window(uint8_t value);

// Moves the SA-1's window and chooses bytes or pixels, for a value of $2225.
void MvxSA1SetBWRAMMemMap(uint8_t value);

// ---- Write protection
//
// After power-on neither processor may write I-RAM or BW-RAM. Each bit of a processor's I-RAM
// mask opens one page of 256 bytes to it. BW-RAM from its start, for 256 << $2228 bytes up to
// 256 KiB, stays closed to both while neither's enable bit is set. Where a map's block holds some
// of what is closed, its write entry is BLOCK_SA1_GUARDED, which sorts the bytes out.

// Makes both processors' write maps follow the registers.
void apply_sa1_protection();

// The console's writes to a guarded block and through its window at $6000.
void console_write_guarded(uint8_t byte, uint32_t address);
void console_write_bwram_window(uint8_t byte, uint32_t address);

// With $2209 bit 4 or 6, the console reads the SA-1's NMI or IRQ vector at $00:FFEA or $00:FFEE
// in place of the ROM's, whatever the read is for. After a change of those registers or of the
// ROM shown in bank 0.
void show_console_vectors();
// At a reset, when the ROM may be another game's: the copy of bank 0 is made anew.
void forget_console_vectors();

} // namespace snes
