// Reads and writes at any guest address. These are the slow paths, for DMA to and from the
// cartridge's chips and for open bus; translated code has routines of its own. None of them fails.
#pragma once

#include "cores/gba/system/io_writes.h"

#include <cstdint>

namespace gba {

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
