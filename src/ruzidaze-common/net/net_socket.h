// A thin layer over BSD sockets. A socket is owned, and closed, by a unique_fd.
#pragma once

#include "ruzidaze-common/file/unique_fd.h"

#include <cstddef>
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

bool socket_nonblock(int fd);

// select(); any of the sets and the time-out may be null.
int socket_select(int fd_limit, fd_set *readable, fd_set *writable, fd_set *failed,
                  timeval *timeout);

// Transfer exactly `size` bytes; false when the connection ends or fails first.
bool socket_send_all_blocking(int fd, const void *data, size_t size);
bool socket_receive_all_blocking(int fd, void *data, size_t size);
