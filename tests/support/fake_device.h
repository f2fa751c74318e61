// Stand-ins for devices that the test machine lacks. Add fake_device.cpp to a test's sources: it
// replaces the C library's ioctl(), so the drivers under test run unchanged.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace test {

// Answers every ioctl() on an existing file, for as long as it lives. A handler that returns false
// makes the request fail.
class ioctl_hook {
public:
    using handler = std::function<bool(unsigned request, void *argument)>;

    ioctl_hook(const std::string &path, handler answer);
    ioctl_hook(const ioctl_hook &) = delete;
    ~ioctl_hook();

    dev_t device = 0;
    ino_t inode = 0;
    handler answer;
};

// A character device at `path`, with the test at its other end. It is a pseudo-terminal that passes
// bytes unchanged; the path goes away with it.
class fake_node {
public:
    explicit fake_node(std::string path);
    fake_node(const fake_node &) = delete;
    ~fake_node();

    // Returns once the bytes can be read from the node.
    void send_bytes(const void *data, size_t size) const;
    template <typename Record> void send(const Record &record) const
    {
        send_bytes(&record, sizeof record);
    }

    // Whatever has been written to the node since the last call.
    std::string received() const;

    const std::string path;

private:
    int far_end = -1;
    int near_end = -1; // keeps the terminal's settings while no driver has it open
};

} // namespace test
