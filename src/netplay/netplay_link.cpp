/*
 * Opens the sockets of a session and moves bytes over them with a time limit. A player's
 * connection and its datagram socket share one local port: np_connect_player finds such a port on
 * the joining side, while np_open_udp and np_listen_udp open a datagram socket on the address of
 * an existing one. np_send and np_receive both run through transfer, which moves the whole span or
 * reports failure. Descriptors are held in unique_fd, and an empty one stands for failure.
 */
#include "netplay/netplay_link.h"

#include "runtime/log.h"
#include "runtime/performance.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>

namespace {

// Five seconds for a whole transfer, however many pieces it takes. A command with its reply is two
// transfers and can hold up the caller for twice that.
constexpr int64_t TRANSFER_LIMIT_USEC = 5'000'000;

// A player connects again from another port while the one that was free for datagrams is in use
// for connections.
constexpr int PORT_TRIES = 32;

// The bare IP address without its port, as inet_ntop wants it. The result is a view into the
// argument, which must outlive it; other families give an empty span.
std::span<const std::byte> host_part(const netplay_address &address)
{
    const sockaddr_storage &storage = address.storage;
    if (storage.ss_family == AF_INET)
        return as_bytes(std::span(&reinterpret_cast<const sockaddr_in &>(storage).sin_addr, 1));
    if (storage.ss_family == AF_INET6)
        return as_bytes(std::span(&reinterpret_cast<const sockaddr_in6 &>(storage).sin6_addr, 1));
    return {};
}

bool wait_for(const unique_fd &fd, short event, int milliseconds)
{
    pollfd request = {.fd = fd.get(), .events = event};
    // A timeout and an error of poll() itself both give false. A socket that was closed or has
    // failed counts as ready, and the next send() or recv() then tells what happened.
    return poll(&request, 1, milliseconds) > 0;
}

// `step` moves what it can of the rest without waiting, as send() and recv() do.
bool transfer(const unique_fd &fd, short event, auto bytes, auto step)
{
    const int64_t deadline = zelto_get_time_usec() + TRANSFER_LIMIT_USEC;
    // An empty span succeeds without a system call, which is how empty payloads and nicks pass.
    while (!bytes.empty()) {
        // A call may move only part: after 4 of 10 bytes the span shrinks to the remaining 6. A
        // count of 0 from recv() means that the peer has closed, and EAGAIN leads to a wait for
        // what is left of the time.
        const ssize_t count = step(fd.get(), bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (count > 0)
            bytes = bytes.subspan(count);
        else if (count == 0 || errno != EAGAIN ||
                 !wait_for(fd, event, np_milliseconds_until(deadline)))
            return false;
    }
    return true;
}

// Any address of the family, on a port of the system's choice. The port comes from the datagram
// socket, so that it is free there; the connection then takes it, or finds it in use.
bool connect_beside_udp(int fd, const addrinfo &server, netplay_connection &connection,
                        unique_fd &udp, bool &port_in_use)
{
    netplay_address local;
    local.storage.ss_family = static_cast<sa_family_t>(server.ai_family);
    local.size = server.ai_addrlen;
    // Replaces the datagram socket of an earlier try, so that each attempt gets a new port from
    // the system.
    udp = socket_open({.ai_family = server.ai_family, .ai_socktype = SOCK_DGRAM});
    if (!udp || bind(udp.get(), local.get(), local.size) != 0 ||
        getsockname(udp.get(), local.get(), &local.size) != 0)
        return false;
    // The chain stops at the first call that fails, so errno below belongs to that call.
    const bool connected = bind(fd, local.get(), local.size) == 0 &&
                           connect(fd, server.ai_addr, server.ai_addrlen) == 0 &&
                           getpeername(fd, connection.address.get(), &connection.address.size) == 0;
    // Only these two errors are worth another port. A refused connection, for one, would fail the
    // same way from any port.
    port_in_use = !connected && (errno == EADDRINUSE || errno == EADDRNOTAVAIL);
    return connected;
}

// On the address and port of our end of `beside`.
unique_fd open_udp_beside(const unique_fd &beside)
{
    netplay_address own;
    addrinfo address = {};
    address.ai_socktype = SOCK_DGRAM;
    address.ai_addr = own.get();
    unique_fd fd;
    // If the address cannot be read, fd stays empty and the failure is reported below together
    // with that of opening the socket.
    if (getsockname(beside.get(), own.get(), &own.size) == 0) {
        address.ai_family = own.storage.ss_family;
        address.ai_addrlen = own.size;
        fd = socket_open(address);
    }
    if (!fd) {
        KESTA_ERR("Failed to initialize socket.\n");
    } else if (!socket_bind(fd.get(), address)) {
        KESTA_ERR("Failed to bind socket.\n");
        fd.reset();
    }
    return fd;
}

} // namespace

std::string np_address_text(const netplay_address &address)
{
    // Long enough for the longest IPv6 text, and so for IPv4 too.
    char text[INET6_ADDRSTRLEN];
    const auto host = host_part(address);
    if (host.empty() || !inet_ntop(address.storage.ss_family, host.data(), text, sizeof text))
        return {};
    return text;
}

netplay_connection np_connect(const char *server, uint16_t port)
{
    netplay_connection connection;
    connection.fd = socket_open_stream(server, port, [&](int fd, const addrinfo &address) {
        return connect(fd, address.ai_addr, address.ai_addrlen) == 0 &&
               getpeername(fd, connection.address.get(), &connection.address.size) == 0;
    });
    return connection;
}

netplay_connection np_connect_player(const char *server, uint16_t port, unique_fd &udp)
{
    netplay_connection connection;
    // Starts as true to let the first try begin and is cleared before each one, so the loop goes
    // on only if connect_beside_udp has found the port taken.
    bool port_in_use = true;
    for (int tries = 0; !connection.fd && port_in_use && tries < PORT_TRIES; ++tries) {
        port_in_use = false;
        connection.fd = socket_open_stream(server, port, [&](int fd, const addrinfo &address) {
            return connect_beside_udp(fd, address, connection, udp, port_in_use);
        });
    }
    // The caller gets both sockets or neither: a datagram socket left from a failed try is closed.
    if (!connection.fd)
        udp.reset();
    return connection;
}

unique_fd np_listen(uint16_t port, int backlog)
{
    return socket_open_stream(nullptr, port, [&](int fd, const addrinfo &address) {
        // Non-blocking, so that accept() returns at once even if a caller has gone away between
        // the poll and the call.
        return socket_nonblock(fd) && socket_bind(fd, address) && listen(fd, backlog) == 0;
    });
}

bool np_wait_readable(const unique_fd &fd, int milliseconds)
{
    return wait_for(fd, POLLIN, milliseconds);
}

netplay_connection np_accept(const unique_fd &listener)
{
    netplay_connection connection;
    connection.fd.reset(accept(listener.get(), connection.address.get(), &connection.address.size));
    // The accepted socket does not take this flag over from the listener. Without it, a program
    // started from here would inherit the connection and could hold it open.
    if (connection.fd)
        fcntl(connection.fd.get(), F_SETFD, FD_CLOEXEC);
    return connection;
}

unique_fd np_open_udp(const netplay_connection &connection)
{
    return open_udp_beside(connection.fd);
}

unique_fd np_listen_udp(const unique_fd &listener)
{
    return open_udp_beside(listener);
}

bool np_udp_connect(const unique_fd &fd, const netplay_address &peer)
{
    netplay_address copy = peer;
    // On a datagram socket this sends nothing: it fixes where datagrams go and has the system drop
    // those from other addresses.
    return connect(fd.get(), copy.get(), copy.size) == 0;
}

bool np_send(const unique_fd &fd, std::span<const uint8_t> bytes)
{
    return transfer(fd, POLLOUT, bytes, send);
}

bool np_receive(const unique_fd &fd, std::span<uint8_t> bytes)
{
    return transfer(fd, POLLIN, bytes, recv);
}

int np_milliseconds_until(int64_t deadline)
{
    // Rounded up, so that 400 microseconds become 1 millisecond and not a poll without a wait;
    // 1500 become 2. A deadline that has passed gives 0, because a negative timeout would make
    // poll() wait without end.
    return std::max<int64_t>((deadline - zelto_get_time_usec() + 999) / 1000, 0);
}
