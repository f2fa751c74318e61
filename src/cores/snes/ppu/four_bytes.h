// Four bytes of a word worked on at once, such as the depths or the pixels of four neighbours. A
// test on all four answers in the top bit of each byte.
#pragma once

#include <cstdint>
#include <memory>

namespace snes {

constexpr uint32_t in_every_byte(uint8_t value)
{
    return value * 0x01010101u;
}

constexpr uint32_t TOP_BITS = in_every_byte(0x80);

/// Has the top bit of each byte set where the byte is not 0; the other bits tell nothing.
constexpr uint32_t nonzero_bytes(uint32_t bytes)
{
    return ((bytes & ~TOP_BITS) + ~TOP_BITS) | bytes;
}

/// Has the top bit of each byte set, and no other bit, where the byte is at least `least`. Each
/// byte must be below 0x80, and `least` at most 0x80.
constexpr uint32_t bytes_at_least(uint32_t bytes, uint8_t least)
{
    return (bytes + in_every_byte(0x80 - least)) & TOP_BITS;
}

/// Whether the four bytes at an offset in a buffer aligned to words are a word of it.
constexpr bool lies_in_words(int offset)
{
    return offset % sizeof(uint32_t) == 0;
}

/// Tells the compiler that four bytes are a word, where `aligned`.
template <bool aligned, typename Byte> [[gnu::always_inline]] inline Byte *at_word(Byte *bytes)
{
    if constexpr (aligned)
        return std::assume_aligned<sizeof(uint32_t)>(bytes);
    return bytes;
}

} // namespace snes
