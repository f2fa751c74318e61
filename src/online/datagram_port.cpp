/*
 * Opens a non-blocking UDP socket bound to one port and takes one datagram from it per call,
 * answering nothing both for a closed port and for a failed or empty read.
 */
#include "online/datagram_port.h"

#include "runtime/log.h"
#include "ruzidaze-common/net/net_socket.h"

unique_fd datagram_port_open(uint16_t port)
{
    network_init();
    const addrinfo_ptr address = socket_resolve(nullptr, port, SOCK_DGRAM);
    unique_fd fd = address ? socket_open(*address) : unique_fd();
    if (!fd || !socket_nonblock(fd.get()))
        return {};
    if (!socket_bind(fd.get(), *address)) {
        KESTA_ERR("Failed to bind socket.\n");
        return {};
    }
    return fd;
}

std::optional<std::string_view> datagram_port_receive(const unique_fd &port, std::span<char> buffer)
{
    // A datagram without content gives size 0 and so an empty view, which differs from nothing.
    const ssize_t size = port ? recv(port.get(), buffer.data(), buffer.size(), 0) : -1;
    if (size < 0)
        return std::nullopt;
    return std::string_view(buffer.data(), size);
}
