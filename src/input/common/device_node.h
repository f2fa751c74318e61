// Opening and reading the kernel's input devices.
#pragma once

#include "ruzidaze-common/file/unique_fd.h"

#include <array>
#include <fcntl.h>
#include <span>
#include <string>

// Where drivers look for the nodes that they open by name. Tests point it at stand-ins.
inline const char *input_device_root = "/dev";

// Reads never wait, and a program that replaces this one does not inherit the device.
inline unique_fd device_node_open(const std::string &path, int access)
{
    return unique_fd(open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC));
}

// Hands `handle` every event record that is waiting.
template <typename Event, typename Handle>
void device_node_read_events(const unique_fd &node, Handle handle)
{
    std::array<Event, 32> batch;
    ssize_t size;
    while ((size = read(node.get(), batch.data(), sizeof batch)) > 0) {
        for (const Event &event : std::span(batch.data(), size / sizeof(Event)))
            handle(event);
    }
}
