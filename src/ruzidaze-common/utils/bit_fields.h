// Moving a field of bits into a word, for the inner loops that build addresses from coordinates.
#pragma once

#include <cstdint>

// `into` with its bits from `lowest` up replaced by the low `width` bits of `from`. MIPS32r2 has
// one instruction for this, which the compiler does not find by itself.
template <unsigned lowest, unsigned width>
inline uint32_t insert_field(uint32_t into, uint32_t from)
{
#if defined(__mips_isa_rev) && __mips_isa_rev >= 2
    asm("ins %0, %1, %2, %3" : "+r"(into) : "r"(from), "i"(lowest), "i"(width));
    return into;
#else
    constexpr uint32_t mask = ((1u << width) - 1) << lowest;
    return (into & ~mask) | (from << lowest & mask);
#endif
}
