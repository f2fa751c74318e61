// The UDP ports on which the command interface and the remote pad listen, to any sender.
#pragma once

#include "ruzidaze-common/file/unique_fd.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// A socket that never blocks; none when the port cannot be had.
unique_fd datagram_port_open(uint16_t port);

// As much of the next datagram as `buffer` holds; nothing when none is waiting or `port` is closed.
std::optional<std::string_view> datagram_port_receive(const unique_fd &port,
                                                      std::span<char> buffer);
