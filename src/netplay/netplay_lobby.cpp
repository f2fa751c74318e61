// Where a host meets those who connect to it. Anyone may connect, a port scanner too, and some
// never say a word: each caller has a few seconds to say who it is, all of them at once, so none
// keeps another waiting, and the oldest gives way when too many are there. One who would play is
// answered as soon as its hello agrees, with a token of its own, and the first of them whose
// datagram bears its token is the player: saying a hello and nothing more wins nothing.
#include "netplay/netplay_private.h"

#include "runtime/log.h"
#include "runtime/performance.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <span>
#include <unistd.h>

namespace {

constexpr int64_t HELLO_LIMIT_USEC = 5'000'000;
// A player sends its first frame as soon as it has been answered.
constexpr int64_t FIRST_FRAME_LIMIT_USEC = 8'000'000;
constexpr int BACKLOG = 64;

// How many datagrams a poll reads, so that a flood cannot keep the program in it.
constexpr unsigned DATAGRAMS_PER_POLL = 64;

// In the sockets that are polled.
constexpr size_t LISTENER = 0;
constexpr size_t DATAGRAMS = 1;
constexpr size_t FIRST_CALLER = 2;

// What the caller has to say before the host answers: a player its identity, then its nickname; a
// spectator only its nickname.
size_t hello_size(const netplay_lobby &lobby, const netplay_caller &caller)
{
    const size_t nick_at = lobby.for_spectators ? 0 : sizeof(netplay_info_header);
    return caller.hello.size() <= nick_at ? nick_at + 1 : nick_at + 1 + caller.hello[nick_at];
}

bool has_said_hello(const netplay_lobby &lobby, const netplay_caller &caller)
{
    return caller.hello.size() == hello_size(lobby, caller);
}

const char *unfinished_part(const netplay_lobby &lobby, const netplay_caller &caller)
{
    if (caller.is_answered)
        return "Failed to receive a first frame from client.";
    return lobby.for_spectators || caller.hello.size() > sizeof(netplay_info_header)
               ? "Failed to get nickname from client."
               : "Failed to receive header from client.";
}

void drop(netplay_lobby &lobby, size_t index, const char *reason)
{
    if (reason)
        KESTA_ERR("%s\n", reason);
    const std::string address = np_address_text(lobby.callers[index].connection.address);
    KESTA_WARN("Dropped a connection from %s that failed the handshake. Waiting for client...\n",
               address.c_str());
    lobby.callers.erase(lobby.callers.begin() + index);
}

netplay_caller take(netplay_lobby &lobby, size_t index)
{
    netplay_caller caller = std::move(lobby.callers[index]);
    lobby.callers.erase(lobby.callers.begin() + index);
    return caller;
}

void take_callers(netplay_lobby &lobby)
{
    for (;;) {
        netplay_connection newcomer = np_accept(lobby.listener);
        if (!newcomer.fd)
            return;
        if (lobby.callers.size() == NETPLAY_MAX_CALLERS)
            drop(lobby, 0, "Too many connections have not played; the oldest is dropped.");
        socket_nonblock(newcomer.fd.get());
        lobby.callers.push_back({.connection = std::move(newcomer),
                                 .deadline = zelto_get_time_usec() + HELLO_LIMIT_USEC});
    }
}

bool draw_token(netplay_token &token)
{
    const unique_fd source(open("/dev/urandom", O_RDONLY | O_CLOEXEC));
    return source && read(source.get(), token.data(), token.size()) == std::ssize(token);
}

// The answer is the greeting and then the caller's token.
bool answer_is_unsent(const netplay_lobby &lobby, const netplay_caller &caller)
{
    return caller.answer_sent < lobby.greeting.size() + caller.token.size();
}

// False when the connection has failed.
bool send_answer(const netplay_lobby &lobby, netplay_caller &caller)
{
    const std::span<const uint8_t> greeting = lobby.greeting;
    while (answer_is_unsent(lobby, caller)) {
        const std::span<const uint8_t> rest =
            caller.answer_sent < greeting.size()
                ? greeting.subspan(caller.answer_sent)
                : std::span(caller.token).subspan(caller.answer_sent - greeting.size());
        const ssize_t count = send(caller.connection.fd.get(), rest.data(), rest.size(), 0);
        if (count < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        caller.answer_sent += count;
    }
    return true;
}

// One who would play has said its hello. A client whose game differs is told ours, so that it can
// tell its player why it cannot join, and is let go; `reason` is then null, since the refusal has
// logged its own.
bool answer(const netplay_lobby &lobby, netplay_caller &caller, const netplay_identity &own,
            const char *&reason)
{
    netplay_info_header header;
    std::copy_n(caller.hello.begin(), header.size(), header.begin());
    if (!np_info_parse_header(header, own)) {
        send(caller.connection.fd.get(), lobby.greeting.data(), header.size(), 0);
        reason = nullptr;
        return false;
    }
    if (!draw_token(caller.token)) {
        reason = "Failed to draw a token for the client.";
        return false;
    }
    caller.udp = np_open_udp(caller.connection);
    if (!caller.udp || !np_udp_connect(caller.udp, caller.connection.address)) {
        reason = "Failed to set up netplay sockets.";
        return false;
    }
    caller.is_answered = true;
    caller.deadline = zelto_get_time_usec() + FIRST_FRAME_LIMIT_USEC;
    reason = "Failed to send the answer to client.";
    return send_answer(lobby, caller);
}

// Reads what the caller has said so far.
bool listen_to(const netplay_lobby &lobby, netplay_caller &caller, const char *&reason)
{
    while (!has_said_hello(lobby, caller)) {
        const size_t had = caller.hello.size();
        caller.hello.resize(hello_size(lobby, caller));
        const ssize_t count = recv(caller.connection.fd.get(), caller.hello.data() + had,
                                   caller.hello.size() - had, MSG_DONTWAIT);
        caller.hello.resize(had + std::max<ssize_t>(count, 0));
        if (count <= 0) {
            reason = unfinished_part(lobby, caller);
            return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        const size_t nick_at = lobby.for_spectators ? 0 : sizeof(netplay_info_header);
        if (caller.hello.size() == nick_at + 1 && caller.hello.back() > NETPLAY_MAX_NICK) {
            reason = "Invalid nick size.";
            return false;
        }
    }
    return true;
}

// An answered caller says nothing more over TCP before it plays, and what it might say is left
// for later; only its hanging up counts.
bool is_still_there(const netplay_caller &caller)
{
    uint8_t byte;
    const ssize_t count = recv(caller.connection.fd.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return count > 0 || (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

// False when the caller is to be dropped; `reason` then says why, or is null after a refusal,
// which has logged its own.
bool serve(const netplay_lobby &lobby, netplay_caller &caller, const netplay_identity &own,
           short events, const char *&reason)
{
    if (caller.is_answered) {
        reason = unfinished_part(lobby, caller);
        return (!(events & POLLIN) || is_still_there(caller)) && send_answer(lobby, caller);
    }
    if (!listen_to(lobby, caller, reason))
        return false;
    return lobby.for_spectators || !has_said_hello(lobby, caller) ||
           answer(lobby, caller, own, reason);
}

// Reads what has come to `fd` for the answered callers from `first` to before `end`: the index of
// the first whose token a datagram bore, which then holds the newest packet that it has sent. A
// player runs at most as many frames ahead of the host's input as a packet holds, and has had none
// of it yet.
std::optional<size_t> hear_first_frame(netplay_lobby &lobby, const unique_fd &fd, size_t first,
                                       size_t end)
{
    std::optional<size_t> player;
    for (unsigned reads = 0; reads < DATAGRAMS_PER_POLL; ++reads) {
        netplay_datagram_bytes datagram;
        netplay_address sender;
        const ssize_t size = recvfrom(fd.get(), datagram.data(), datagram.size(), MSG_DONTWAIT,
                                      sender.get(), &sender.size);
        if (size < 0)
            break;
        const std::span<const uint8_t> received(datagram.data(), size);
        const std::optional<netplay_packet> packet = np_datagram_packet(received);
        for (size_t index = first; packet && index < end; ++index) {
            netplay_caller &caller = lobby.callers[index];
            if (!caller.is_answered || !np_datagram_is_proven(received, caller.token) ||
                (player &&
                 (*player != index || packet->back().frame <= caller.first_packet.back().frame)))
                continue;
            if (!player)
                caller.datagram_address = sender;
            caller.first_packet = *packet;
            player = index;
        }
    }
    return player;
}

} // namespace

bool np_lobby_open(netplay_lobby &lobby, uint16_t port, bool for_spectators)
{
    lobby.callers.clear();
    lobby.callers.reserve(NETPLAY_MAX_CALLERS);
    lobby.for_spectators = for_spectators;
    lobby.greeting.clear();
    lobby.listener = np_listen(port, BACKLOG);
    if (lobby.listener && !for_spectators)
        lobby.datagrams = np_listen_udp(lobby.listener);
    if (lobby.listener && (for_spectators || lobby.datagrams))
        return true;
    np_lobby_close(lobby);
    return np_fail("Failed to set up netplay sockets.");
}

void np_lobby_close(netplay_lobby &lobby)
{
    lobby.listener.reset();
    lobby.datagrams.reset();
    lobby.callers.clear();
    lobby.greeting.clear();
}

std::optional<netplay_caller> np_lobby_poll(netplay_lobby &lobby, const netplay_identity &own,
                                            bool &failed)
{
    failed = false;
    const auto tcp = [](size_t caller) { return FIRST_CALLER + 2 * caller; };
    std::span<pollfd> sockets(lobby.sockets.data(), tcp(lobby.callers.size()));
    sockets[LISTENER] = {.fd = lobby.listener.get(), .events = POLLIN};
    sockets[DATAGRAMS] = {.fd = lobby.datagrams ? lobby.datagrams.get() : -1, .events = POLLIN};
    for (size_t i = 0; i < lobby.callers.size(); ++i) {
        const netplay_caller &caller = lobby.callers[i];
        const bool is_sending = caller.is_answered && answer_is_unsent(lobby, caller);
        const short events = POLLIN | (is_sending ? POLLOUT : 0);
        sockets[tcp(i)] = {.fd = caller.connection.fd.get(), .events = events};
        sockets[tcp(i) + 1] = {.fd = caller.udp ? caller.udp.get() : -1, .events = POLLIN};
    }
    if (poll(sockets.data(), sockets.size(), 0) < 0) {
        failed = errno != EINTR;
        return std::nullopt;
    }

    const int64_t now = zelto_get_time_usec();
    for (size_t i = lobby.callers.size(); i-- > 0;) {
        netplay_caller &caller = lobby.callers[i];
        const char *reason = nullptr;
        const short events = sockets[tcp(i)].revents;
        if (events && !serve(lobby, caller, own, events, reason))
            drop(lobby, i, reason);
        else if ((lobby.for_spectators && has_said_hello(lobby, caller)) ||
                 (sockets[tcp(i) + 1].revents && hear_first_frame(lobby, caller.udp, i, i + 1)))
            return take(lobby, i);
        else if (now >= caller.deadline)
            drop(lobby, i, unfinished_part(lobby, caller));
    }
    if (sockets[DATAGRAMS].revents)
        if (const std::optional<size_t> player =
                hear_first_frame(lobby, lobby.datagrams, 0, lobby.callers.size()))
            return take(lobby, *player);
    if (sockets[LISTENER].revents)
        take_callers(lobby);
    return std::nullopt;
}

std::string np_caller_nick(const netplay_lobby &lobby, const netplay_caller &caller)
{
    const size_t nick_at = lobby.for_spectators ? 0 : sizeof(netplay_info_header);
    return std::string(bytes_as_string(std::span(caller.hello).subspan(nick_at + 1)));
}
