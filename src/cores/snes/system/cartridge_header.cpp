/*
 * Weighs the bytes at the two possible header places. ScoreLoROM and ScoreHiROM add points for
 * their own layout to those of score_common_fields, and the results mean something only beside
 * each other. is_bsx and looks_like_a_header give plain yes or no answers about a place the caller
 * picks. Nothing here checks bounds, so the image must reach past the header being read, and
 * ScoreHiROM also needs Memory.LoadedSize set beforehand.
 */
#include "cores/snes/system/cartridge_header.h"

#include <algorithm>

namespace snes {
namespace {

constexpr uint8_t SLOW_SA1_MAP = 0x23; // odd, and yet a LoROM

bool AllASCII(std::string_view text)
{
    return std::ranges::all_of(text, is_printable);
}

int score_common_fields(CartridgeHeader header)
{
    constexpr int32_t largest_cartridge = 48; // megabits
    int score = 0;
    // The sum is made in int and cannot wrap. 0x0000 beside 0xFFFF also adds up, but earns a point
    // less.
    if (header.checksum() + header.complement() == 0xFFFF)
        score += header.checksum() != 0 ? 3 : 2;
    if (header.is_extended())
        score += 2;
    if ((header.map_mode() & 0x0F) <= MAP_SA1)
        score += 2;
    // The heaviest penalty, since bank 0 shows no ordinary ROM below 0x8000 to start from.
    if (header.reset_vector() < 0x8000)
        score -= 6;
    if (header.reset_vector() > 0xFFB0)
        score -= 2;
    // 0x0C claims 32 megabits and passes; 0x0D claims 64 and costs a point.
    if (claimed_megabits(header.rom_size()) > largest_cartridge)
        score -= 1;
    if (!AllASCII(header.maker_code()) || !AllASCII(header.game_code()))
        score -= 1;
    if (!AllASCII(header.title()))
        score -= 1;
    return score;
}

bool starts_two_byte_character(uint8_t byte)
{
    // In Shift JIS, 0xA0 to 0xDF stand alone as single-byte characters.
    return (byte >= 0x80 && byte < 0xA0) || byte >= 0xE0;
}

// Sixteen bytes of Shift JIS, padded with zeros.
bool is_broadcast_title(const uint8_t *title)
{
    constexpr int length = 16;
    constexpr int may_be_cut_short = 12; // this character may lack its second byte
    int characters = 0;
    for (int i = 0; i < length; ++i) {
        // Zeros count as padding once a character has been seen. A leading zero goes on to the
        // check below and fails.
        if (title[i] == 0 && characters > 0)
            continue;
        ++characters;
        const bool wide = starts_two_byte_character(title[i]);
        const uint8_t last = title[wide ? ++i : i];
        if (last < ' ' && !(wide && last == 0 && characters == may_be_cut_short))
            return false;
    }
    return true;
}

} // namespace

int ScoreLoROM(uint8_t *image)
{
    const CartridgeHeader header{image + LOROM_HEADER};
    // Makes up for part of the size bonus that ScoreHiROM can give.
    int score = score_common_fields(header) + 2; // no image is too large to be a LoROM
    if (header.map_mode() % 2 == 0)
        score += 3;
    if (header.map_mode() == SLOW_SA1_MAP)
        score += 2;
    return score;
}

int ScoreHiROM(uint8_t *image)
{
    const CartridgeHeader header{image + HIROM_HEADER};
    int score = score_common_fields(header);
    if (header.map_mode() % 2 == 1 && header.map_mode() != SLOW_SA1_MAP)
        score += 2;
    if (header.at(0xFFD4) == ' ') // the title's last byte
        score += 2;
    if (Memory.LoadedSize > 3 * MEGABYTE)
        score += 4;
    return score;
}

bool claims_a_cartridge_size(CartridgeHeader header)
{
    constexpr uint8_t SMALLEST_SIZE_BYTE = 0x05; // 256 Kbit
    constexpr uint8_t LARGEST_SIZE_BYTE = 0x0D;  // 64 Mbit
    return header.rom_size() >= SMALLEST_SIZE_BYTE && header.rom_size() <= LARGEST_SIZE_BYTE;
}

bool looks_like_a_header(CartridgeHeader header)
{
    constexpr uint8_t MAP_MODE_MARK_MASK = 0xE0; // bit 5 is set in every map mode, 6 and 7 never
    constexpr uint8_t MAP_MODE_MARK = 0x20;
    constexpr size_t TITLE_LENGTH = 21;
    // A veto: without a start address in ROM, no other sign counts.
    if (header.reset_vector() < HALF_BANK_SIZE)
        return false;
    const bool has_fields = (header.map_mode() & MAP_MODE_MARK_MASK) == MAP_MODE_MARK &&
                            claims_a_cartridge_size(header);
    const bool has_checksum_pair = header.checksum() + header.complement() == 0xFFFF;
    // title() also covers the map mode byte, which must not be judged as text.
    const std::string_view title = header.title().substr(0, TITLE_LENGTH);
    const bool has_title = AllASCII(title) && title.find_first_not_of(' ') != title.npos;
    return has_fields || has_checksum_pair || has_title;
}

bool is_bsx(CartridgeHeader header)
{
    const uint8_t last_block_flags = header.at(0xFFD3);
    const uint16_t start_limit = load_le16(&header.at(0xFFD4));
    const uint16_t date = load_le16(&header.at(0xFFD6));
    const uint8_t map_mode = header.at(0xFFD8);
    const uint8_t file_type = header.at(0xFFD9);

    // The low byte may be 0x00, 0x10 and so on up to 0xC0, with bit 10 clear; 0xFFFF passes as it
    // is.
    const bool date_fits = date == 0xFFFF || ((date & 0x040F) == 0 && (date & 0xFF) <= 0xC0);
    // Every condition must hold. The map mode masks leave just 0x10, 0x11, 0x20, 0x21, 0x30 and
    // 0x31.
    return (file_type & 0x4F) == 0 && (header.is_extended() || header.old_maker_code() == 0xFF) &&
           date_fits && (map_mode & 0xCE) == 0 && (map_mode & 0x30) != 0 &&
           (start_limit & 0x03FF) == 0 && (last_block_flags == 0x00 || last_block_flags == 0xFF) &&
           is_broadcast_title(&header.at(0xFFC0));
}

} // namespace snes
