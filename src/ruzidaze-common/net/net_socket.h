// A thin layer over BSD sockets. A socket is owned, and closed, by a unique_fd.
#pragma once

#include "ruzidaze-common/file/unique_fd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <netdb.h>
#include <sys/select.h>
#include <sys/socket.h>

// Makes a write to a closed connection an error in place of a signal. Always true.
bool network_init();

struct addrinfo_deleter {
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};

using addrinfo_ptr = std::unique_ptr<addrinfo, addrinfo_deleter>;

// The resolver's code, 0 on success. `host` may be null.
int getaddrinfo_zelto(const char *host, const char *service, const addrinfo &hints,
                      addrinfo_ptr &result);

// The addresses of `host`, of any family, for a socket of `type`; without a host, the ones to
// listen on. Null when there are none.
addrinfo_ptr socket_resolve(const char *host, uint16_t port, int type);

// A socket that suits the address. A program that this one starts does not inherit it.
unique_fd socket_open(const addrinfo &address);

// A TCP socket on the first of socket_resolve's addresses for which `set_up` succeeds: a name may
// have several, and not every one need be in use.
unique_fd socket_open_stream(const char *host, uint16_t port,
                             const std::function<bool(int fd, const addrinfo &address)> &set_up);

// Binds, also to a port whose last connection is still winding down.
bool socket_bind(int fd, const addrinfo &address);

bool socket_nonblock(int fd);

// select(); any of the sets and the time-out may be null.
int socket_select(int fd_limit, fd_set *readable, fd_set *writable, fd_set *failed,
                  timeval *timeout);

// Transfer exactly `size` bytes; false when the connection ends or fails first.
bool socket_send_all_blocking(int fd, const void *data, size_t size);
bool socket_receive_all_blocking(int fd, void *data, size_t size);
