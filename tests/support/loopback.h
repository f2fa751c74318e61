// Ports and datagrams for tests that talk to the frontend over loopback.
#pragma once

#include "ruzidaze-common/net/net_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace test {

inline bool port_is_free(uint16_t port, int type)
{
    const addrinfo_ptr address = socket_resolve(nullptr, port, type);
    return bind(socket_open(*address).get(), address->ai_addr, address->ai_addrlen) == 0;
}

// Tests run side by side, and a program that is given a port may take seconds to open it. Each
// process that gives one out holds a lock on a file named after it until it ends (the test scripts
// too), and gives out none that another holds. False when another process has promised it.
inline bool promise(uint16_t port)
{
    const char *temporary = std::getenv("TMPDIR");
    const std::string folder =
        std::string(temporary ? temporary : "/tmp") + "/kestavane-test-ports";
    mkdir(folder.c_str(), 0777);
    const int lock = open((folder + "/" + std::to_string(port)).c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0)
        return true; // held until the process ends
    if (lock >= 0)
        close(lock);
    return false;
}

// The first of `count` ports that are free for TCP and UDP, below those that the system hands out.
inline uint16_t free_port(unsigned count = 1)
{
    for (std::random_device dice;;) {
        const uint16_t first = 10000 + dice() % 22000;
        bool free = true;
        for (uint16_t port = first; port < first + count; ++port)
            free = free && promise(port) && port_is_free(port, SOCK_STREAM) &&
                   port_is_free(port, SOCK_DGRAM);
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
