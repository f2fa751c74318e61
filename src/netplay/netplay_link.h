// Netplay's sockets: making the connections, and transfers that cannot wait for ever.
#pragma once

#include "ruzidaze-common/net/net_socket.h"

#include <cstdint>
#include <span>
#include <string>

struct netplay_address {
    sockaddr_storage storage = {};
    socklen_t size = sizeof storage;

    sockaddr *get() { return reinterpret_cast<sockaddr *>(&storage); }
};

// In numbers, without the port; empty for what is neither IPv4 nor IPv6.
std::string np_address_text(const netplay_address &address);

// A TCP connection; `fd` is closed when there is none.
struct netplay_connection {
    unique_fd fd;
    netplay_address address; // of the other end
};

// Each takes the first address that works.
netplay_connection np_connect(const char *server, uint16_t port);
// A player's connection, and in `udp` its datagrams' socket, which has the same port, so that
// where no router changes it, the host's datagram socket for the connection hears it. The port is
// one that is free for both, since another program may hold for UDP the number that the system
// would give the connection.
netplay_connection np_connect_player(const char *server, uint16_t port, unique_fd &udp);
unique_fd np_listen(uint16_t port, int backlog);

// Waits until there is something to read or accept; false after `milliseconds` or a signal.
bool np_wait_readable(const unique_fd &fd, int milliseconds);

// Does not wait.
netplay_connection np_accept(const unique_fd &listener);

// The UDP socket that goes with a host's connection: the very address and port of its end, so that
// its datagrams leave from where the client sent its own.
unique_fd np_open_udp(const netplay_connection &connection);

// A host's UDP socket while it awaits a player: the listener's address and port. It hears what no
// connected socket on the port takes.
unique_fd np_listen_udp(const unique_fd &listener);

// From then on only the peer's datagrams reach the socket, nor can others crowd them out of its
// buffer. Once more for another peer.
bool np_udp_connect(const unique_fd &fd, const netplay_address &peer);

// Transfer all of the bytes. False when the connection ends, or five seconds do.
bool np_send(const unique_fd &fd, std::span<const uint8_t> bytes);
bool np_receive(const unique_fd &fd, std::span<uint8_t> bytes);

// The time left until a moment of zelto_get_time_usec(), rounded up; 0 once it has passed.
int np_milliseconds_until(int64_t deadline);
