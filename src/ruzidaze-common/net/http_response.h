// The parser of an HTTP response, fed with bytes in whatever pieces they arrive. It knows nothing
// of sockets; net_http.h is the client.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum http_part {
    P_HEADER_TOP, // the status line
    P_HEADER,
    P_BODY,
    P_BODY_CHUNKLEN,
    P_DONE,
    P_ERROR,
};

// How the body ends.
enum http_body_type {
    T_FULL, // with the connection
    T_LEN,
    T_CHUNK,
};

constexpr int HTTP_NO_STATUS = -1;

struct http_response {
    http_part part = P_HEADER_TOP;
    http_body_type bodytype = T_FULL;
    int status = HTTP_NO_STATUS;
    size_t content_length = 0; // with T_LEN
    size_t remaining = 0;      // of the body with T_LEN, of the current chunk with T_CHUNK
    std::string line;          // as much of the current line as has arrived
    std::string body;
};

// Done or failed; either is final.
bool http_response_is_over(const http_response &response);

void http_response_feed(http_response &response, std::string_view data);

// The server has closed the connection.
void http_response_close(http_response &response);

void http_response_fail(http_response &response);
