// The commands between two players. Flipping is the only one that this program sends.
#include "netplay/netplay.h"
#include "netplay/netplay_private.h"

#include "runtime/command_event.h"
#include "runtime/log.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/utils/byte_order.h"

namespace {

// Further ahead than either side can have run, and further than a replay reaches back.
constexpr uint32_t FLIP_LEAD_FRAMES = 2 * NETPLAY_PACKET_FRAMES;

using wire_word = std::array<uint8_t, 4>;

// Records where the change takes effect and toggles the order, so a second flip restores the first
// arrangement. Host and client must call this with the same frame, or each would give the inputs
// to different ports.
void flip_at(netplay_ring &ring, uint32_t frame)
{
    ring.flip_frame = frame;
    ring.flip = !ring.flip;
}

// The client's half of a flip. Each check comes before flip_at, so a refused command leaves the
// ring as it was, and the false result reaches the host as a NAK.
bool obey_flip(netplay_t &netplay, std::span<const uint8_t> payload)
{
    // Exactly four bytes are required, since load_be32 reads that many from the payload.
    if (payload.size() != sizeof(wire_word))
        return np_fail("CMD_FLIP_PLAYERS recieved an unexpected command size.");
    if (netplay.is_server)
        return np_fail("Only the host can flip users.");
    const uint32_t frame = load_be32(payload.data());
    if (frame < netplay.ring.flip_frame)
        return np_fail("Host asked us to flip users in the past. Not possible ...");

    flip_at(netplay.ring, frame);
    np_announce("Netplay users are flipped.");
    return true;
}

bool send_reply(const unique_fd &fd, bool acknowledged)
{
    wire_word reply;
    store_be32(reply.data(), acknowledged ? NETPLAY_CMD_ACK : NETPLAY_CMD_NAK);
    return np_send(fd, reply);
}

// True when the peer has acknowledged it.
bool netplay_command(netplay_t &netplay, netplay_cmd id, uint32_t argument)
{
    // Two bytes of id, two bytes of payload size, which is 4 here, and then the argument, all
    // big-endian. netplay_get_command reads the same layout on the other side.
    std::array<uint8_t, 8> command;
    store_be16(&command[0], id);
    store_be16(&command[2], sizeof argument);
    store_be32(&command[4], argument);

    wire_word reply;
    // Waits for the answer, so the game stands still meanwhile. A NAK gives false but keeps the
    // connection; only a failed transfer ends it.
    if (np_send(netplay.connection.fd, command) && np_receive(netplay.connection.fd, reply))
        return load_be32(reply.data()) == NETPLAY_CMD_ACK;
    np_hang_up(netplay); // there is no knowing whether the peer has obeyed
    return false;
}

// Why the players could not be flipped; null when they were.
const char *try_to_flip(netplay_t &netplay)
{
    netplay_ring &ring = netplay.ring;
    if (netplay.spectate.enabled)
        return "Cannot flip users in spectate mode.";
    if (!netplay.is_server)
        return "Cannot flip users as a client.";
    // The last flip must lie a full lead behind. With a lead of 32 frames and a flip at frame 100,
    // frame 131 would still be refused and frame 132 allowed.
    if (ring.frame_count < ring.flip_frame + FLIP_LEAD_FRAMES)
        return "Cannot flip users while host and client are not in sync.";

    const uint32_t frame = ring.frame_count + FLIP_LEAD_FRAMES;
    // The host changes its own ring only after the acknowledgement, so a client that refuses does
    // not leave the two sides with different ports.
    if (!netplay_command(netplay, NETPLAY_CMD_FLIP_PLAYERS, frame))
        return "Failed to send command \"flip users\"";
    flip_at(ring, frame);
    return nullptr;
}

} // namespace

// The result decides the reply: true is sent as ACK, false as NAK. For pause and resume it is
// whatever the event command reports.
bool netplay_obey_command(netplay_t &netplay, uint16_t id, std::span<const uint8_t> payload)
{
    switch (id) {
    case NETPLAY_CMD_FLIP_PLAYERS:
        return obey_flip(netplay, payload);
    // Nothing to do but acknowledge; netplay_get_command recognises the id and reports the end to
    // its caller.
    case NETPLAY_CMD_DISCONNECT:
        return true;
    case NETPLAY_CMD_PAUSE:
        return event_cmd_ctl(EVENT_CMD_PAUSE);
    case NETPLAY_CMD_RESUME:
        return event_cmd_ctl(EVENT_CMD_UNPAUSE);
    case NETPLAY_CMD_SPECTATE:
        return np_fail("NETPLAY_CMD_SPECTATE unimplemented.");
    case NETPLAY_CMD_LOAD_SAVESTATE:
        return np_fail("NETPLAY_CMD_LOAD_SAVESTATE unimplemented.");
    default:
        return np_fail("Unknown netplay command received.");
    }
}

// Handles one command. False means that the exchange failed or the peer is leaving; a command that
// was refused still gives true once its NAK is sent.
bool netplay_get_command(netplay_t &netplay)
{
    const unique_fd &fd = netplay.connection.fd;
    wire_word header;
    if (!np_receive(fd, header))
        return false;

    // Also a payload of no use is read, or it would be taken for the next command.
    const uint16_t id = load_be16(&header[0]);
    // The size is a 16-bit field, so the buffer holds at most 65535 bytes. Zero is valid and reads
    // nothing.
    std::vector<uint8_t> payload(load_be16(&header[2]));
    if (!np_receive(fd, payload)) {
        if (id == NETPLAY_CMD_FLIP_PLAYERS)
            KESTA_ERR("Failed to receive CMD_FLIP_PLAYERS argument.\n");
        send_reply(fd, false);
        return false;
    }
    // The reply goes out before the id is tested, so a peer that disconnects still gets its ACK.
    return send_reply(fd, netplay_obey_command(netplay, id, payload)) &&
           id != NETPLAY_CMD_DISCONNECT;
}

void netplay_flip_users()
{
    if (!netplay_data)
        return;
    // Null means success. Otherwise the same text goes to the log and to the screen.
    const char *failure = try_to_flip(*netplay_data);
    if (failure)
        KESTA_WARN("%s\n", failure);
    runloop_msg_queue_push(failure ? failure : "Succesfully flipped users.\n", 1, NOTICE_FRAMES,
                           false);
}
