// What the units of netplay share: the session record, its two modes, and the exchanges over TCP.
#pragma once

#include "netplay/netplay_link.h"
#include "netplay/netplay_rollback.h"
#include "netplay/netplay_wire.h"
#include "runtime/core.h"

#include <poll.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

constexpr unsigned NETPLAY_MAX_SPECTATORS = 16;
constexpr size_t NETPLAY_MAX_CALLERS = 64;

struct netplay_t;

// Those who have connected to a host and not yet said who they are.
struct netplay_caller {
    netplay_connection connection;
    std::vector<uint8_t> hello; // what it has said so far
    int64_t deadline = 0;       // of zelto_get_time_usec()
};

struct netplay_lobby {
    unique_fd listener; // closed while nobody is awaited
    std::vector<netplay_caller> callers;
    bool for_spectators = false;                         // who say only their nickname
    std::array<pollfd, NETPLAY_MAX_CALLERS + 1> sockets; // the listener's and the callers'
};

// A mode's operations.
struct netplay_callbacks {
    void (*pre_frame)(netplay_t &netplay);
    void (*post_frame)(netplay_t &netplay);
    bool (*info_cb)(netplay_t &netplay, unsigned frames); // the start, once TCP is set up
};

const netplay_callbacks &netplay_get_cbs_net();
const netplay_callbacks &netplay_get_cbs_spectate();

struct netplay_t {
    const netplay_callbacks *net_cbs = nullptr;
    bool is_server = false;
    netplay_identity identity;
    std::string nick;
    std::string other_nick;

    // To the peer, or from a spectator to its host. Once it is closed the game goes on alone.
    netplay_connection connection;

    // Two players.
    netplay_lobby lobby;     // a host's, until it has heard from its player
    uint16_t port = 0;       // where it waits
    int64_t welcomed_at = 0; // of zelto_get_time_usec(), when the player shook hands
    unsigned delay_frames = 0;
    std::vector<uint8_t> start_state; // the core's before the first frame, for the next player
    unique_fd udp_fd;
    std::optional<netplay_address> their_addr; // once a host has heard from the client
    netplay_packet packet_buffer;              // our last frames
    netplay_packet peer_packet = {};           // the peer's last, which may hold frames to come
    unsigned timeout_cnt = 0;                  // waits since the peer's last news
    netplay_ring ring;

    struct {
        bool enabled = false;
        netplay_lobby lobby;
        std::array<unique_fd, NETPLAY_MAX_SPECTATORS> fds;
        std::vector<uint8_t> input; // this frame's answers, as they are sent
    } spectate;
};

// Null while netplay does not run.
extern std::unique_ptr<netplay_t> netplay_data;

// The frontend's own callbacks, which ours wrap.
const zelto_callbacks &np_frontend();

// ---- netplay_lobby.cpp

// Listens on the port; false after a failure has been logged.
bool np_lobby_open(netplay_lobby &lobby, uint16_t port);
void np_lobby_close(netplay_lobby &lobby);

// Takes those who call and listens to them, without waiting, and gives the first caller who has
// said a whole hello, whose identity agrees with `own`. Each one dropped is logged. `failed` is set
// when the sockets can no longer be watched. Allocates only for a newcomer or what it says.
std::optional<netplay_caller> np_lobby_poll(netplay_lobby &lobby, const netplay_identity &own,
                                            bool &failed);

// The nickname that a caller has said.
std::string np_caller_nick(const netplay_lobby &lobby, const netplay_caller &caller);

// ---- netplay_common.cpp. What fails here has logged why.

// Of the running core and its content.
netplay_identity np_identity();

bool np_send_nickname(const netplay_t &netplay, const unique_fd &fd);
bool np_get_nickname(netplay_t &netplay, const unique_fd &fd);

// The client's half of the handshake between two players, and the host's, once the client has
// said its hello in the lobby.
bool np_send_info(netplay_t &netplay);
bool np_get_info(netplay_t &netplay);

void np_log_connection(const netplay_address &address, unsigned slot, const std::string &nick);

// Logs a line and shows it.
void np_announce(const std::string &text, bool flush = false);

// Logs a line as an error. Always false.
bool np_fail(const char *reason);

// Ends the connection between two players and tells the user, unless it has ended already.
void np_hang_up(netplay_t &netplay);

// A host opens its lobby and says that it waits; false after a failure has been logged.
bool np_await_player(netplay_t &netplay);

// The connection to the peer has failed. A host whose peer has not yet played waits for the next
// player; otherwise the game goes on alone.
void np_lose_peer(netplay_t &netplay);

// Lets go of a player who has not played, and says so.
void np_drop_player(netplay_t &netplay);

// Makes ready for a new player, from the first frame.
void np_forget_player(netplay_t &netplay);

// ---- netplay_net.cpp

// A host's player who has shaken hands has not yet been heard over UDP. Reads what has come from
// it, without waiting; false when it is to be dropped.
bool np_listen_to_player(netplay_t &netplay);

// ---- netplay_command.cpp

// Carries out a command from the peer; true for ACK, false for NAK.
bool netplay_obey_command(netplay_t &netplay, uint16_t id, std::span<const uint8_t> payload);

// Receives a command, obeys and answers it. False when the connection is at its end.
bool netplay_get_command(netplay_t &netplay);
