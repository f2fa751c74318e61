// The S-DD1: maps megabytes of ROM into banks $C0-$FF, and decompresses what a DMA reads there.
#pragma once

#include <cstdint>

namespace snes {

// The registers keep their bytes in the register shadow.
enum Sdd1Register : uint16_t {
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

// Writes `length` bytes, or 65536 for 0. `in` points into one of the machine's memories, and
// nothing says where the stream ends.
void SDD1_decompress(uint8_t *out, const uint8_t *in, uint16_t length);

} // namespace snes
