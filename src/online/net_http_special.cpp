/*
 * Runs one HTTP transfer on the calling thread by polling it until it ends. The caller's relative
 * budget becomes an absolute time on the microsecond clock, which the loop compares between waits,
 * and what is left is handed back.
 */
#include "online/net_http_special.h"

#include "runtime/performance.h"
#include "ruzidaze-common/net/net_http.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int64_t NO_DEADLINE = std::numeric_limits<int64_t>::max();

// How often a quiet transfer looks at the clock.
constexpr int QUIET_WAIT_MS = 50;

net_http_get_result transfer(std::string &result, std::string_view url, int64_t deadline)
{
    std::optional<http_connection_t> connection = net_http_connection_new(url);
    if (!connection || !net_http_connection_done(*connection))
        return NET_HTTP_GET_MALFORMED_URL;
    const http_ptr http = net_http_new(*connection);
    if (!http)
        return NET_HTTP_GET_CONNECT_ERROR;

    while (!net_http_update(*http)) {
        // Looked at only after an update that left the transfer unfinished, so one that completes
        // late still counts as a success.
        if (zelto_get_time_usec() > deadline)
            return NET_HTTP_GET_TIMEOUT;
        net_http_wait(*http, QUIET_WAIT_MS);
    }

    std::optional<std::string> body = net_http_data(*http, false);
    if (!body)
        return NET_HTTP_GET_FAILED;
    result = std::move(*body);
    return NET_HTTP_GET_OK;
}

} // namespace

net_http_get_result net_http_get(std::string &result, std::string_view url, int64_t *timeout)
{
    // With a budget of 2000000 at time 5000000 the deadline is 7000000; ending at 5500000 leaves
    // 1500000, and ending at 7040000 leaves 0.
    const int64_t deadline = timeout ? zelto_get_time_usec() + *timeout : NO_DEADLINE;
    result.clear();
    const net_http_get_result outcome = transfer(result, url, deadline);
    if (timeout)
        *timeout = std::max<int64_t>(deadline - zelto_get_time_usec(), 0);
    return outcome;
}
