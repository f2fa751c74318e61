// The S-DD1: maps megabytes of ROM into banks $C0-$FF, and decompresses what a DMA reads there.
#pragma once

#include <cstdint>
#include <span>

namespace snes {

// The registers keep their bytes in the register shadow.
enum Sdd1Register : uint16_t {
    SDD1_REGISTERS = 0x4800,
    SDD1_DMA_ARM = 0x4801,
    SDD1_BANKS = 0x4804,
    SDD1_REGISTERS_END = 0x4808,
};

// Called by every machine reset of an S-DD1 cartridge.
void MvxResetSDD1();

// Shows megabyte `value` (0-7) of the image in window `bank` (0-3).
void MvxSetSDD1MemoryMap(unsigned bank, unsigned value);

// Applies the four restored bank registers.
void MvxSDD1PostLoadState();

// Fills `out`. Nothing says where a stream ends, so it goes on with zeros after `in`.
void SDD1_decompress(std::span<uint8_t> out, std::span<const uint8_t> in);

} // namespace snes
