// The header that a cartridge shows at $00:FFB0-$00:FFFF. Nothing in an image says where that
// lies, so the loader tries both places and judges what it finds there.
#pragma once

#include <cstdint>
#include <string_view>

#include "cores/snes/system/memory.h"
#include "ruzidaze-common/utils/byte_order.h"

namespace snes {

// Image offsets of the two places.
constexpr uint32_t LOROM_HEADER = 0x7FB0;
constexpr uint32_t HIROM_HEADER = 0xFFB0;

// Larger images come in two parts, in either order.
constexpr uint32_t BIG_PART_SIZE = 4 * MEGABYTE;

struct CartridgeHeader {
    uint8_t *bytes;

    // The byte at an address from $FFB0 up.
    uint8_t &at(uint16_t address) const { return bytes[address - 0xFFB0]; }
    std::string_view text(uint16_t address, size_t length) const
    {
        return {reinterpret_cast<const char *>(&at(address)), length};
    }

    std::string_view maker_code() const { return text(0xFFB0, 2); }
    std::string_view game_code() const { return text(0xFFB2, 4); }
    uint8_t expansion_ram_size() const { return at(0xFFBD); }
    std::string_view title() const { return text(0xFFC0, 22); } // with the map mode byte
    uint8_t &map_mode() const { return at(0xFFD5); }
    uint8_t &chip_type() const { return at(0xFFD6); }
    uint8_t rom_size() const { return at(0xFFD7); }
    uint8_t ram_size() const { return at(0xFFD8); }
    uint8_t region() const { return at(0xFFD9); }
    uint8_t old_maker_code() const { return at(0xFFDA); }
    uint16_t complement() const { return load_le16(&at(0xFFDC)); }
    uint16_t checksum() const { return load_le16(&at(0xFFDE)); }
    uint16_t reset_vector() const { return load_le16(&at(0xFFFC)); }

    // Whether the fields below $FFC0 are in use.
    bool is_extended() const { return old_maker_code() == 0x33; }
};

// The low nibble of the map mode byte. Bit 4 only says that the ROM is fast.
enum MapMode : uint8_t {
    MAP_LOROM = 0,
    MAP_HIROM = 1,
    MAP_LARGE_LOROM = 2,
    MAP_SA1 = 3,
    MAP_EXTENDED_HIROM = 5,
    MAP_SPC7110 = 0xA,
};

constexpr uint8_t MAP_FAST_ROM = 0x10;

// Whether the byte is a well-formed statement of that mode.
constexpr bool is_map_mode(uint8_t byte, MapMode mode)
{
    return (byte & ~MAP_FAST_ROM) == (0x20 | mode);
}

// The high nibble of the chip type byte; the low one tells of RAM, battery and a chip's presence.
enum ChipFamily : uint8_t {
    FAMILY_DSP = 0x0,
    FAMILY_SUPERFX = 0x1,
    FAMILY_SA1 = 0x3,
    FAMILY_SDD1 = 0x4,
    FAMILY_SRTC = 0x5,
    FAMILY_CUSTOM = 0xF,
};

constexpr bool is_family(uint8_t chip_type, ChipFamily family)
{
    return chip_type >> 4 == family;
}

// What a ROM size byte claims. A nonsense byte gives a nonsense number, which may be negative.
constexpr int32_t claimed_megabits(unsigned size_byte)
{
    return static_cast<int32_t>(1u << (size_byte - 7) % 32);
}

constexpr bool is_printable(char character)
{
    return character >= ' ' && character <= '~';
}

// How much the bytes at the two places, in the image that starts at `image`, look like the
// header of such a cartridge.
int ScoreLoROM(uint8_t *image);
int ScoreHiROM(uint8_t *image);

// Whether this is the header of a satellite broadcast, whose fields differ from a cartridge's.
bool is_bsx(CartridgeHeader header);

// Whether the bytes are a cartridge's header at all: a reset vector into ROM, and a map mode and
// ROM size that a cartridge can have, or a checksum beside its complement, or a title of printable
// text. The checksum itself is not asked, and neither are the map mode and size where the rest
// shows a header: hacks and homebrew often have them wrong and play all the same.
bool looks_like_a_header(CartridgeHeader header);

// Whether the ROM size byte names a size that a cartridge can have.
bool claims_a_cartridge_size(CartridgeHeader header);

} // namespace snes
