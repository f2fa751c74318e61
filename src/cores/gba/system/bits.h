// Bit fields of registers and opcodes, and aligned access to the guest's memories.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace gba {

static_assert(std::endian::native == std::endian::little,
              "guest memory is kept in the host's byte order");

// The `width` bits of `value` from bit `lowest` up.
constexpr uint32_t field(uint32_t value, unsigned lowest, unsigned width)
{
    return (value >> lowest) & ((1u << width) - 1);
}

constexpr bool bit(uint32_t value, unsigned number)
{
    return (value >> number) & 1;
}

// The low `width` bits of `value` as a two's complement number.
constexpr int32_t sign_extend(uint32_t value, unsigned width)
{
    return static_cast<int32_t>(value << (32 - width)) >> (32 - width);
}

// One host load or store of a byte, halfword or word. `offset` is a multiple of the size.
template <typename Unit> inline Unit load(const void *memory, uint32_t offset)
{
    const auto *place = static_cast<const uint8_t *>(memory) + offset;
    Unit value;
    std::memcpy(&value, __builtin_assume_aligned(place, sizeof(Unit)), sizeof(Unit));
    return value;
}

template <typename Unit> inline void store(void *memory, uint32_t offset, Unit value)
{
    auto *place = static_cast<uint8_t *>(memory) + offset;
    std::memcpy(__builtin_assume_aligned(place, sizeof(Unit)), &value, sizeof(Unit));
}

} // namespace gba
