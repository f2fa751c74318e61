// Spectators. The host plays alone and sends each of them its state and from then on every answer
// that its core gets; a spectator's core is given the same answers in the same order.
#include "netplay/netplay.h"
#include "netplay/netplay_private.h"

#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>

namespace {

using wire_answer = std::array<uint8_t, 2>;

// ---- The host

// Once the spectator has said its nickname in the lobby.
bool greet_spectator(netplay_t &netplay, const unique_fd &fd)
{
    if (!np_send_nickname(netplay, fd))
        return np_fail("Failed to send nickname to client.");

    const netplay_bsv_header header = np_bsv_header_generate(netplay.identity);
    std::vector<uint8_t> state;
    if (!try_resize(state, netplay.identity.state_size) ||
        (!state.empty() && !core_serialize(state)))
        return np_fail("Failed to generate BSV header.");

    // With room for all of it the game need not wait for the network.
    const int size = header.size() + state.size();
    setsockopt(fd.get(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    return (np_send(fd, header) && np_send(fd, state)) ||
           np_fail("Failed to send header to client.");
}

// Those who say nothing cost the game no time: the lobby listens to them without waiting.
void netplay_spectate_pre_frame(netplay_t &netplay)
{
    netplay_lobby &lobby = netplay.spectate.lobby;
    if (!lobby.listener)
        return;
    bool failed = false;
    std::optional<netplay_caller> newcomer = np_lobby_poll(lobby, netplay.identity, failed);
    if (failed) {
        np_lobby_close(lobby);
        np_fail("Failed to watch the netplay sockets. No more spectators can join.");
    }
    if (!newcomer)
        return;

    auto &fds = netplay.spectate.fds;
    const auto slot = std::ranges::find_if(fds, std::logical_not());
    netplay.other_nick = np_caller_nick(lobby, *newcomer);
    if (slot == fds.end() || !greet_spectator(netplay, newcomer->connection.fd))
        return;
    *slot = std::move(newcomer->connection.fd);
    np_log_connection(newcomer->connection.address, slot - fds.begin(), netplay.other_nick);
}

void netplay_spectate_post_frame(netplay_t &netplay)
{
    for (unsigned slot = 0; slot < NETPLAY_MAX_SPECTATORS; ++slot) {
        unique_fd &fd = netplay.spectate.fds[slot];
        if (!fd || np_send(fd, netplay.spectate.input))
            continue;
        KESTA_LOG("Client (#%u) disconnected ...\n", slot);
        runloop_msg_queue_push(string_format("Client (#%u) disconnected.", slot), 1, NOTICE_FRAMES,
                               false);
        fd.reset();
    }
    netplay.spectate.input.clear();
}

// ---- A spectator

bool join_host(netplay_t &netplay)
{
    const unique_fd &fd = netplay.connection.fd;
    if (!np_send_nickname(netplay, fd) || !np_get_nickname(netplay, fd))
        return false;

    netplay_bsv_header header;
    if (!np_receive(fd, header))
        return np_fail("Failed to receive header from host.");
    if (!np_bsv_parse_header(header, netplay.identity, &netplay.refusal))
        return false;

    std::vector<uint8_t> state;
    if (!try_resize(state, netplay.identity.state_size) || !np_receive(fd, state))
        return np_fail("Failed to receive save state from host.");

    bool &is_joining = global_get_ptr()->netplay.is_joining;
    is_joining = true;
    const bool loaded = state.empty() || core_unserialize(state);
    is_joining = false;
    if (!loaded)
        return np_fail("Failed to load save state from host.");
    kesta_notice("Netplay: connected to %s as a spectator.\n", netplay.server.c_str());
    return true;
}

bool netplay_spectate_info_cb(netplay_t &netplay, unsigned)
{
    return netplay.is_server || join_host(netplay);
}

} // namespace

const netplay_callbacks &netplay_get_cbs_spectate()
{
    static constexpr netplay_callbacks callbacks = {
        netplay_spectate_pre_frame, netplay_spectate_post_frame, netplay_spectate_info_cb};
    return callbacks;
}

int16_t input_state_spectate(unsigned port, unsigned device, unsigned index, unsigned id)
{
    const int16_t answer = np_frontend().state_cb(port, device, index, id);
    if (netplay_data) {
        wire_answer bytes;
        store_le16(bytes.data(), answer);
        std::ranges::copy(bytes, std::back_inserter(netplay_data->spectate.input));
    }
    return answer;
}

int16_t input_state_spectate_client(unsigned port, unsigned device, unsigned index, unsigned id)
{
    if (netplay_data && netplay_data->connection.fd) {
        wire_answer bytes;
        if (np_receive(netplay_data->connection.fd, bytes))
            return load_le16(bytes.data());
        np_announce("Connection with host was cut.", true);
        netplay_data->connection.fd.reset();
        port = std::min(port, 1u);
    }
    return np_frontend().state_cb(port, device, index, id);
}
