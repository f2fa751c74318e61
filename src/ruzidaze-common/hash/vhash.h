// djb2 for keys and for switching on texts, CRC-32, SHA-1 and SHA-256. MD5 is in utils/md5.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Usable as a case label: `case djb2_calculate("zip"):`.
constexpr uint32_t djb2_calculate(std::string_view text)
{
    uint32_t hash = 5381;
    for (const char character : text)
        hash = hash * 33 + static_cast<uint8_t>(character);
    return hash;
}

// The CRC-32 of zip and PNG. Start with 0; pass the result back in to go on with more data.
uint32_t crc32_calculate(uint32_t crc, std::span<const uint8_t> data);

// 40 and 64 lower-case hexadecimal digits.
std::string sha1_hash(std::span<const uint8_t> data);
std::string sha256_hash(std::span<const uint8_t> data);

// The digest of a whole file as 40 upper-case hexadecimal digits; nothing when it cannot be read.
std::optional<std::string> sha1_calculate(std::string_view path);
