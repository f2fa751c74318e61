#include "netplay/netplay.h"

#include "intl/msg_hash.h"
#include "netplay/netplay_private.h"
#include "runtime/autosave.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/movie.h"
#include "runtime/performance.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/utils/allocation.h"

std::unique_ptr<netplay_t> netplay_data;

namespace {

// Makes the caller whose datagram bore its token the player: its datagram socket, the ring.
bool welcome_player(netplay_t &netplay, netplay_caller caller)
{
    netplay.connection = std::move(caller.connection);
    netplay.other_nick = np_caller_nick(netplay.lobby, caller);
    netplay.token = caller.token;
    netplay.udp_fd = std::move(caller.udp);
    netplay.their_addr = caller.datagram_address;
    netplay.peer_packet = caller.first_packet;
    if (netplay.net_cbs->info_cb(netplay, netplay.delay_frames))
        return true;
    const std::string peer = np_address_text(netplay.connection.address);
    np_forget_player(netplay);
    netplay.connection = {};
    netplay.udp_fd.reset();
    KESTA_WARN("Dropped a connection from %s that failed the handshake. Waiting for client...\n",
               peer.c_str());
    return false;
}

// Whoever comes after a player starts where the first one did.
bool start_anew(netplay_t &netplay)
{
    if (netplay.ring.frame_count != 0) {
        lock_autosave();
        const bool restored = core_unserialize(netplay.start_state);
        unlock_autosave();
        if (!restored)
            return np_fail("Failed to load the state of the first frame.");
    }
    np_forget_player(netplay);
    return true;
}

// The game stands still until a player has joined and sent its first frame, and then starts again
// where the last one started. True while it waits.
bool take_next_player(netplay_t &netplay)
{
    netplay_lobby &lobby = netplay.lobby;
    if (!lobby.listener)
        return false;
    // Callers are told the save memory that the game starts with.
    if (lobby.greeting.empty()) {
        if (!start_anew(netplay)) {
            np_lobby_close(lobby);
            return false;
        }
        lobby.greeting = np_greeting(netplay);
    }

    bool failed = false;
    std::optional<netplay_caller> caller = np_lobby_poll(lobby, netplay.identity, failed);
    if (failed) {
        np_lobby_close(lobby);
        return np_fail("Failed to set up netplay sockets. The game goes on alone.");
    }
    if (!caller)
        return true;
    // Which lets the others go, and leaves the port to the player's datagrams.
    np_lobby_close(lobby);
    return !welcome_player(netplay, std::move(*caller)) && np_await_player(netplay);
}

bool set_up_tcp(netplay_t &netplay, const char *server, uint16_t port)
{
    if (server)
        netplay.connection = netplay.spectate.enabled
                                 ? np_connect(server, port)
                                 : np_connect_player(server, port, netplay.udp_fd);
    else if (netplay.spectate.enabled)
        np_lobby_open(netplay.spectate.lobby, port, true);
    return netplay.connection.fd || netplay.spectate.lobby.listener ||
           np_fail("Failed to set up netplay sockets.");
}

// What the peer calls us by when the player has given no name.
std::string_view nick_or_role(std::string_view nick, bool is_server, bool spectates)
{
    if (!nick.empty())
        return nick.substr(0, NETPLAY_MAX_NICK);
    if (is_server)
        return "Player 1";
    return spectates ? "Spectator" : "Player 2";
}

// `server` is null for the host. A host that refuses a client says why in `refusal`.
std::unique_ptr<netplay_t> netplay_new(const char *server, uint16_t port, unsigned frames,
                                       bool spectate, std::string_view nick, const char *&refusal)
{
    auto netplay = std::make_unique<netplay_t>();
    netplay->net_cbs = spectate ? &netplay_get_cbs_spectate() : &netplay_get_cbs_net();
    netplay->is_server = !server;
    netplay->server = server ? server : "";
    netplay->identity = np_identity();
    netplay->nick = nick_or_role(nick, !server, spectate);
    netplay->spectate.enabled = spectate;
    netplay->port = port;
    netplay->delay_frames = frames;
    network_init();
    if (!server && !spectate) {
        // Each player starts from the state before the first frame.
        if (!try_resize(netplay->start_state, netplay->identity.state_size) ||
            !core_serialize(netplay->start_state))
            netplay->start_state.clear();
        return np_await_player(*netplay) ? std::move(netplay) : nullptr;
    }
    if (!set_up_tcp(*netplay, server, port) || !netplay->net_cbs->info_cb(*netplay, frames)) {
        refusal = netplay->refusal;
        return nullptr;
    }
    return netplay;
}

} // namespace

const zelto_callbacks &np_frontend()
{
    static zelto_callbacks callbacks;
    if (!callbacks.state_cb)
        core_ctl(CORE_CTL_SET_CBS, &callbacks);
    return callbacks;
}

bool init_netplay()
{
    auto &request = global_get_ptr()->netplay;
    if (!request.enable)
        return false;
    if (bsv_movie_ctl(BSV_MOVIE_CTL_START_PLAYBACK)) {
        KESTA_WARN("%s\n", msg_hash_to_str(MSG_MOVIE_PREVENTS_NETPLAY));
        return false;
    }

    KESTA_LOG(request.server.empty() ? "Waiting for client...\n"
                                     : "Connecting to netplay host...\n");
    request.is_client |= !request.server.empty();
    const unsigned port = request.port ? request.port : NETPLAY_DEFAULT_PORT;
    const char *refusal = nullptr;
    netplay_data =
        netplay_new(request.is_client ? request.server.c_str() : nullptr, port, request.sync_frames,
                    request.is_spectate, config_get_ptr()->username, refusal);
    if (netplay_data)
        return true;

    // The game goes on alone, which the player must not take for a session.
    const std::string text =
        request.is_client
            ? "Netplay could not join the host " + request.server + " on port " +
                  std::to_string(port) +
                  (refusal ? ": " + std::string(refusal) + ". Playing alone." : ": playing alone.")
            : "Netplay could not start on port " + std::to_string(port) + ": playing alone.";
    request.is_client = false;
    KESTA_WARN("%s\n", msg_hash_to_str(MSG_NETPLAY_INIT_FAILED));
    kesta_notice("%s\n", text.c_str());
    runloop_msg_queue_push(text, NOTICE_PRIORITY, NOTICE_FRAMES, true);
    return false;
}

void deinit_netplay()
{
    netplay_data.reset();
}

bool netplay_driver_ctl(kesta_netplay_ctl_state state, void *data)
{
    if (!netplay_data)
        return false;
    switch (state) {
    case KESTA_NETPLAY_CTL_FLIP_PLAYERS:
        if (data && *static_cast<const bool *>(data))
            event_cmd_ctl(EVENT_CMD_NETPLAY_FLIP_PLAYERS);
        break;
    case KESTA_NETPLAY_CTL_PRE_FRAME:
        netplay_data->net_cbs->pre_frame(*netplay_data);
        break;
    case KESTA_NETPLAY_CTL_POST_FRAME:
        netplay_data->net_cbs->post_frame(*netplay_data);
        break;
    case KESTA_NETPLAY_CTL_IS_DATA_INITED:
        return true;
    case KESTA_NETPLAY_CTL_WAITS_FOR_PLAYER:
        return take_next_player(*netplay_data);
    case KESTA_NETPLAY_CTL_NONE:
        break;
    }
    return false;
}
