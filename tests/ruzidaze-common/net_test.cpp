#include "ruzidaze-common/net/http_response.h"
#include "ruzidaze-common/net/net_http.h"
#include "ruzidaze-common/net/net_ifinfo.h"
#include "ruzidaze-common/net/net_socket.h"
#include "ruzidaze-common/vthreads/vthreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <netinet/in.h>
#include <poll.h>

namespace {

std::string parsed_url(std::string_view url)
{
    auto connection = net_http_connection_new(url);
    if (!connection || !net_http_connection_done(*connection))
        return "refused";
    return connection->domain + " " + std::to_string(connection->port) + " " + connection->location;
}

TEST(Http, Urls)
{
    EXPECT_EQ(parsed_url("http://host/a/b:c"), "host 80 a/b:c");
    EXPECT_EQ(parsed_url("http://host:8080/"), "host 8080 ");
    for (const char *url : {"https://host/", "HTTP://host/", "http://host", "http://host:/",
                            "http://host:80x/", "http://host:65536/", "http://host/a\r\nX: y"})
        EXPECT_EQ(parsed_url(url), "refused") << url;
}

// The status and the body, or "failed". A '$' stands for the server closing the connection.
std::string parsed_response(std::string_view text, size_t piece_size)
{
    const bool closes = text.ends_with('$');
    text.remove_suffix(closes);
    http_response response;
    for (size_t offset = 0; offset < text.size(); offset += piece_size)
        http_response_feed(response, text.substr(offset, piece_size));
    if (closes)
        http_response_close(response);

    if (response.part == P_DONE)
        return std::to_string(response.status) + " " + response.body;
    return response.part == P_ERROR ? "failed" : "waiting";
}

TEST(Http, ResponsesParseAlikeInPiecesOfAnySize)
{
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "transfer-encoding: Chunked\r\n\r\n";
    const std::pair<std::string, const char *> cases[] = {
        {ok + "X: " + std::string(2000, 'x') + "\r\ncontent-length:3\r\n\r\nabc", "200 abc"},
        {ok + "Content-Length: 0\r\n\r\n", "200 "},
        {"HTTP/1.0 404\n\nnot\r\nhere$", "404 not\r\nhere"},
        {chunked + "5;x=y\r\nab\r\nc\r\nA\r\n0123456789\r\n0\r\nT: x\r\n\r\n",
         "200 ab\r\nc0123456789"},
        {ok + "\r\nabc", "waiting"},
        {ok + "Content-Length: 5\r\n\r\nabc$", "failed"},
        {ok + "Content-Length: 2\r\n\r\nabc", "failed"},
        {ok + "Content-Length: -1\r\n", "failed"},
        {ok + "Content-Length: 1x\r\n", "failed"},
        {ok + "Content-Length: 99999999999999999999\r\n", "failed"},
        {chunked + "3\r\nabc\r\n$", "failed"},
        {chunked + "-3\r\n", "failed"},
        {chunked + "fffffffffffffffff\r\n", "failed"},
        {ok + "$", "failed"},
        {"HTTP/1.1\r\n", "failed"},
        {"HTTP/2.0 200 OK\r\n", "failed"},
    };
    for (const auto &[text, expected] : cases) {
        for (const size_t piece_size : {1, 7, 10000})
            EXPECT_EQ(parsed_response(text, piece_size), expected) << text;
    }
}

class HttpServer : public testing::Test {
protected:
    void SetUp() override
    {
        sockaddr_in address = {.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        socklen_t size = sizeof address;
        auto *generic = reinterpret_cast<sockaddr *>(&address);
        ASSERT_EQ(bind(listener.get(), generic, size), 0);
        ASSERT_EQ(listen(listener.get(), 1), 0);
        getsockname(listener.get(), generic, &size);
        host = "localhost:" + std::to_string(ntohs(address.sin_port));
    }

    http_ptr get(const std::string &path)
    {
        http_connection_t connection = net_http_connection_new("http://" + host + path).value();
        net_http_connection_done(connection);
        return net_http_new(connection);
    }

    // Answers the client's request, which it returns, and lets the transfer run to its end.
    std::string answer(http_t &http, const std::string &response)
    {
        std::string request;
        sthread_ptr server = sthread_create([&] {
            const unique_fd client(accept(listener.get(), nullptr, nullptr));
            char byte = 0;
            while (!request.ends_with("\r\n\r\n") &&
                   socket_receive_all_blocking(client.get(), &byte, 1))
                request += byte;
            socket_send_all_blocking(client.get(), response.data(), response.size());
        });
        pollfd readable = {.fd = net_http_fd(http), .events = POLLIN};
        while (!net_http_update(http, &progress, &total))
            poll(&readable, 1, -1);
        sthread_join(server);
        return request;
    }

    unique_fd listener{socket(AF_INET, SOCK_STREAM, 0)};
    std::string host;
    size_t progress = 0;
    size_t total = 0;
};

TEST_F(HttpServer, ALargeBodyArrivesWithoutTheClientBlocking)
{
    const std::string body(3'000'000, 'b');
    const http_ptr http = get("/a b?c");
    ASSERT_TRUE(http);
    EXPECT_FALSE(net_http_update(*http));

    EXPECT_EQ(answer(*http, "HTTP/1.1 200 OK\r\nContent-Length: 3000000\r\n\r\n" + body),
              "GET /a%20b?c HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(progress, body.size());
    EXPECT_EQ(total, body.size());
    EXPECT_TRUE(net_http_data(*http, false) == body);
}

TEST_F(HttpServer, TheBodyOfAnErrorIsGivenOnlyOnRequest)
{
    const http_ptr http = get("/");
    answer(*http, "HTTP/1.1 404 Not Found\r\n\r\nsorry");
    EXPECT_EQ(net_http_status(*http), 404);
    EXPECT_EQ(net_http_data(*http, false), std::nullopt);
    EXPECT_EQ(net_http_data(*http, true), "sorry");

    listener.reset();
    EXPECT_FALSE(get("/"));
}

TEST(Interfaces, IncludeTheLoopback)
{
    const net_ifinfo_t list = net_ifinfo_new().value();
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const net_ifinfo_entry &entry) {
        return entry.name == "lo" && entry.host == "127.0.0.1";
    }));
}

} // namespace
