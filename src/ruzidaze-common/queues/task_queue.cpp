#include "ruzidaze-common/queues/task_queue.h"

#include "ruzidaze-common/vthreads/vthreads.h"

#include <algorithm>
#include <list>
#include <utility>
#include <vector>

namespace {

// How often a thread that waits for the worker shows the progress.
constexpr int64_t WAIT_REPORT_INTERVAL_US = 10'000;

// A handler changes its task without a lock, so the main thread reports from this copy, which is
// taken between steps.
struct task_report {
    std::string title;
    int8_t progress = 0;
};

struct queued_task {
    std::unique_ptr<zelto_task_t> task;
    task_report report;
};

using task_list = std::list<queued_task>;

enum class queue_mode {
    stopped,
    regular,
    threaded,
};

// Both modes share the lists, so tasks survive a change of mode. No handler, callback or hook is
// ever called with the lock held.
struct task_queue_t {
    slock_t lock; // guards the three lists and worker_continue
    task_list tasks_running;
    task_list tasks_held; // still to be stepped in the current pass, or being stepped
    task_list tasks_finished;
    bool worker_continue = false;
    scond_t worker_cond;   // there is work, or the worker is to stop
    scond_t finished_cond; // a task has finished

    // The main thread's alone.
    sthread_ptr worker_thread;
    queue_mode mode = queue_mode::stopped;
    bool task_threaded_enable = false;
    task_progress_hook_t progress_hook = nullptr;
};

// Never destroyed: the process may exit while the worker runs.
task_queue_t &queue()
{
    static task_queue_t &instance = *new task_queue_t;
    return instance;
}

void show_progress(const zelto_task_t &task)
{
    if (queue().progress_hook)
        queue().progress_hook(task);
}

// ---- Stepping

// The unfinished tasks go back in the order stepped, so the order reverses with every pass.
void hold_running_tasks()
{
    const slock_guard guard(queue().lock);
    queue().tasks_running.reverse();
    queue().tasks_held.splice(queue().tasks_held.end(), queue().tasks_running);
}

zelto_task_t *first_held_task()
{
    const slock_guard guard(queue().lock);
    return queue().tasks_held.empty() ? nullptr : queue().tasks_held.front().task.get();
}

void release_first_held_task()
{
    const slock_guard guard(queue().lock);
    auto &[task, report] = queue().tasks_held.front();
    report.title = task->title;
    report.progress = task->progress;
    if (task->finished)
        scond_signal(queue().finished_cond);

    task_list &target = task->finished ? queue().tasks_finished : queue().tasks_running;
    target.splice(target.end(), queue().tasks_held, queue().tasks_held.begin());
}

void step_every_task(task_progress_hook_t after_step)
{
    hold_running_tasks();
    while (zelto_task_t *task = first_held_task()) {
        task->handler(*task);
        if (after_step)
            after_step(*task);
        release_first_held_task();
    }
}

// ---- The worker

// False when the worker is to stop.
bool wait_for_work()
{
    const slock_guard guard(queue().lock);
    while (queue().worker_continue && queue().tasks_running.empty())
        scond_wait(queue().worker_cond, queue().lock);
    return queue().worker_continue;
}

void threaded_worker()
{
    while (wait_for_work())
        step_every_task(nullptr);
}

void set_worker_continue(bool value)
{
    const slock_guard guard(queue().lock);
    queue().worker_continue = value;
    scond_signal(queue().worker_cond);
}

// ---- The main thread

// Visits under the lock until the visitor returns true, and tells whether it did.
bool any_unfinished_task(auto visit)
{
    const slock_guard guard(queue().lock);
    return std::any_of(queue().tasks_held.begin(), queue().tasks_held.end(), visit) ||
           std::any_of(queue().tasks_running.begin(), queue().tasks_running.end(), visit);
}

void show_worker_progress()
{
    std::vector<task_report> reports;
    any_unfinished_task([&](const queued_task &queued) {
        if (!queued.report.title.empty())
            reports.push_back(queued.report);
        return false;
    });

    for (task_report &report : reports) {
        zelto_task_t shown;
        shown.title = std::move(report.title);
        shown.progress = report.progress;
        show_progress(shown);
    }
}

task_list take_finished_tasks()
{
    const slock_guard guard(queue().lock);
    return std::exchange(queue().tasks_finished, {});
}

void deliver_finished_tasks()
{
    for (task_list finished = take_finished_tasks(); !finished.empty(); finished.pop_front()) {
        const zelto_task_t &task = *finished.front().task;
        show_progress(task);
        if (task.callback) {
            task.callback(task.task_data.get(), task.user_data,
                          task.error.empty() ? nullptr : task.error.c_str());
        }
    }
}

// When the worker could not be started, the main thread does its job.
void gather()
{
    if (queue().worker_thread)
        show_worker_progress();
    else
        step_every_task(show_progress);
    deliver_finished_tasks();
}

void deinit()
{
    set_worker_continue(false);
    sthread_join(queue().worker_thread);
    queue().mode = queue_mode::stopped;
}

void init(bool threaded)
{
    deinit();
    queue().mode = threaded ? queue_mode::threaded : queue_mode::regular;
    if (threaded) {
        queue().task_threaded_enable = true;
        set_worker_continue(true);
        queue().worker_thread = sthread_create(threaded_worker);
    }
}

void check()
{
    const bool threaded = queue().task_threaded_enable;
    if (queue().mode != (threaded ? queue_mode::threaded : queue_mode::regular))
        init(threaded);
    gather();
}

// False once no task is left at all.
bool wait_for_something_to_gather()
{
    const slock_guard guard(queue().lock);
    if (!queue().tasks_finished.empty())
        return true;
    if (queue().tasks_running.empty() && queue().tasks_held.empty())
        return false;
    if (queue().worker_thread)
        scond_wait_timeout(queue().finished_cond, queue().lock, WAIT_REPORT_INTERVAL_US);
    return true;
}

void wait_for_all_tasks()
{
    while (wait_for_something_to_gather())
        gather();
}

bool find_task(const task_finder_data_t &finder)
{
    return any_unfinished_task(
        [&](const queued_task &queued) { return finder.func(*queued.task, finder.userdata); });
}

void cancel_all_tasks()
{
    any_unfinished_task([](const queued_task &queued) {
        queued.task->cancelled = true;
        return false;
    });
}

} // namespace

void task_queue_push(std::unique_ptr<zelto_task_t> task)
{
    task_report report = {task->title, task->progress};
    const slock_guard guard(queue().lock);
    queue().tasks_running.push_back({std::move(task), std::move(report)});
    scond_signal(queue().worker_cond);
}

void task_queue_set_progress_hook(task_progress_hook_t hook)
{
    queue().progress_hook = hook;
}

bool task_queue_ctl(task_queue_ctl_state state, void *data)
{
    switch (state) {
    case TASK_QUEUE_CTL_NONE:
        break;
    case TASK_QUEUE_CTL_DEINIT:
        deinit();
        break;
    case TASK_QUEUE_CTL_INIT:
        init(*static_cast<const bool *>(data));
        break;
    case TASK_QUEUE_CTL_FIND:
        return find_task(*static_cast<const task_finder_data_t *>(data));
    case TASK_QUEUE_CTL_WAIT:
        wait_for_all_tasks();
        break;
    case TASK_QUEUE_CTL_CHECK:
        check();
        break;
    case TASK_QUEUE_CTL_PUSH:
        task_queue_push(std::unique_ptr<zelto_task_t>(static_cast<zelto_task_t *>(data)));
        break;
    case TASK_QUEUE_CTL_RESET:
        cancel_all_tasks();
        break;
    case TASK_QUEUE_CTL_SET_THREADED:
        queue().task_threaded_enable = true;
        break;
    case TASK_QUEUE_CTL_UNSET_THREADED:
        queue().task_threaded_enable = false;
        break;
    case TASK_QUEUE_CTL_IS_THREADED:
        return queue().task_threaded_enable;
    }
    return true;
}
