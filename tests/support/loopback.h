// Ports and datagrams for tests that talk to the frontend over loopback.
#pragma once

#include "ruzidaze-common/net/net_socket.h"

#include <random>
#include <string_view>

namespace test {

inline bool port_is_free(uint16_t port, int type)
{
    const addrinfo_ptr address = socket_resolve(nullptr, port, type);
    return bind(socket_open(*address).get(), address->ai_addr, address->ai_addrlen) == 0;
}

// The first of `count` ports that are free for TCP and UDP, below those that the system hands out.
inline uint16_t free_port(unsigned count = 1)
{
    for (std::random_device dice;;) {
        const uint16_t first = 10000 + dice() % 22000;
        bool free = true;
        for (uint16_t port = first; port < first + count; ++port)
            free = free && port_is_free(port, SOCK_STREAM) && port_is_free(port, SOCK_DGRAM);
        if (free)
            return first;
    }
}

inline void send_datagram(uint16_t port, std::string_view text)
{
    const addrinfo_ptr to = socket_resolve("127.0.0.1", port, SOCK_DGRAM);
    sendto(socket_open(*to).get(), text.data(), text.size(), 0, to->ai_addr, to->ai_addrlen);
}

} // namespace test
