#include "ruzidaze-common/net/net_socket.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <string>

namespace {

// A signal that interrupts the wait does not end the connection.
bool transfer_all(size_t size, auto transfer_from)
{
    for (size_t done = 0; done < size;) {
        const ssize_t count = transfer_from(done);
        if (count > 0)
            done += count;
        else if (count == 0 || errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

bool network_init()
{
    [[maybe_unused]] static const auto previous_handler = std::signal(SIGPIPE, SIG_IGN);
    return true;
}

int getaddrinfo_zelto(const char *host, const char *service, const addrinfo &hints,
                      addrinfo_ptr &result)
{
    addrinfo *list = nullptr;
    const int code = getaddrinfo(host, service, &hints, &list);
    result.reset(code == 0 ? list : nullptr);
    return code;
}

addrinfo_ptr socket_resolve(const char *host, uint16_t port, int type)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    hints.ai_flags = host ? 0 : AI_PASSIVE;
    addrinfo_ptr addresses;
    getaddrinfo_zelto(host, std::to_string(port).c_str(), hints, addresses);
    return addresses;
}

unique_fd socket_open(const addrinfo &address)
{
    return unique_fd(
        socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol));
}

unique_fd socket_open_stream(const char *host, uint16_t port,
                             const std::function<bool(int fd, const addrinfo &address)> &set_up)
{
    const addrinfo_ptr addresses = socket_resolve(host, port, SOCK_STREAM);
    for (const addrinfo *address = addresses.get(); address; address = address->ai_next) {
        unique_fd fd = socket_open(*address);
        if (fd && set_up(fd.get(), *address))
            return fd;
    }
    return {};
}

bool socket_bind(int fd, const addrinfo &address)
{
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return bind(fd, address.ai_addr, address.ai_addrlen) == 0;
}

bool socket_nonblock(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int socket_select(int fd_limit, fd_set *readable, fd_set *writable, fd_set *failed,
                  timeval *timeout)
{
    return select(fd_limit, readable, writable, failed, timeout);
}

bool socket_send_all_blocking(int fd, const void *data, size_t size)
{
    return transfer_all(size, [&](size_t done) {
        return send(fd, static_cast<const uint8_t *>(data) + done, size - done, MSG_NOSIGNAL);
    });
}

bool socket_receive_all_blocking(int fd, void *data, size_t size)
{
    return transfer_all(size, [&](size_t done) {
        return recv(fd, static_cast<uint8_t *>(data) + done, size - done, 0);
    });
}
