// On-screen messages by priority, each shown for a number of frames. It does not lock.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct queue_elem {
    unsigned duration = 0; // frames left
    unsigned prio = 0;     // larger is more important
    std::string msg;
};

struct msg_queue_t {
    size_t capacity = 0;
    std::vector<queue_elem> elems; // a binary max-heap by priority
    std::string tmp_msg;           // keeps the text of the message last removed alive
};

[[nodiscard]] msg_queue_t msg_queue_new(size_t capacity);

// A full queue drops the new message. A duration of 0 counts as 1.
void msg_queue_push(msg_queue_t &queue, std::string_view text, unsigned prio, unsigned duration);

// The text to show in this frame, which uses up one frame of it; null when there is none. Never
// allocates. The text is valid until the next push, pull or clear: copy it before letting another
// thread at the queue.
const char *msg_queue_pull(msg_queue_t &queue);

void msg_queue_clear(msg_queue_t &queue);
