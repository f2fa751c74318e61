#include "ruzidaze-common/queues/fifo_buffer.h"
#include "ruzidaze-common/queues/message_queue.h"

#include <gtest/gtest.h>

namespace {

std::string drain(msg_queue_t &queue)
{
    std::string frames;
    while (const char *text = msg_queue_pull(queue))
        frames += text;
    return frames;
}

TEST(MessageQueue, ShowsByPriorityAndDropsWhatDoesNotFit)
{
    msg_queue_t queue = msg_queue_new(8);
    for (const char digit : std::string("316274859"))
        msg_queue_push(queue, std::string(1, digit), digit, 1);
    EXPECT_EQ(drain(queue), "87654321");
}

TEST(MessageQueue, AMessageStaysForItsFramesAgainstOneOfEqualPriority)
{
    msg_queue_t queue = msg_queue_new(8);
    msg_queue_push(queue, "a", 1, 3);
    msg_queue_push(queue, "b", 1, 0);
    EXPECT_EQ(drain(queue), "aaab");
}

TEST(Fifo, KeepsOrderAndCountsAtEveryWrapPosition)
{
    constexpr size_t capacity = 6;
    fifo_buffer_t fifo = fifo_new(capacity);
    std::string model;
    char next = 0;
    for (size_t round = 0; round < 100; round++) {
        std::string in(std::min(round % 7, fifo_write_avail(fifo)), '\0');
        for (char &byte : in)
            byte = next = (next + 1) % 100;
        fifo_write(fifo, in.data(), in.size());
        model += in;
        ASSERT_EQ(fifo_read_avail(fifo), model.size());
        ASSERT_EQ(fifo_write_avail(fifo), capacity - model.size());

        std::string out(std::min(round % 5, model.size()), '\0');
        fifo_read(fifo, out.data(), out.size());
        ASSERT_TRUE(model.starts_with(out));
        model.erase(0, out.size());
    }
}

} // namespace
