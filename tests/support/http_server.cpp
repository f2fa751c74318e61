#include "support/http_server.h"

#include "ruzidaze-common/net/net_socket.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sstream>

namespace test {

namespace {

constexpr int BACKLOG = 16;

std::string receive_target(int client)
{
    std::string request;
    char byte = 0;
    while (!request.ends_with("\r\n\r\n") && socket_receive_all_blocking(client, &byte, 1))
        request += byte;

    std::string method;
    std::string target;
    std::istringstream(request) >> method >> target;
    return target;
}

} // namespace

http_reply http_answer(const std::string &body, int status)
{
    return {"HTTP/1.1 " + std::to_string(status) +
            " Status\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body};
}

http_handler http_files(std::map<std::string, std::string> bodies)
{
    return [files = std::move(bodies)](const std::string &target) {
        const auto file = files.find(target);
        return file == files.end() ? http_answer("No such file", 404) : http_answer(file->second);
    };
}

http_server::http_server(http_handler handler)
    : handler_(std::move(handler)), listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    network_init();
    sockaddr_in address = {.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    auto *generic = reinterpret_cast<sockaddr *>(&address);
    EXPECT_EQ(bind(listener_.get(), generic, size), 0);
    EXPECT_EQ(listen(listener_.get(), BACKLOG), 0);
    getsockname(listener_.get(), generic, &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

http_server::~http_server()
{
    shutdown(listener_.get(), SHUT_RDWR); // ends the wait for the next client
    thread_.join();
}

std::string http_server::url(const std::string &target) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

std::vector<std::string> http_server::requests() const
{
    const std::lock_guard guard(lock_);
    return requests_;
}

void http_server::serve()
{
    std::vector<unique_fd> stalled;
    while (unique_fd client{accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC)}) {
        const std::string target = receive_target(client.get());
        {
            const std::lock_guard guard(lock_);
            requests_.push_back(target);
        }
        const http_reply reply = handler_(target);
        socket_send_all_blocking(client.get(), reply.bytes.data(), reply.bytes.size());
        if (reply.stalls)
            stalled.push_back(std::move(client));
    }
}

} // namespace test
