// The two ways to fetch a file: the blocking call and the background task.
#include "online/net_http_special.h"
#include "support/http_server.h"
#include "support/service_fixture.h"
#include "tasks/task_http.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Replies built on this are raw bytes, so each adds its own headers and the blank line that ends
// them.
const std::string OK = "HTTP/1.1 200 OK\r\n";

// Large enough for a hundred times its size to overflow 32 bits.
constexpr size_t LARGE = 45'000'000;

test::http_reply reply_to(const std::string &target)
{
    // The explicit length keeps the null byte, at which a C string would end after "a".
    if (target == "/length")
        return test::http_answer(std::string("a\0b", 3));
    // Two chunks, of 2 bytes and 1 byte, and the empty one that ends the body: "abc".
    if (target == "/chunked")
        return {OK + "Transfer-Encoding: chunked\r\n\r\n2\r\nab\r\n1\r\nc\r\n0\r\n\r\n"};
    if (target == "/cut")
        return {OK + "Content-Length: 10\r\n\r\nabc"};
    // With neither a length nor chunks, only a closed connection could end this body.
    if (target == "/endless")
        return {OK + "\r\nabc", true};
    // Sends 45,000,000 of 90,000,000 bytes, so progress stops at 50. A hundred times the part sent
    // is 4,500,000,000, above the 4,294,967,295 that 32 bits hold.
    if (target == "/half")
        return {OK + "Content-Length: " + std::to_string(2 * LARGE) + "\r\n\r\n" +
                    std::string(LARGE, 'x'),
                true};
    return test::http_answer("No such file", 404);
}

std::string outcome;

void note_outcome(void *task_data, void *, const char *error)
{
    outcome += task_data ? static_cast<http_transfer_data_t *>(task_data)->data : "";
    outcome += error ? error : "";
}

class HttpTransfer : public test::service_fixture {
protected:
    // Runs before the fixture's members are destroyed, so the server is still there while the
    // queue shuts down.
    void TearDown() override
    {
        task_queue_ctl(TASK_QUEUE_CTL_DEINIT);
        task_queue_ctl(TASK_QUEUE_CTL_UNSET_THREADED);
    }

    static bool push(const std::string &url)
    {
        return kesta_task_push_http_transfer(url, nullptr, note_outcome, nullptr);
    }

    // Takes the collected outcome and leaves it empty, so that the next case starts from nothing.
    static std::string finish()
    {
        task_queue_ctl(TASK_QUEUE_CTL_WAIT);
        return std::exchange(outcome, "");
    }

    test::http_server server{reply_to};
};

TEST_F(HttpTransfer, EndsWithEitherTheBodyOrAFailure)
{
    const struct {
        std::string url;
        net_http_get_result result;
        // Empty means that push() must refuse the URL, in which case note_outcome() must not run
        // either.
        std::string task_outcome; // the body too, where there is one
    } cases[] = {
        {server.url("/length"), NET_HTTP_GET_OK, std::string("a\0b", 3)},
        {server.url("/chunked"), NET_HTTP_GET_OK, "abc"},
        {server.url("/missing"), NET_HTTP_GET_FAILED, "Download failed."},
        {server.url("/cut"), NET_HTTP_GET_FAILED, "Download failed."},
        {server.url(), NET_HTTP_GET_MALFORMED_URL, "Download failed."},
        {"http://127.0.0.1:0/", NET_HTTP_GET_CONNECT_ERROR, "Internal error."},
        {"https://127.0.0.1/", NET_HTTP_GET_MALFORMED_URL, ""},
        {server.url("/length\r\nX: y"), NET_HTTP_GET_MALFORMED_URL, ""},
        {"", NET_HTTP_GET_MALFORMED_URL, ""},
    };
    bool threaded = true;
    task_queue_ctl(TASK_QUEUE_CTL_INIT, &threaded);
    for (const auto &[url, result, task_outcome] : cases) {
        // A failed call must clear what the string held before.
        std::string body = "stale";
        EXPECT_EQ(net_http_get(body, url, nullptr), result) << url;
        EXPECT_EQ(body, result == NET_HTTP_GET_OK ? task_outcome : "") << url;
        EXPECT_EQ(push(url), !task_outcome.empty()) << url;
        EXPECT_EQ(finish(), task_outcome) << url;
    }
}

TEST_F(HttpTransfer, TheBlockingCallSpendsItsBudgetAsleep)
{
    constexpr int64_t an_hour = 3'600'000'000;
    std::string body;
    int64_t budget = an_hour;
    EXPECT_EQ(net_http_get(body, server.url("/length"), &budget), NET_HTTP_GET_OK);
    EXPECT_LT(budget, an_hour);
    EXPECT_GT(budget, an_hour / 2);

    budget = 400'000;
    // This clock counts processor time, not elapsed time: polling without sleep through the 0.4
    // seconds would use about twice the fifth of a second allowed below.
    const std::clock_t processor_time = std::clock();
    EXPECT_EQ(net_http_get(body, server.url("/endless"), &budget), NET_HTTP_GET_TIMEOUT);
    EXPECT_EQ(budget, 0);
    EXPECT_LT(std::clock() - processor_time, CLOCKS_PER_SEC / 5);
}

TEST_F(HttpTransfer, ATaskShowsItsProgressRefusesATwinAndCanBeCancelled)
{
    // Being static, it needs no capture in the hook and outlives the test body.
    static std::string shown;
    task_queue_set_progress_hook(
        [](const zelto_task_t &task) { shown = task.title + " " + std::to_string(task.progress); });
    start_log();

    ASSERT_TRUE(push(server.url("/half")));
    task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    EXPECT_EQ(shown, "Downloading 'half' -1");
    // A task that ends early fills outcome, which stops the loop; otherwise it would spin for
    // ever.
    while (shown != "Downloading 'half' 50" && outcome.empty())
        task_queue_ctl(TASK_QUEUE_CTL_CHECK);

    EXPECT_FALSE(push(server.url("/half")));
    EXPECT_TRUE(logged("[http] '" + server.url("/half") + "'' is already being downloaded.\n"));

    // The second has not even connected.
    EXPECT_TRUE(push(server.url("/length")));
    // Both tasks are still unfinished, so each reports its cancellation and the text appears
    // twice.
    task_queue_ctl(TASK_QUEUE_CTL_RESET);
    EXPECT_EQ(finish(), "Task cancelled.Task cancelled.");
}

} // namespace
