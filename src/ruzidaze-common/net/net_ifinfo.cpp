#include "ruzidaze-common/net/net_ifinfo.h"

#include "ruzidaze-common/utils/scope_guard.h"

#include <array>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>

std::optional<net_ifinfo_t> net_ifinfo_new()
{
    ifaddrs *first = nullptr;
    if (getifaddrs(&first) != 0)
        return std::nullopt;
    const scope_guard release([&] { freeifaddrs(first); });

    net_ifinfo_t list;
    for (const ifaddrs *entry = first; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        std::array<char, NI_MAXHOST> host;
        if (getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host.data(), host.size(), nullptr, 0,
                        NI_NUMERICHOST) != 0)
            return std::nullopt;
        list.push_back({entry->ifa_name, host.data()});
    }
    return list;
}
