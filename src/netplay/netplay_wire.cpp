#include "netplay/netplay_wire.h"

#include "runtime/log.h"
#include "ruzidaze-common/utils/byte_order.h"

namespace {

constexpr uint32_t BSV_MAGIC = 0x42535631; // "BSV1"
constexpr size_t RECORD_SIZE = 16;

static_assert(sizeof(netplay_packet_bytes) == NETPLAY_PACKET_FRAMES * RECORD_SIZE);

bool may_be_same_content(uint32_t crc, const netplay_identity &own)
{
    return crc == own.content_crc || crc == 0;
}

bool refuse(const char *reason)
{
    KESTA_ERR("%s\n", reason);
    return false;
}

bool mismatch(const char *field, uint32_t got, uint32_t expected)
{
    KESTA_ERR("%s mismatch, got 0x%x, expected 0x%x.\n", field, got, expected);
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

netplay_info_header np_info_header_generate(const netplay_identity &own)
{
    netplay_info_header header;
    store_be32(&header[0], own.content_crc);
    store_be32(&header[4], own.impl_magic);
    store_be32(&header[8], own.sram_size);
    return header;
}

bool np_info_parse_header(const netplay_info_header &header, const netplay_identity &own)
{
    if (!may_be_same_content(load_be32(&header[0]), own))
        return refuse("Content CRC32s differ. Cannot use different games.");
    if (load_be32(&header[4]) != own.impl_magic)
        return refuse("Implementations differ, make sure you're using exact same libzelto "
                      "implementations and Kestavane version.");
    if (load_be32(&header[8]) != own.sram_size)
        return refuse("Content SRAM sizes do not correspond.");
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

bool np_bsv_parse_header(const netplay_bsv_header &header, const netplay_identity &own)
{
    if (const uint32_t magic = load_be32(&header[0]); magic != BSV_MAGIC)
        return mismatch("BSV magic", magic, BSV_MAGIC);
    if (const uint32_t magic = load_le32(&header[4]); magic != own.impl_magic)
        return mismatch("Magic", magic, own.impl_magic);
    if (const uint32_t crc = load_le32(&header[8]); !may_be_same_content(crc, own))
        return mismatch("CRC32", crc, own.content_crc);
    if (const uint32_t size = load_le32(&header[12]); size != own.state_size)
        return mismatch("Serialization size", size, own.state_size);
    return true;
}
