// Loads and stores of little- and big-endian integers at any alignment. The handheld traps on
// misaligned access, so every field of a file or packet goes through these.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>

// Reverses the order of the bytes, so 0x1234 becomes 0x3412; a single byte comes back unchanged.
template <std::unsigned_integral T> constexpr T byte_swap(T value)
{
    if constexpr (sizeof(T) == 8)
        return __builtin_bswap64(value);
    else if constexpr (sizeof(T) == 4)
        return __builtin_bswap32(value);
    else if constexpr (sizeof(T) == 2)
        return __builtin_bswap16(value);
    else
        return value;
}

// Unlike memcpy, this needs no detour through the stack on MIPS.
template <typename T> struct [[gnu::packed, gnu::may_alias]] unaligned
{
    // Packed gives the field an alignment of 1, so the compiler picks instructions that work at
    // any address. may_alias lets it overlay memory that was written as another type.
    T value;
};

// The source must have sizeof(T) readable bytes. On a little-endian machine the bytes 12 34 are
// read as 0x3412, and for big-endian order are then swapped to 0x1234.
template <std::unsigned_integral T, std::endian order> inline T load_integer(const void *source)
{
    const T value = static_cast<const unaligned<T> *>(source)->value;
    return order == std::endian::native ? value : byte_swap(value);
}

template <std::unsigned_integral T, std::endian order>
inline void store_integer(void *target, T value)
{
    // The swap changes only the local copy of the value, before it is stored.
    if constexpr (order != std::endian::native)
        value = byte_swap(value);
    static_cast<unaligned<T> *>(target)->value = value;
}

inline uint16_t load_le16(const void *source)
{
    return load_integer<uint16_t, std::endian::little>(source);
}

inline void store_le16(void *target, uint16_t value)
{
    store_integer<uint16_t, std::endian::little>(target, value);
}

inline uint32_t load_le24(const void *source)
{
    // Reads exactly three bytes, so it may be used at the very end of a buffer. The bytes 56 34 12
    // give 0x3456 | 0x120000 = 0x123456.
    return load_le16(source) | static_cast<const uint8_t *>(source)[2] << 16;
}

inline void store_le24(void *target, uint32_t value)
{
    // Bits 24 to 31 of the value are dropped, and the byte after the three is not touched.
    store_le16(target, static_cast<uint16_t>(value));
    static_cast<uint8_t *>(target)[2] = static_cast<uint8_t>(value >> 16);
}

inline uint32_t load_le32(const void *source)
{
    return load_integer<uint32_t, std::endian::little>(source);
}

inline void store_le32(void *target, uint32_t value)
{
    store_integer<uint32_t, std::endian::little>(target, value);
}

inline uint64_t load_le64(const void *source)
{
    return load_integer<uint64_t, std::endian::little>(source);
}

inline void store_le64(void *target, uint64_t value)
{
    store_integer<uint64_t, std::endian::little>(target, value);
}

// The bytes 01 02 give 0x0102 = 258 here, where load_le16 gives 0x0201 = 513.
inline uint16_t load_be16(const void *source)
{
    return load_integer<uint16_t, std::endian::big>(source);
}

inline void store_be16(void *target, uint16_t value)
{
    store_integer<uint16_t, std::endian::big>(target, value);
}

inline uint32_t load_be32(const void *source)
{
    return load_integer<uint32_t, std::endian::big>(source);
}

inline void store_be32(void *target, uint32_t value)
{
    store_integer<uint32_t, std::endian::big>(target, value);
}

inline uint64_t load_be64(const void *source)
{
    return load_integer<uint64_t, std::endian::big>(source);
}

// The most significant byte goes to the lowest address: the value 1 is stored as seven zero bytes
// and then 01.
inline void store_be64(void *target, uint64_t value)
{
    store_integer<uint64_t, std::endian::big>(target, value);
}
