#include "ruzidaze-common/net/net_http.h"

#include "ruzidaze-common/net/http_response.h"
#include "ruzidaze-common/net/net_socket.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <sys/time.h>

struct http_t {
    unique_fd fd;
    http_response response;
};

namespace {

constexpr std::string_view URL_PREFIX = "http://";
constexpr std::string_view UNRESERVED =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
constexpr timeval SEND_TIMEOUT = {.tv_sec = 4, .tv_usec = 0};
constexpr int FIRST_SUCCESS_STATUS = 200;
constexpr int LAST_SUCCESS_STATUS = 299;

// One update takes at most their product, so a fast server cannot hold up a frame.
constexpr size_t RECEIVE_SIZE = 16 * 1024;
constexpr int RECEIVES_PER_UPDATE = 32;

bool is_control_character(unsigned char character)
{
    return character < ' ' || character == 0x7F;
}

bool connect_in_time(int fd, const addrinfo &address)
{
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &SEND_TIMEOUT, sizeof SEND_TIMEOUT);
    return connect(fd, address.ai_addr, address.ai_addrlen) == 0;
}

std::string build_request(const http_connection_t &connection)
{
    std::string host = connection.domain;
    if (connection.port != HTTP_DEFAULT_PORT)
        host += ":" + std::to_string(connection.port);
    return "GET /" + string_replace_substring(connection.location, " ", "%20") + " HTTP/1.1\r\n" +
           "Host: " + host + "\r\nConnection: close\r\n\r\n";
}

// False when nothing more has arrived.
bool receive(http_t &http)
{
    std::array<char, RECEIVE_SIZE> buffer;
    const ssize_t count = recv(http.fd.get(), buffer.data(), buffer.size(), 0);
    if (count > 0)
        http_response_feed(http.response, std::string_view(buffer.data(), count));
    else if (count == 0)
        http_response_close(http.response);
    else if (errno != EAGAIN && errno != EINTR)
        http_response_fail(http.response);
    return count > 0;
}

} // namespace

std::optional<http_connection_t> net_http_connection_new(std::string_view url)
{
    // A line break would let the URL add lines of its own to the request.
    if (!url.starts_with(URL_PREFIX) || std::any_of(url.begin(), url.end(), is_control_character))
        return std::nullopt;
    return http_connection_t{.urlcopy = std::string(url), .scan = URL_PREFIX.size()};
}

bool net_http_connection_iterate(http_connection_t &connection)
{
    const char character = connection.urlcopy[connection.scan];
    if (character == '\0' || character == ':' || character == '/')
        return true;
    connection.scan++;
    return false;
}

bool net_http_connection_done(http_connection_t &connection)
{
    while (!net_http_connection_iterate(connection))
        continue;

    const std::string_view url = connection.urlcopy;
    const size_t host_end = connection.scan;
    const size_t slash = url.find('/', host_end);
    if (slash == std::string_view::npos)
        return false;

    if (slash > host_end) {
        const auto port =
            string_to_integer<uint16_t>(url.substr(host_end + 1, slash - host_end - 1));
        if (!port)
            return false;
        connection.port = *port;
    }
    connection.domain = url.substr(URL_PREFIX.size(), host_end - URL_PREFIX.size());
    connection.location = url.substr(slash + 1);
    return true;
}

std::string net_http_urlencode(std::string_view text)
{
    std::string encoded;
    for (const uint8_t byte : text) {
        if (UNRESERVED.find(byte) != UNRESERVED.npos)
            encoded += byte;
        else
            encoded.append("%").append(string_from_hex_bytes({&byte, 1}));
    }
    return encoded;
}

http_ptr net_http_new(const http_connection_t &connection)
{
    network_init();
    unique_fd fd = socket_open_stream(connection.domain.c_str(), connection.port, connect_in_time);

    // The request goes out while the socket still blocks, so the send time-out bounds the wait.
    const std::string request = build_request(connection);
    if (!fd || !socket_send_all_blocking(fd.get(), request.data(), request.size()) ||
        !socket_nonblock(fd.get()))
        return nullptr;
    return http_ptr(new http_t{.fd = std::move(fd)});
}

void net_http_delete(http_t *http)
{
    delete http;
}

bool net_http_update(http_t &http, size_t *progress, size_t *total)
{
    const http_response &response = http.response;
    for (int count = 0; count < RECEIVES_PER_UPDATE; count++) {
        if (http_response_is_over(response) || !receive(http))
            break;
    }

    if (progress)
        *progress = response.body.size();
    if (total)
        *total = response.bodytype == T_LEN ? response.content_length : 0;
    return http_response_is_over(response);
}

void net_http_wait(const http_t &http, int timeout_ms)
{
    pollfd readable = {.fd = net_http_fd(http), .events = POLLIN, .revents = 0};
    poll(&readable, 1, timeout_ms);
}

int net_http_fd(const http_t &http)
{
    return http.fd.get();
}

int net_http_status(const http_t &http)
{
    return http.response.status;
}

bool net_http_error(const http_t &http)
{
    const int status = net_http_status(http);
    return status < FIRST_SUCCESS_STATUS || status > LAST_SUCCESS_STATUS;
}

std::optional<std::string> net_http_data(http_t &http, bool accept_error)
{
    if (net_http_error(http) && !accept_error)
        return std::nullopt;
    return std::exchange(http.response.body, {});
}
