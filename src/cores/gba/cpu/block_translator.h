// The second pass over a block of guest code, which writes its MIPS code.
#pragma once

#include "cores/gba/cpu/block_scan.h"

#include <cstdint>

namespace gba {

// A block starts with a head of this many words, and is entered after it.
constexpr uint32_t BLOCK_HEAD_WORDS = 2;

// How far the writing may go past its limit before it notices.
constexpr uint32_t TRANSLATION_OVERRUN_WORDS = 256;

// Where the code of each instruction of the block translated last begins.
uint32_t *const *translated_instruction_starts();

// How a block learns where it lies as it is entered: it is translated for its own address, or it
// serves any address that holds the same code, which comes in a0, as from a lookup.
enum class block_place : uint8_t {
    own,
    in_a0
};

// Writes the block from `head` on. Returns its end, or null when that would be past `limit`. A
// block that `steps` tests the time before every instruction, for the window before a slice's end.
uint32_t *translate_block(const scanned_block &source, uint32_t *head, const uint32_t *limit,
                          bool steps = false, block_place place = block_place::own);

} // namespace gba
