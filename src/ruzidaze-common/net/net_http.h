// An HTTP/1.1 GET client that is driven step by step and has no thread of its own. Plain HTTP only;
// redirects are not followed. Nothing here logs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// ---- Taking a URL apart: new, iterate until true, done.

constexpr uint16_t HTTP_DEFAULT_PORT = 80;

struct http_connection_t {
    std::string urlcopy;
    size_t scan = 0; // how far the search for the end of the host has come

    // Set by net_http_connection_done.
    std::string domain = {};
    uint16_t port = HTTP_DEFAULT_PORT;
    std::string location = {}; // the path without its first '/'
};

// Nothing when the URL does not begin with "http://" or holds a control character.
[[nodiscard]] std::optional<http_connection_t> net_http_connection_new(std::string_view url);

// Moves one character on; true once the end of the host has been reached.
bool net_http_connection_iterate(http_connection_t &connection);

// Finishes the parse, however far the steps have come. False without a path or with a bad port.
bool net_http_connection_done(http_connection_t &connection);

// A text as one value of a query: all but ASCII letters, digits and "-._~" becomes "%xx".
[[nodiscard]] std::string net_http_urlencode(std::string_view text);

// ---- One transfer

struct http_t;

void net_http_delete(http_t *http);

struct http_deleter {
    void operator()(http_t *http) const { net_http_delete(http); }
};

using http_ptr = std::unique_ptr<http_t, http_deleter>;

// Resolves, connects and sends the request, all of which may block. Null on failure.
[[nodiscard]] http_ptr net_http_new(const http_connection_t &connection);

// Takes what has arrived, without blocking. True when the transfer is over, done or failed. Where
// given, `progress` receives the body's bytes so far and `total` its announced length, or 0.
bool net_http_update(http_t &http, size_t *progress = nullptr, size_t *total = nullptr);

// Sleeps until there is something for an update to take, or for at most this long.
void net_http_wait(const http_t &http, int timeout_ms);

// The socket, for a caller that waits for several things at once.
int net_http_fd(const http_t &http);

// -1 before the status line has arrived and after a failure.
int net_http_status(const http_t &http);

// Whether the transfer failed or the status is not one of success.
bool net_http_error(const http_t &http);

// Hands over the body; nothing when net_http_error holds, unless errors are accepted.
[[nodiscard]] std::optional<std::string> net_http_data(http_t &http, bool accept_error);
