// Two players: the exchange of input before each frame, and the callbacks that the core is given.
#include "netplay/netplay.h"
#include "netplay/netplay_private.h"

#include "input/input_driver.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "runtime/performance.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace {

constexpr int64_t RESEND_USEC = 500'000;
constexpr unsigned MAX_WAITS = 16;

// How much is read beyond the time for waiting, so that a flood cannot stop the game.
constexpr unsigned READS_PER_POLL = 256;

constexpr unsigned AXIS_BITS = 16;
constexpr unsigned AXES = 2;

unsigned own_port(const netplay_t &netplay)
{
    return netplay.is_server ? 0 : 1;
}

bool is_replaying()
{
    return netplay_data && netplay_data->ring.is_replay;
}

// ---- Pads

netplay_pad read_own_pad(const netplay_t &netplay)
{
    netplay_pad pad;
    if (netplay.ring.frame_count == 0 ||
        input_driver_ctl(KESTA_INPUT_CTL_IS_RUZIDAZE_INPUT_BLOCKED))
        return pad;

    const unsigned port = config_get_ptr()->input.netplay_client_swap_input ? 0 : own_port(netplay);
    const zelto_input_state_t query = np_frontend().state_cb;
    for (unsigned id = 0; id < KESTA_JOYPAD_BUTTON_COUNT; ++id)
        if (query(port, ZELTO_DEVICE_JOYPAD, 0, id))
            pad.buttons |= 1 << id;
    for (unsigned stick = 0; stick < pad.sticks.size(); ++stick) {
        for (unsigned axis = 0; axis < AXES; ++axis) {
            const uint16_t position = query(port, ZELTO_DEVICE_ANALOG, stick, axis);
            pad.sticks[stick] |= uint32_t{position} << axis * AXIS_BITS;
        }
    }
    return pad;
}

int16_t answer_from(const netplay_pad &pad, unsigned device, unsigned index, unsigned id)
{
    if (device == ZELTO_DEVICE_JOYPAD && id < KESTA_JOYPAD_BUTTON_COUNT)
        return pad.buttons >> id & 1;
    if (device == ZELTO_DEVICE_ANALOG && index < pad.sticks.size() && id < AXES)
        return static_cast<int16_t>(pad.sticks[index] >> id * AXIS_BITS);
    return 0;
}

// ---- The exchange. Each step is false when the connection is lost.

// A socket that is connected to the peer reports where the peer's machine refused a datagram,
// which the peer's silence tells as well.
bool is_refusal(ssize_t result)
{
    return result < 0 && errno == ECONNREFUSED;
}

bool send_packet(netplay_t &netplay)
{
    if (!netplay.their_addr)
        return true;
    const netplay_datagram_bytes bytes = np_datagram_generate(netplay.token, netplay.packet_buffer);
    const ssize_t sent = sendto(netplay.udp_fd.get(), bytes.data(), bytes.size(), 0,
                                netplay.their_addr->get(), netplay.their_addr->size);
    return sent == std::ssize(bytes) || is_refusal(sent);
}

void take_peer_frames(netplay_t &netplay)
{
    if (netplay_ring_take(netplay.ring, netplay.peer_packet))
        netplay.timeout_cnt = 0;
}

// A client hears from the host once the host has taken it for its player. The host's datagrams
// may come from another port than its connection, where a router gives them one, and ours go
// there from then on.
bool hear_host(netplay_t &netplay, const netplay_address &sender)
{
    netplay.their_addr = sender;
    netplay.has_heard_peer = np_udp_connect(netplay.udp_fd, sender);
    if (!netplay.has_heard_peer)
        return np_fail("Failed to bind socket.");
    np_announce(string_format("Connected to: \"%s\"", netplay.other_nick.c_str()));
    kesta_notice("Netplay: connected to %s as player 2.\n", netplay.server.c_str());
    return true;
}

bool receive_packet(netplay_t &netplay)
{
    uint8_t datagram[sizeof(netplay_datagram_bytes) + 1]; // one more, to notice a longer one
    netplay_address sender;
    const ssize_t size = recvfrom(netplay.udp_fd.get(), datagram, sizeof datagram, MSG_DONTWAIT,
                                  sender.get(), &sender.size);
    if (size < 0)
        return errno == EAGAIN || is_refusal(size);
    // Without the token it is a stray one or a forgery, whatever its address.
    const std::span<const uint8_t> received(datagram, size);
    if (!np_datagram_is_proven(received, netplay.token))
        return true;
    // From the peer itself, the wrong size means that the two no longer understand each other.
    const std::optional<netplay_packet> packet = np_datagram_packet(received);
    if (!packet || (!netplay.has_heard_peer && !hear_host(netplay, sender)))
        return false;
    netplay.peer_packet = *packet;
    take_peer_frames(netplay);
    return true;
}

// A host that does not yet know where to send must not run ahead either: its first frames would
// drop out of the packet unsent.
bool must_wait(const netplay_t &netplay)
{
    return netplay_ring_is_full(netplay.ring) || !netplay.their_addr;
}

// Reads what has arrived, until the present frame has its input. If it must, it waits for more,
// for a time that nothing prolongs.
bool poll_input(netplay_t &netplay)
{
    const int64_t deadline = zelto_get_time_usec() + RESEND_USEC;
    ++netplay.timeout_cnt;
    for (unsigned reads = 0; netplay_ring_lacks_input(netplay.ring); ++reads) {
        const int wait = must_wait(netplay) ? np_milliseconds_until(deadline) : 0;
        if (wait == 0 && reads >= READS_PER_POLL)
            break;

        pollfd sockets[] = {{.fd = netplay.connection.fd.get(), .events = POLLIN},
                            {.fd = netplay.udp_fd.get(), .events = POLLIN}};
        const int ready = poll(sockets, std::size(sockets), wait);
        if (ready <= 0)
            return ready == 0;
        const auto &[tcp, udp] = sockets;
        if ((tcp.revents && !netplay_get_command(netplay)) ||
            (udp.revents && !receive_packet(netplay)))
            return false;
    }
    return true;
}

// Returns as soon as the present frame can run, on the peer's input or on a guess.
bool await_peer(netplay_t &netplay)
{
    while (poll_input(netplay)) {
        if (!must_wait(netplay))
            return true;
        if (!send_packet(netplay))
            return false;
        KESTA_LOG("Network is stalling, resending packet... Count %u of %u ...\n",
                  netplay.timeout_cnt, MAX_WAITS);
        if (netplay.timeout_cnt >= MAX_WAITS)
            return false;
    }
    return false;
}

bool netplay_poll(netplay_t &netplay)
{
    netplay_ring &ring = netplay.ring;
    const netplay_pad own = read_own_pad(netplay);
    std::shift_left(netplay.packet_buffer.begin(), netplay.packet_buffer.end(), 1);
    netplay.packet_buffer.back() = {ring.frame_count, own};

    if (!send_packet(netplay) || !netplay_ring_begin_frame(ring, own))
        return false;
    // A peer that is a frame ahead has sent this one already, and may not send again until ours
    // has arrived.
    take_peer_frames(netplay);
    if (netplay_ring_lacks_input(ring) && !await_peer(netplay))
        return false;
    netplay_ring_predict(ring);
    return true;
}

// ---- The mode

void netplay_net_pre_frame(netplay_t &netplay)
{
    if (netplay.connection.fd && !netplay_poll(netplay))
        np_lose_peer(netplay);
}

void netplay_net_post_frame(netplay_t &netplay)
{
    if (netplay.connection.fd && !netplay_ring_end_frame(netplay.ring))
        np_hang_up(netplay);
}

// A host's player has sent a datagram with its token from `their_addr`, where the host's answers
// go. A client sends to the host's address until it hears from the host.
bool netplay_net_info_cb(netplay_t &netplay, unsigned frames)
{
    if (!netplay.udp_fd || !netplay_ring_init(netplay.ring, frames, netplay.identity.state_size))
        return false;
    if (!netplay.is_server) {
        netplay.their_addr = netplay.connection.address;
        return np_send_info(netplay);
    }
    netplay.has_heard_peer = np_udp_connect(netplay.udp_fd, *netplay.their_addr);
    if (!netplay.has_heard_peer)
        return np_fail("Failed to bind socket.");
    np_log_connection(netplay.connection.address, 0, netplay.other_nick);
    return true;
}

} // namespace

const netplay_callbacks &netplay_get_cbs_net()
{
    static constexpr netplay_callbacks callbacks = {netplay_net_pre_frame, netplay_net_post_frame,
                                                    netplay_net_info_cb};
    return callbacks;
}

void video_frame_net(const void *data, unsigned width, unsigned height, size_t pitch)
{
    if (!is_replaying())
        np_frontend().frame_cb(data, width, height, pitch);
}

void audio_sample_net(int16_t left, int16_t right)
{
    if (!is_replaying())
        np_frontend().sample_cb(left, right);
}

size_t audio_sample_batch_net(const int16_t *data, size_t frames)
{
    return is_replaying() ? frames : np_frontend().sample_batch_cb(data, frames);
}

// A command or the remote pad presses for one poll only, which a replay's polls would undo.
void input_poll_net()
{
    if (!is_replaying())
        input_poll_maybe();
}

int16_t input_state_net(unsigned port, unsigned device, unsigned index, unsigned id)
{
    if (!netplay_data || !netplay_data->connection.fd)
        return np_frontend().state_cb(port, device, index, id);
    if (port > 1)
        return 0;
    return answer_from(netplay_ring_pad(netplay_data->ring, port, own_port(*netplay_data)), device,
                       index, id);
}
