// Fetching a small document over HTTP in one blocking call. For downloads that the player watches,
// see tasks/task_http.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum net_http_get_result {
    NET_HTTP_GET_OK,
    NET_HTTP_GET_MALFORMED_URL,
    NET_HTTP_GET_CONNECT_ERROR,
    NET_HTTP_GET_TIMEOUT,
    NET_HTTP_GET_FAILED, // a status other than success, a broken transfer or lack of memory
};

// `result` receives the body, and is empty after a failure. `timeout` is a budget in microseconds,
// from which the time taken is deducted down to 0; null waits for as long as the transfer lasts.
// Resolving and connecting use up the budget but are not cut short by it.
[[nodiscard]] net_http_get_result net_http_get(std::string &result, std::string_view url,
                                               int64_t *timeout);
