// The IPv4 addresses of the machine's network interfaces.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct net_ifinfo_entry {
    std::string name;
    std::string host; // the address in dotted form
};

using net_ifinfo_t = std::vector<net_ifinfo_entry>;

// In the system's order; nothing when the system will not tell.
[[nodiscard]] std::optional<net_ifinfo_t> net_ifinfo_new();
