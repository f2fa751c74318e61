#include "ruzidaze-common/queues/message_queue.h"

#include <utility>

// The heap is kept by hand because the standard one leaves open which of two equal messages comes
// first. Here a message never passes one of the same priority.
namespace {

void sift_up(std::vector<queue_elem> &heap)
{
    for (size_t slot = heap.size() - 1; slot > 0;) {
        const size_t parent = (slot - 1) / 2;
        if (heap[parent].prio >= heap[slot].prio)
            return;
        std::swap(heap[parent], heap[slot]);
        slot = parent;
    }
}

void sift_down(std::vector<queue_elem> &heap)
{
    for (size_t slot = 0, child = 1; child < heap.size(); slot = child, child = 2 * slot + 1) {
        if (child + 1 < heap.size() && heap[child + 1].prio > heap[child].prio)
            child++;
        if (heap[child].prio <= heap[slot].prio)
            return;
        std::swap(heap[child], heap[slot]);
    }
}

} // namespace

msg_queue_t msg_queue_new(size_t capacity)
{
    msg_queue_t queue;
    queue.capacity = capacity;
    queue.elems.reserve(capacity);
    return queue;
}

void msg_queue_push(msg_queue_t &queue, std::string_view text, unsigned prio, unsigned duration)
{
    if (queue.elems.size() >= queue.capacity)
        return;
    // Takes over the storage of the message last removed, for those renewed in every frame.
    queue.elems.push_back({duration, prio, std::move(queue.tmp_msg.assign(text))});
    sift_up(queue.elems);
}

const char *msg_queue_pull(msg_queue_t &queue)
{
    if (queue.elems.empty())
        return nullptr;

    queue_elem &top = queue.elems.front();
    if (top.duration > 1) {
        top.duration--;
        return top.msg.c_str();
    }

    queue.tmp_msg.swap(top.msg);
    std::swap(top, queue.elems.back());
    queue.elems.pop_back();
    sift_down(queue.elems);
    return queue.tmp_msg.c_str();
}

void msg_queue_clear(msg_queue_t &queue)
{
    if (!queue.elems.empty())
        queue.tmp_msg.swap(queue.elems.front().msg);
    queue.elems.clear();
    queue.tmp_msg.clear();
}
