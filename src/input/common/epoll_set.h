// Asking many devices at once which of them has something to read.
#pragma once

#include "ruzidaze-common/file/unique_fd.h"

#include <span>
#include <sys/epoll.h>

// Empty on failure.
unique_fd epoll_new();

// `device` comes back in the descriptor's events. Closing a descriptor takes it out of the set.
bool epoll_add(const unique_fd &set, int fd, void *device);

// The devices that are ready right now, as many as fit `room`. Never waits.
std::span<const epoll_event> epoll_ready(const unique_fd &set, std::span<epoll_event> room);
