// A web server on a free loopback port, in a thread of the test's own process:
//
//     test::http_server server(test::http_files({{"/list", "a\nb\n"}}));
//     download(server.url("/list"));
#pragma once

#include "ruzidaze-common/file/unique_fd.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct http_reply {
    std::string bytes;   // sent as they are, status line included
    bool stalls = false; // the connection then stays open and silent for as long as the server
};

// Called on the server's thread with the request's target, such as "/path?query".
using http_handler = std::function<http_reply(const std::string &target)>;

// A complete response that announces its length.
http_reply http_answer(const std::string &body, int status = 200);

// Answers each of these targets with its body, and any other with status 404.
http_handler http_files(std::map<std::string, std::string> bodies);

class http_server {
public:
    explicit http_server(http_handler handler);
    ~http_server();

    std::string url(const std::string &target = "") const;

    // The targets asked for so far, in order.
    std::vector<std::string> requests() const;

private:
    void serve();

    const http_handler handler_;
    unique_fd listener_;
    uint16_t port_ = 0;
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace test
