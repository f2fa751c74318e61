// Where a host meets those who connect to it. Anyone may connect, a port scanner too, and some
// never say a word: each caller has a few seconds to say who it is, all of them at once, so none
// keeps another waiting, and the oldest gives way when too many are there.
#include "netplay/netplay_private.h"

#include "runtime/log.h"
#include "runtime/performance.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <cerrno>
#include <span>

namespace {

constexpr int64_t HELLO_LIMIT_USEC = 5'000'000;
constexpr int BACKLOG = 64;

// What the caller has to say before the host answers: a player its identity, then its nickname; a
// spectator only its nickname.
size_t hello_size(const netplay_lobby &lobby, const netplay_caller &caller)
{
    const size_t nick_at = lobby.for_spectators ? 0 : sizeof(netplay_info_header);
    return caller.hello.size() <= nick_at ? nick_at + 1 : nick_at + 1 + caller.hello[nick_at];
}

const char *unfinished_part(const netplay_lobby &lobby, const netplay_caller &caller)
{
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
            drop(lobby, 0, "Too many connections say nothing; the oldest is dropped.");
        socket_nonblock(newcomer.fd.get());
        lobby.callers.push_back(
            {std::move(newcomer), {}, zelto_get_time_usec() + HELLO_LIMIT_USEC});
    }
}

// False when the caller is to be dropped; `reason` then says why, or is null after a refusal of
// the header, which has logged its own.
bool listen_to(const netplay_lobby &lobby, netplay_caller &caller, const netplay_identity &own,
               const char *&reason)
{
    while (caller.hello.size() < hello_size(lobby, caller)) {
        const size_t had = caller.hello.size();
        caller.hello.resize(hello_size(lobby, caller));
        const ssize_t count = recv(caller.connection.fd.get(), caller.hello.data() + had,
                                   caller.hello.size() - had, MSG_DONTWAIT);
        caller.hello.resize(had + std::max<ssize_t>(count, 0));
        if (count <= 0) {
            reason = unfinished_part(lobby, caller);
            return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        const size_t header_size = lobby.for_spectators ? 0 : sizeof(netplay_info_header);
        if (had < header_size && caller.hello.size() >= header_size) {
            netplay_info_header header;
            std::copy_n(caller.hello.begin(), header_size, header.begin());
            if (!np_info_parse_header(header, own)) {
                reason = nullptr;
                return false;
            }
        }
        if (caller.hello.size() == header_size + 1 && caller.hello.back() > NETPLAY_MAX_NICK) {
            reason = "Invalid nick size.";
            return false;
        }
    }
    return true;
}

} // namespace

bool np_lobby_open(netplay_lobby &lobby, uint16_t port)
{
    lobby.callers.clear();
    lobby.callers.reserve(NETPLAY_MAX_CALLERS);
    lobby.listener = np_listen(port, BACKLOG);
    return lobby.listener || np_fail("Failed to set up netplay sockets.");
}

void np_lobby_close(netplay_lobby &lobby)
{
    lobby.listener.reset();
    lobby.callers.clear();
}

std::optional<netplay_caller> np_lobby_poll(netplay_lobby &lobby, const netplay_identity &own,
                                            bool &failed)
{
    failed = false;
    std::span<pollfd> sockets(lobby.sockets.data(), lobby.callers.size() + 1);
    sockets[0] = {.fd = lobby.listener.get(), .events = POLLIN};
    for (size_t i = 0; i < lobby.callers.size(); ++i)
        sockets[i + 1] = {.fd = lobby.callers[i].connection.fd.get(), .events = POLLIN};
    if (poll(sockets.data(), sockets.size(), 0) < 0) {
        failed = errno != EINTR;
        return std::nullopt;
    }

    const int64_t now = zelto_get_time_usec();
    for (size_t i = lobby.callers.size(); i-- > 0;) {
        netplay_caller &caller = lobby.callers[i];
        const char *reason = nullptr;
        if (sockets[i + 1].revents && !listen_to(lobby, caller, own, reason))
            drop(lobby, i, reason);
        else if (caller.hello.size() == hello_size(lobby, caller))
            return take(lobby, i);
        else if (now >= caller.deadline)
            drop(lobby, i, unfinished_part(lobby, caller));
    }
    if (sockets[0].revents)
        take_callers(lobby);
    return std::nullopt;
}

std::string np_caller_nick(const netplay_lobby &lobby, const netplay_caller &caller)
{
    const size_t nick_at = lobby.for_spectators ? 0 : sizeof(netplay_info_header);
    return std::string(bytes_as_string(std::span(caller.hello).subspan(nick_at + 1)));
}
