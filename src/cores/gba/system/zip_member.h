// The first member of a ZIP archive, read as a stream: an image may be larger than the memory that
// is free. No other member is looked at, and the CRC is not checked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>

namespace gba {

struct zip_member {
    uint32_t data_offset;
    uint32_t size; // unpacked; never 0
    bool is_deflated;
};

bool is_zip_signature(std::span<const uint8_t, 4> bytes);

// Nothing unless the first member is a stored or deflated ".gba" or ".bin" file.
std::optional<zip_member> find_zipped_image(FILE *archive);

// Takes the next piece of a member; false ends the unpacking.
using zip_sink = std::function<bool(std::span<const uint8_t> piece)>;

// Hands over the member's first `wanted` bytes, and never more. False when the data is damaged,
// cut short or longer than stated.
bool unpack_zip_member(FILE *archive, const zip_member &member, uint32_t wanted,
                       const zip_sink &sink);

} // namespace gba
