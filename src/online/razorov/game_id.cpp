/*
 * Tries to identify a game by walking the `FINDERS` table from top to bottom until a rule yields a
 * number. A rule describes which bytes count as an extent, `look_up` runs them through MD5 and
 * adds the padding, and `razorov_get_game_id` asks the service about the result. Content comes
 * from memory when the game has it there, and otherwise from its file. Zero means "no" at each
 * level, so an unreadable file, a foreign format and an unknown digest all lead on to the next
 * rule.
 */
#include "online/razorov/game_id.h"

#include "frontend/program_traits.h"
#include "online/razorov/service.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_list.h"
#include "ruzidaze-common/utils/md5.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

constexpr size_t PIECE_SIZE = 4096;
constexpr size_t TO_THE_END = std::numeric_limits<size_t>::max();
constexpr size_t SNES_PADDED_SIZE = 8 << 20;
constexpr size_t GENESIS_PADDED_SIZE = 6 << 20;

// ---- Digests

// Up to `limit` bytes of the content, filled up to `padded_size`.
struct extent_t {
    // `limit` counts from `offset`. Content that is longer than `padded_size` is not cut, so 0
    // there simply means no padding.
    size_t offset = 0;
    size_t limit = TO_THE_END;
    size_t padded_size = 0;
    uint8_t padding = 0;
};

// Hands the extent's content to `take` piece by piece. Returns its size; 0 when it cannot be read.
template <typename Sink>
size_t read_content(const zelto_game_info &game, const extent_t &extent, Sink take)
{
    if (game.data) {
        // Clamping the start keeps the subtraction below from wrapping. With an offset of 16 and a
        // game of 10 bytes, `start` is 10 and `size` is 0.
        const size_t start = std::min(extent.offset, game.size);
        const size_t size = std::min(extent.limit, game.size - start);
        take(static_cast<const uint8_t *>(game.data) + start, size);
        return size;
    }

    const std::unique_ptr<VFILE> file = zelto_fopen(string_or_empty(game.path), VFILE_MODE_READ);
    if (!file || zelto_fseek(*file, extent.offset, SEEK_SET) < 0)
        return 0;
    std::array<uint8_t, PIECE_SIZE> piece;
    for (size_t size = 0;;) {
        // Asking for no more than what is left of the limit keeps `extent.limit - size` from
        // wrapping. With a limit of 16 the first request is for 16 bytes, and once they have
        // arrived the next is for 0, which ends the loop.
        const ssize_t count =
            zelto_fread(*file, piece.data(), std::min(piece.size(), extent.limit - size));
        // An error halfway gives 0 although `take` has already seen some pieces, so a caller must
        // throw away what it gathered when the result is 0.
        if (count <= 0)
            return count == 0 ? size : 0;
        take(piece.data(), count);
        size += count;
    }
}

// Asks the service for the extent's digest, unless the content has no byte there.
unsigned look_up(const zelto_game_info &game, const extent_t &extent)
{
    MD5_CTX md5;
    MD5_Init(md5);
    size_t size = read_content(
        game, extent, [&](const uint8_t *bytes, size_t count) { MD5_Update(md5, bytes, count); });
    // This has to come before the padding. Otherwise an empty or unreadable game would get the
    // digest of the padding alone, and the service would be asked about it.
    if (size == 0)
        return 0;

    std::array<uint8_t, PIECE_SIZE> padding;
    padding.fill(extent.padding);
    // The last piece is cut to fit. Content of 8,380,000 bytes under the SNES rule lacks 8,608,
    // which are added as 4096, 4096 and 416.
    for (; size < extent.padded_size; size += padding.size())
        MD5_Update(md5, padding.data(), std::min(padding.size(), extent.padded_size - size));

    std::array<uint8_t, MD5_DIGEST_SIZE> digest;
    MD5_Final(digest, md5);
    return razorov_get_game_id(string_from_hex_bytes(digest));
}

// ---- NES images, of which only the program counts

constexpr std::string_view NES_MAGIC = "NES\x1A";
constexpr size_t NES_HEADER_SIZE = 16;
constexpr size_t NES_TRAINER_SIZE = 512;
constexpr size_t NES_BANK_SIZE = 16384;
constexpr unsigned NES_MOST_BANKS = 256; // stored as 0
constexpr uint8_t NES_BLANK_ROM = 0xFF;

constexpr size_t NES_BANK_COUNT_AT = 4;
constexpr size_t NES_FLAGS_AT = 6; // with the mapper's low nibble on top
constexpr size_t NES_MAPPER_HIGH_AT = 7;
constexpr uint8_t NES_FLAG_TRAINER = 1 << 2;

// Their boards hold a number of banks that need not be a power of two.
constexpr unsigned NES_EXACT_SIZE_MAPPERS[] = {53, 198, 228};

struct nes_header_t {
    unsigned banks;
    unsigned mapper;
    bool has_trainer;
};

// Collects the header through `read_content`, so it works for games in memory and in files alike.
// Gives nothing when the content is too short or does not start with the magic.
std::optional<nes_header_t> read_nes_header(const zelto_game_info &game)
{
    std::vector<uint8_t> bytes;
    const size_t size =
        read_content(game, {.limit = NES_HEADER_SIZE}, [&](const uint8_t *piece, size_t count) {
            bytes.insert(bytes.end(), piece, piece + count);
        });
    // The size is tested first because the fields below are indexed without further checks.
    if (size < NES_HEADER_SIZE || !bytes_as_string(bytes).starts_with(NES_MAGIC))
        return std::nullopt;
    // The mapper number is split over two bytes. With 0x21 at offset 6 and 0x40 at offset 7 it is
    // 0x40 | 0x2, or 66.
    return nes_header_t{
        .banks = bytes[NES_BANK_COUNT_AT] ? bytes[NES_BANK_COUNT_AT] : NES_MOST_BANKS,
        .mapper = (bytes[NES_MAPPER_HIGH_AT] & 0xF0u) | bytes[NES_FLAGS_AT] >> 4,
        .has_trainer = (bytes[NES_FLAGS_AT] & NES_FLAG_TRAINER) != 0,
    };
}

// The program as the cartridge's ROM chip would hold it.
extent_t nes_rom_chip(const nes_header_t &header, size_t chip_size)
{
    const bool exact = std::ranges::count(NES_EXACT_SIZE_MAPPERS, header.mapper) > 0;
    // For a listed mapper with 3 banks, 49,152 bytes are read and the remaining 16,384 of a
    // 65,536-byte chip are filled with 0xFF. For other mappers reading goes on up to the chip's
    // size, and only what the file lacks is filled.
    return {.offset = NES_HEADER_SIZE + (header.has_trainer ? NES_TRAINER_SIZE : 0),
            .limit = exact ? header.banks * NES_BANK_SIZE : chip_size,
            .padded_size = chip_size,
            .padding = NES_BLANK_ROM};
}

// ---- The rules

unsigned razorov_find_game_id_snes(const zelto_game_info &game)
{
    return look_up(game, {.padded_size = SNES_PADDED_SIZE});
}

unsigned razorov_find_game_id_genesis(const zelto_game_info &game)
{
    return look_up(game, {.padded_size = GENESIS_PADDED_SIZE});
}

// Content without an NES header is turned down here before any request is made, which is why the
// table can offer this rule to all cores.
unsigned razorov_find_game_id_nes(const zelto_game_info &game)
{
    const std::optional<nes_header_t> header = read_nes_header(game);
    if (!header)
        return 0;
    // Rounds the bank count up to a power of two: 3 banks count as 4, or 65,536 bytes. The count
    // is at least 1, since a stored 0 was read as 256.
    const size_t program_size = std::bit_ceil(header->banks) * NES_BANK_SIZE;
    if (game.data && game.size < NES_HEADER_SIZE + program_size)
        return 0;
    // The padded chip image is used only for games read from a file, and only if the program's
    // traits ask for it.
    if (!game.data && program_traits.digests_nes_rom_chip)
        return look_up(game, nes_rom_chip(*header, program_size));
    return look_up(game, {.offset = NES_HEADER_SIZE, .limit = program_size});
}

unsigned razorov_find_game_id_generic(const zelto_game_info &game)
{
    return look_up(game, {});
}

struct razorov_finder_t {
    unsigned (*finder)(const zelto_game_info &game);
    const char *name;
    std::string_view extensions; // of the cores that it is tried for; empty for all
};

// The order is the order of trial, and the first rule with a number wins. The generic rule fits
// any content and so stands last.
constexpr razorov_finder_t FINDERS[] = {
    {razorov_find_game_id_snes, "SNES (8Mb padding)", "smc|fig|sfc|gd3|gd7|dx2|bsx|swc"},
    {razorov_find_game_id_genesis, "Genesis (6Mb padding)", "mdx|md|smd|gen|bin|cue|iso|sms|gg|sg"},
    {razorov_find_game_id_nes, "NES (discards VROM)", ""},
    {razorov_find_game_id_generic, "Generic (plain content)", ""},
};

bool share_an_extension(std::string_view some, std::string_view others)
{
    // The first list needs a name because the result is an iterator into it, compared with its own
    // end. Whole items are matched, so "md" does not match "mdx".
    const string_list list = string_split(some, "|");
    return std::ranges::find_first_of(list, string_split(others, "|"), {}, &string_list_elem::data,
                                      &string_list_elem::data) != list.end();
}

} // namespace

unsigned razorov_find_game_id(const zelto_game_info &game, std::string_view extensions)
{
    for (const razorov_finder_t &rule : FINDERS) {
        if (!rule.extensions.empty() && !share_an_extension(rule.extensions, extensions))
            continue;
        KESTA_LOG("RAZOROV testing %s\n", rule.name);
        if (const unsigned id = rule.finder(game))
            return id;
    }
    return 0;
}
