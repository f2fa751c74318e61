#include "input/common/epoll_set.h"

#include "runtime/log.h"

#include <cerrno>
#include <cstring>

unique_fd epoll_new()
{
    return unique_fd(epoll_create1(EPOLL_CLOEXEC));
}

bool epoll_add(const unique_fd &set, int fd, void *device)
{
    epoll_event event = {.events = EPOLLIN, .data = {.ptr = device}};
    if (epoll_ctl(set.get(), EPOLL_CTL_ADD, fd, &event) == 0)
        return true;
    KESTA_ERR("Failed to add FD (%d) to epoll list (%s).\n", fd, std::strerror(errno));
    return false;
}

std::span<const epoll_event> epoll_ready(const unique_fd &set, std::span<epoll_event> room)
{
    int count;
    do
        count = epoll_wait(set.get(), room.data(), room.size(), 0);
    while (count < 0 && errno == EINTR);
    return room.first(count > 0 ? count : 0);
}
