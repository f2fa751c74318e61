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

// Those who have connected to a host and not yet played or watched.
struct netplay_caller {
    netplay_connection connection;
    std::vector<uint8_t> hello; // what it has said so far
    int64_t deadline = 0;       // of zelto_get_time_usec()

    // One who would play and whose hello agrees is answered: the greeting and then its token.
    bool is_answered = false;
    size_t answer_sent = 0; // bytes
    netplay_token token = {};
    // Where no router gives its datagrams another port than its connection, they come to this
    // socket, which is connected to that port, and none of a flood to the port's own socket.
    unique_fd udp;
    netplay_address datagram_address; // where the first datagram that bore its token came from
    netplay_packet first_packet = {}; // the newest packet that it sent before it was heard
};

struct netplay_lobby {
    unique_fd listener;  // closed while nobody is awaited
    unique_fd datagrams; // where first frames come to a host of two players from other ports
    std::vector<netplay_caller> callers;
    bool for_spectators = false;   // who say only their nickname
    std::vector<uint8_t> greeting; // to a player: our header, save memory and nickname
    // The listener's, the datagrams', and each caller's connection and datagram socket.
    std::array<pollfd, 2 + 2 * NETPLAY_MAX_CALLERS> sockets;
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
    std::string server; // as a client was told it
    netplay_identity identity;
    std::string nick;
    std::string other_nick;
    const char *refusal = nullptr; // why the host would not have this client, in the player's words

    // To the peer, or from a spectator to its host. Once it is closed the game goes on alone.
    netplay_connection connection;

    // Two players.
    netplay_lobby lobby; // a host's, until it has heard from its player
    uint16_t port = 0;   // where it waits
    unsigned delay_frames = 0;
    std::vector<uint8_t> start_state; // the core's before the first frame, for the next player
    unique_fd udp_fd;
    netplay_token token = {};                  // which each datagram between the two bears
    std::optional<netplay_address> their_addr; // where datagrams go; a host's once it has heard
    bool has_heard_peer =
        false; // a datagram has come with the token, and the socket hears no other
    netplay_packet packet_buffer;    // our last frames
    netplay_packet peer_packet = {}; // the peer's last, which may hold frames to come
    unsigned timeout_cnt = 0;        // waits since the peer's last news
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

// Listens on the port; false after a failure has been logged. A lobby for players is given its
// greeting before it is first polled.
bool np_lobby_open(netplay_lobby &lobby, uint16_t port, bool for_spectators);
void np_lobby_close(netplay_lobby &lobby);

// Takes those who call and listens to them, without waiting. It gives a spectator once it has said
// its nickname; one who would play is answered once its hello agrees with `own`, and given when a
// datagram has come with its token. Each one dropped is logged. `failed` is set when the sockets
// can no longer be watched. Allocates only for a newcomer or what it says.
std::optional<netplay_caller> np_lobby_poll(netplay_lobby &lobby, const netplay_identity &own,
                                            bool &failed);

// The nickname that a caller has said.
std::string np_caller_nick(const netplay_lobby &lobby, const netplay_caller &caller);

// ---- netplay_common.cpp. What fails here has logged why.

// Of the running core and its content.
netplay_identity np_identity();

bool np_send_nickname(const netplay_t &netplay, const unique_fd &fd);
bool np_get_nickname(netplay_t &netplay, const unique_fd &fd);

// The client's half of the handshake between two players. A host that refuses the client leaves
// the reason in `refusal`.
bool np_send_info(netplay_t &netplay);

// The host's half, which the lobby sends each caller whose hello agrees: our header, save memory
// and nickname. The token follows.
std::vector<uint8_t> np_greeting(const netplay_t &netplay);

void np_log_connection(const netplay_address &address, unsigned slot, const std::string &nick);

// Logs a line and shows it.
void np_announce(const std::string &text, bool flush = false);

// Logs a line as an error. Always false.
bool np_fail(const char *reason);

// Ends the connection between two players and tells the user, unless it has ended already.
void np_hang_up(netplay_t &netplay);

// A host opens its lobby and says that it waits; false after a failure has been logged. The game
// goes back to its first frame before the lobby answers anyone.
bool np_await_player(netplay_t &netplay);

// The connection to the peer has failed. A host whose peer has not yet played waits for the next
// player; otherwise the game goes on alone.
void np_lose_peer(netplay_t &netplay);

// Lets go of a player who has not played, and says so.
void np_drop_player(netplay_t &netplay);

// Makes ready for a new player, from the first frame.
void np_forget_player(netplay_t &netplay);

// ---- netplay_command.cpp

// Carries out a command from the peer; true for ACK, false for NAK.
bool netplay_obey_command(netplay_t &netplay, uint16_t id, std::span<const uint8_t> payload);

// Receives a command, obeys and answers it. False when the connection is at its end.
bool netplay_get_command(netplay_t &netplay);
