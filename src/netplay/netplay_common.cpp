/*
 * Carries out the opening exchange between two instances and decides what becomes of a session
 * when the peer is lost. np_identity gathers what the two sides compare, and np_send_info is the
 * joining side's half: it sends a header and a nick, then reads the host's header, save memory,
 * nick and token. np_greeting builds the host's answer up to the nick in one buffer, so its order
 * must match those reads. Once a peer is gone, np_lose_peer either opens the lobby again or hangs
 * up, after which the game runs alone.
 */
#include "netplay/netplay_private.h"

#include "frontend/program_traits.h"
#include "runtime/content.h"
#include "runtime/log.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>

namespace {

constexpr unsigned DISCONNECTION_NOTICE_FRAMES = 480;

// Folds a text into 32 bits by shifting each byte by its position and combining them with XOR.
// "AB" gives 0x41 ^ (0x42 << 1), which is 0xC5; an empty text gives 0.
uint32_t fold_text(const char *text)
{
    // The shift starts again at 0 after sixteen characters, which keeps it below the width of the
    // value.
    constexpr unsigned SHIFT_MASK = 0xF;
    uint32_t value = 0;
    unsigned index = 0;
    // The signedness of plain char differs between machines. With int8_t a byte above 0x7F is
    // sign-extended everywhere, so both sides get the same value.
    for (const int8_t byte : string_or_empty(text))
        value ^= static_cast<uint32_t>(byte) << (index++ & SHIFT_MASK);
    return value;
}

// The same for one version of one program on every kind of machine.
uint32_t np_impl_magic()
{
    zelto_ctx_api_info_t api;
    zelto_system_info info = {};
    core_ctl(CORE_CTL_ZELTO_API_VERSION, &api);
    core_ctl(CORE_CTL_ZELTO_GET_SYSTEM_INFO, &info);
    // The shift binds tighter than XOR, so the wire version is moved up by 24 bits before it is
    // mixed in.
    return api.version ^ fold_text(info.library_name) ^ fold_text(info.library_version) ^
           program_traits.netplay_magic ^ NETPLAY_WIRE_VERSION << 24;
}

// Also without verbosity: a host that stands still would look stuck.
void say_that_it_waits(const netplay_t &netplay)
{
    kesta_notice("Netplay: waiting for a player on port %u.\n", netplay.port);
}

} // namespace

// Asks the running core and content, so both must be loaded. The sizes are used later as well:
// sram_size for the save memory that a client receives, state_size for the host's start state.
netplay_identity np_identity()
{
    return {
        .content_crc = content_identify(),
        .impl_magic = np_impl_magic(),
        .sram_size = static_cast<uint32_t>(core_memory(ZELTO_MEMORY_SAVE_RAM).size()),
        .state_size = static_cast<uint32_t>(core_serialize_size()),
    };
}

bool np_send_nickname(const netplay_t &netplay, const unique_fd &fd)
{
    // The length travels in a single byte ahead of the text. nick_or_role has already cut the nick
    // to NETPLAY_MAX_NICK and replaced an empty one.
    const uint8_t size = netplay.nick.size();
    if (!np_send(fd, {&size, 1}))
        return np_fail("Failed to send nick size.");
    return np_send(fd, string_as_bytes(netplay.nick)) || np_fail("Failed to send nick.");
}

bool np_get_nickname(netplay_t &netplay, const unique_fd &fd)
{
    uint8_t size = 0;
    if (!np_receive(fd, {&size, 1}))
        return np_fail("Failed to receive nick size from host.");
    // Checked before the buffer is made and read. A size of 0 passes and gives an empty nick.
    if (size > NETPLAY_MAX_NICK)
        return np_fail("Invalid nick size.");

    std::vector<uint8_t> nick(size);
    if (!np_receive(fd, nick))
        return np_fail("Failed to receive nick.");
    netplay.other_nick = bytes_as_string(nick);
    return true;
}

// The fields carry no tags, so the order of sends and receives is the protocol itself: a step
// added or moved here needs the same change on the host's side.
bool np_send_info(netplay_t &netplay)
{
    const unique_fd &fd = netplay.connection.fd;
    if (!np_send(fd, np_info_header_generate(netplay.identity)))
        return false;
    if (!np_send_nickname(netplay, fd))
        return np_fail("Failed to send nick to host.");

    netplay_info_header header;
    if (!np_receive(fd, header))
        return np_fail("Failed to receive header from host.");
    // On a mismatch the reason is left in netplay.refusal, from where netplay_new passes it on to
    // the message that the player sees.
    if (!np_info_parse_header(header, netplay.identity, &netplay.refusal))
        return false;
    // After a failed start the game saves as usual, so its memory is replaced only at the end.
    std::vector<uint8_t> sram(netplay.identity.sram_size);
    if (!np_receive(fd, sram))
        return np_fail("Failed to receive SRAM data from host.");
    if (!np_get_nickname(netplay, fd))
        return np_fail("Failed to receive nick from host.");
    if (!np_receive(fd, netplay.token))
        return np_fail("Failed to receive the token from host.");
    std::ranges::copy(sram, core_memory(ZELTO_MEMORY_SAVE_RAM).begin());
    return true;
}

std::vector<uint8_t> np_greeting(const netplay_t &netplay)
{
    const netplay_info_header header = np_info_header_generate(netplay.identity);
    const std::span<const uint8_t> sram = core_memory(ZELTO_MEMORY_SAVE_RAM);
    const std::span<const uint8_t> nick = string_as_bytes(netplay.nick);
    // The extra 1 is the length byte in front of the nick, as np_get_nickname expects it. For
    // "Player 1" nine bytes follow the save memory: the value 8 and eight letters.
    std::vector<uint8_t> greeting(header.size() + sram.size() + 1 + nick.size());
    auto next = std::ranges::copy(header, greeting.begin()).out;
    next = std::ranges::copy(sram, next).out;
    *next++ = nick.size();
    std::ranges::copy(nick, next);
    return greeting;
}

void np_log_connection(const netplay_address &address, unsigned slot, const std::string &nick)
{
    // An address that is neither IPv4 nor IPv6 has no text, and then nothing is announced.
    if (const std::string host = np_address_text(address); !host.empty())
        np_announce(string_format("Got connection from: \"%s (%s)\" (#%u)", nick.c_str(),
                                  host.c_str(), slot));
}

void np_announce(const std::string &text, bool flush)
{
    KESTA_LOG("%s\n", text.c_str());
    runloop_msg_queue_push(text, 1, NOTICE_FRAMES, flush);
}

// Always false, so that a caller can log and fail in one expression, as in "return ok ||
// np_fail(reason)".
bool np_fail(const char *reason)
{
    KESTA_ERR("%s\n", reason);
    return false;
}

// Opens the lobby and returns without waiting. The wait itself is in take_next_player, which polls
// the lobby each time the main loop asks whether the core must stand still.
bool np_await_player(netplay_t &netplay)
{
    if (!np_lobby_open(netplay.lobby, netplay.port, false))
        return false;
    say_that_it_waits(netplay);
    return true;
}

void np_lose_peer(netplay_t &netplay)
{
    // Waiting for someone else is possible only for a host with a start state whose player has
    // left before playing. A client, a started game, an empty start state or a connection already
    // closed all lead to np_hang_up.
    const bool has_played = netplay.ring.read_frame_count > 1;
    if (!netplay.is_server || has_played || netplay.start_state.empty() || !netplay.connection.fd)
        return np_hang_up(netplay);
    // The lobby takes the port for datagrams.
    np_drop_player(netplay);
    if (!np_await_player(netplay))
        np_fail("Netplay cannot wait for another player. The game goes on alone.");
}

void np_drop_player(netplay_t &netplay)
{
    // The text is made first, since the next statement clears the address.
    const std::string peer = np_address_text(netplay.connection.address);
    netplay.connection = {};
    netplay.udp_fd.reset();
    const std::string text =
        string_format("Dropped %s, who has not played. Waiting for client...", peer.c_str());
    KESTA_WARN("%s\n", text.c_str());
    runloop_msg_queue_push(text, 0, DISCONNECTION_NOTICE_FRAMES, false);
}

// Clears what belongs to one player and keeps the identity, the nick and the start state for the
// next. start_anew has to look at ring.frame_count before it calls this, because the count is
// reset here.
void np_forget_player(netplay_t &netplay)
{
    netplay.ring = {};
    netplay.packet_buffer = {};
    netplay.peer_packet = {};
    netplay.token = {};
    netplay.their_addr.reset();
    netplay.has_heard_peer = false;
    netplay.timeout_cnt = 0;
}

void np_hang_up(netplay_t &netplay)
{
    // A second call does nothing, so the notice appears once. The empty descriptor also marks that
    // the game goes on alone, while the netplay object stays.
    if (!netplay.connection.fd)
        return;
    netplay.connection.fd.reset();
    netplay.udp_fd.reset();
    KESTA_WARN("Netplay has disconnected. Will continue without connection ...\n");
    runloop_msg_queue_push("Netplay has disconnected. Will continue without connection.", 0,
                           DISCONNECTION_NOTICE_FRAMES, false);
}
