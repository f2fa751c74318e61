// What netplay sends, as bytes. Nothing here touches a socket or the core.
//
// Over TCP, big-endian:
//   nickname    u8 length (at most 31), the text
//   handshake   client: header (u32 content CRC, u32 implementation value, u32 size of the save
//               memory), nickname; host: its own header, and unless it refuses the client, which
//               it then hangs up on, its save memory, nickname and the token
//   command     u16 id, u16 size, payload; the answer is a u32, ACK or NAK
// Over UDP, the host on the same port number, big-endian:
//   datagram    the token, then the packet
//   packet      the sender's last 16 frames, oldest first: u32 frame, buttons, left and right stick
// The token is the host's secret for one client: a datagram that bears it comes from one of the
// two, from whatever address and port a router gives it.
// To a spectator, after its nickname and the host's, little-endian:
//   "BSV1", u32 implementation value, u32 content CRC, u32 size, the core's state, and from then on
//   an s16 for each input query of the core
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Goes into the implementation value, so that sides that would not understand each other refuse
// each other.
constexpr uint32_t NETPLAY_WIRE_VERSION = 2;

constexpr size_t NETPLAY_MAX_NICK = 31;
constexpr unsigned NETPLAY_PACKET_FRAMES = 16;

enum netplay_cmd : uint16_t {
    NETPLAY_CMD_ACK = 0x00,
    NETPLAY_CMD_NAK = 0x01,
    NETPLAY_CMD_FLIP_PLAYERS = 0x02, // u32: the frame from which it holds
    NETPLAY_CMD_SPECTATE = 0x03,
    NETPLAY_CMD_DISCONNECT = 0x04,
    NETPLAY_CMD_CFG = 0x05,
    NETPLAY_CMD_CFG_ACK = 0x06,
    NETPLAY_CMD_LOAD_SAVESTATE = 0x12,
    NETPLAY_CMD_CHEATS = 0x13,
    NETPLAY_CMD_PAUSE = 0x30,
    NETPLAY_CMD_RESUME = 0x31,
};

// One player's input in one frame.
struct netplay_pad {
    uint32_t buttons = 0;                // bit n is joypad id n
    std::array<uint32_t, 2> sticks = {}; // X in the low half, Y in the high

    bool operator==(const netplay_pad &) const = default;
};

struct netplay_record {
    uint32_t frame = 0;
    netplay_pad pad;
};

using netplay_packet = std::array<netplay_record, NETPLAY_PACKET_FRAMES>;
using netplay_packet_bytes = std::array<uint8_t, 256>;

netplay_packet_bytes np_packet_generate(const netplay_packet &packet);

// Nothing for a datagram of another size.
std::optional<netplay_packet> np_packet_parse(std::span<const uint8_t> datagram);

using netplay_token = std::array<uint8_t, 16>;
using netplay_datagram_bytes =
    std::array<uint8_t, sizeof(netplay_token) + sizeof(netplay_packet_bytes)>;

netplay_datagram_bytes np_datagram_generate(const netplay_token &token,
                                            const netplay_packet &packet);

// Whether the datagram begins with the token. The time that it takes does not tell how much of
// it agreed.
bool np_datagram_is_proven(std::span<const uint8_t> datagram, const netplay_token &token);

// The packet behind the token; nothing for a datagram of another size.
std::optional<netplay_packet> np_datagram_packet(std::span<const uint8_t> datagram);

// What two sides must have in common.
struct netplay_identity {
    uint32_t content_crc = 0; // 0 from a side that does not know it
    uint32_t impl_magic = 0;
    uint32_t sram_size = 0;
    uint32_t state_size = 0;
};

using netplay_info_header = std::array<uint8_t, 12>;
using netplay_bsv_header = std::array<uint8_t, 16>;

netplay_info_header np_info_header_generate(const netplay_identity &own);
netplay_bsv_header np_bsv_header_generate(const netplay_identity &own);

// Whether the other side's header agrees with ours. The first difference is logged, and `why`,
// where given, says it in words for the player: "the host plays another game".
bool np_info_parse_header(const netplay_info_header &header, const netplay_identity &own,
                          const char **why = nullptr);
bool np_bsv_parse_header(const netplay_bsv_header &header, const netplay_identity &own,
                         const char **why = nullptr);
