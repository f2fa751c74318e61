// Background work, cut into steps. The queue calls a task's handler again and again until it sets
// `finished`, on a worker thread or on the main thread, and then its callback once, always on the
// main thread. There is one queue in the process. Handlers may push and find; everything else is
// for the main thread, callbacks included.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct zelto_task_t;

using zelto_task_handler_t = void (*)(zelto_task_t &task);

// `task_data` lives until the callback returns: move out of it what is to be kept. `error` is null
// on success.
using zelto_task_callback_t = void (*)(void *task_data, void *user_data, const char *error);

constexpr int8_t TASK_PROGRESS_UNKNOWN = -1;

struct zelto_task_t {
    // Set before the push, and constant from then on.
    zelto_task_handler_t handler = nullptr;
    zelto_task_callback_t callback = nullptr; // may be null
    void *user_data = nullptr;                // the pusher's, handed to the callback
    std::shared_ptr<void> state;              // the handler's own record, released with the task

    // Set by the queue; the handler is expected to notice and finish.
    std::atomic<bool> cancelled = false;

    // The handler's to change.
    bool finished = false;
    std::shared_ptr<void> task_data; // the result, handed to the callback
    std::string error;               // not empty means failure
    int8_t progress = 0;             // 0 to 100, or TASK_PROGRESS_UNKNOWN
    std::string title;               // for progress messages; empty shows none
};

// The task's `state` as the type that its pusher gave it.
template <typename State> State &task_state(const zelto_task_t &task)
{
    return *static_cast<State *>(task.state.get());
}

// Called under the queue's lock while the task's handler may be running, so it looks only at what
// is constant.
using zelto_task_finder_t = bool (*)(const zelto_task_t &task, void *userdata);

struct task_finder_data_t {
    zelto_task_finder_t func;
    void *userdata;
};

enum task_queue_ctl_state {
    TASK_QUEUE_CTL_NONE,
    TASK_QUEUE_CTL_DEINIT,         // stops the worker; unfinished tasks wait for the next INIT
    TASK_QUEUE_CTL_INIT,           // const bool *: whether to use a worker thread
    TASK_QUEUE_CTL_FIND,           // const task_finder_data_t *; true if an unfinished task matches
    TASK_QUEUE_CTL_WAIT,           // runs until every task has finished and been delivered
    TASK_QUEUE_CTL_CHECK,          // once for each pass of the main loop: steps, reports, delivers
    TASK_QUEUE_CTL_PUSH,           // zelto_task_t *, made with new; prefer task_queue_push
    TASK_QUEUE_CTL_RESET,          // cancels every unfinished task
    TASK_QUEUE_CTL_SET_THREADED,   // takes effect at the next CHECK
    TASK_QUEUE_CTL_UNSET_THREADED, // likewise
    TASK_QUEUE_CTL_IS_THREADED,
};

bool task_queue_ctl(task_queue_ctl_state state, void *data = nullptr);

void task_queue_push(std::unique_ptr<zelto_task_t> task);

// Shows a task's progress. Called on the main thread after steps and before the callback, and reads
// only `title`, `progress`, `finished` and `error`. The runtime installs it; null shows nothing.
using task_progress_hook_t = void (*)(const zelto_task_t &task);

void task_queue_set_progress_hook(task_progress_hook_t hook);
