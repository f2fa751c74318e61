#include "netplay/netplay_wire.h"

#include "runtime/log.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>

namespace {

constexpr uint32_t BSV_MAGIC = 0x42535631; // "BSV1"
constexpr size_t RECORD_SIZE = 16;

static_assert(sizeof(netplay_packet_bytes) == NETPLAY_PACKET_FRAMES * RECORD_SIZE);

// Either side judges the same.
bool may_be_same_content(uint32_t crc, const netplay_identity &own)
{
    return crc == own.content_crc || crc == 0 || own.content_crc == 0;
}

// The words for the player of each difference.
constexpr const char *OTHER_GAME = "the host plays another game";
constexpr const char *OTHER_PROGRAM = "the host runs another program or another version of it";
constexpr const char *OTHER_SAVE_SIZE = "the host's game has a save memory of another size";
constexpr const char *NO_STREAM = "the host does not show its game to spectators";
constexpr const char *OTHER_STATE_SIZE = "the host's game has save states of another size";

bool refuse(const char *reason, const char *words, const char **why)
{
    KESTA_ERR("%s\n", reason);
    if (why)
        *why = words;
    return false;
}

bool mismatch(const char *field, uint32_t got, uint32_t expected, const char *words,
              const char **why)
{
    KESTA_ERR("%s mismatch, got 0x%x, expected 0x%x.\n", field, got, expected);
    if (why)
        *why = words;
    return false;
}

} // namespace

netplay_packet_bytes np_packet_generate(const netplay_packet &packet)
{
    netplay_packet_bytes bytes;
    uint8_t *next = bytes.data();
    for (const auto &[frame, pad] : packet) {
        for (const uint32_t word : {frame, pad.buttons, pad.sticks[0], pad.sticks[1]}) {
            store_be32(next, word);
            next += sizeof word;
        }
    }
    return bytes;
}

std::optional<netplay_packet> np_packet_parse(std::span<const uint8_t> datagram)
{
    if (datagram.size() != sizeof(netplay_packet_bytes))
        return std::nullopt;
    netplay_packet packet;
    for (netplay_record &record : packet) {
        const auto word = [&](size_t index) { return load_be32(&datagram[4 * index]); };
        record = {word(0), {word(1), {word(2), word(3)}}};
        datagram = datagram.subspan(RECORD_SIZE);
    }
    return packet;
}

netplay_datagram_bytes np_datagram_generate(const netplay_token &token,
                                            const netplay_packet &packet)
{
    netplay_datagram_bytes bytes;
    const netplay_packet_bytes packet_bytes = np_packet_generate(packet);
    std::copy(packet_bytes.begin(), packet_bytes.end(),
              std::copy(token.begin(), token.end(), bytes.begin()));
    return bytes;
}

bool np_datagram_is_proven(std::span<const uint8_t> datagram, const netplay_token &token)
{
    if (datagram.size() < token.size())
        return false;
    uint8_t difference = 0;
    for (size_t index = 0; index < token.size(); ++index)
        difference |= datagram[index] ^ token[index];
    return difference == 0;
}

std::optional<netplay_packet> np_datagram_packet(std::span<const uint8_t> datagram)
{
    if (datagram.size() < sizeof(netplay_token))
        return std::nullopt;
    return np_packet_parse(datagram.subspan(sizeof(netplay_token)));
}

netplay_info_header np_info_header_generate(const netplay_identity &own)
{
    netplay_info_header header;
    store_be32(&header[0], own.content_crc);
    store_be32(&header[4], own.impl_magic);
    store_be32(&header[8], own.sram_size);
    return header;
}

bool np_info_parse_header(const netplay_info_header &header, const netplay_identity &own,
                          const char **why)
{
    if (!may_be_same_content(load_be32(&header[0]), own))
        return refuse("Content CRC32s differ. Cannot use different games.", OTHER_GAME, why);
    if (load_be32(&header[4]) != own.impl_magic)
        return refuse("Implementations differ, make sure you're using exact same libzelto "
                      "implementations and Kestavane version.",
                      OTHER_PROGRAM, why);
    if (load_be32(&header[8]) != own.sram_size)
        return refuse("Content SRAM sizes do not correspond.", OTHER_SAVE_SIZE, why);
    return true;
}

netplay_bsv_header np_bsv_header_generate(const netplay_identity &own)
{
    netplay_bsv_header header;
    store_be32(&header[0], BSV_MAGIC);
    store_le32(&header[4], own.impl_magic);
    store_le32(&header[8], own.content_crc);
    store_le32(&header[12], own.state_size);
    return header;
}

bool np_bsv_parse_header(const netplay_bsv_header &header, const netplay_identity &own,
                         const char **why)
{
    if (const uint32_t magic = load_be32(&header[0]); magic != BSV_MAGIC)
        return mismatch("BSV magic", magic, BSV_MAGIC, NO_STREAM, why);
    if (const uint32_t magic = load_le32(&header[4]); magic != own.impl_magic)
        return mismatch("Magic", magic, own.impl_magic, OTHER_PROGRAM, why);
    if (const uint32_t crc = load_le32(&header[8]); !may_be_same_content(crc, own))
        return mismatch("CRC32", crc, own.content_crc, OTHER_GAME, why);
    if (const uint32_t size = load_le32(&header[12]); size != own.state_size)
        return mismatch("Serialization size", size, own.state_size, OTHER_STATE_SIZE, why);
    return true;
}
