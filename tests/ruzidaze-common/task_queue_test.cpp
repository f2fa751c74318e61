#include "ruzidaze-common/queues/task_queue.h"
#include "ruzidaze-common/vthreads/ssem.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct scripted_task {
    std::function<void(zelto_task_t &)> step;
    std::function<void(const char *error)> done;
};

void push(scripted_task script, std::string title = {})
{
    auto task = std::make_unique<zelto_task_t>();
    task->state = std::make_shared<scripted_task>(std::move(script));
    task->task_data = task->state;
    task->title = std::move(title);
    task->handler = [](zelto_task_t &self) { task_state<scripted_task>(self).step(self); };
    task->callback = [](void *data, void *, const char *error) {
        if (const auto &done = static_cast<scripted_task *>(data)->done)
            done(error);
    };
    task_queue_push(std::move(task));
}

void init(bool threaded)
{
    task_queue_ctl(TASK_QUEUE_CTL_INIT, &threaded);
}

bool any_task_is_unfinished()
{
    task_finder_data_t finder = {[](const zelto_task_t &, void *) { return true; }, nullptr};
    return task_queue_ctl(TASK_QUEUE_CTL_FIND, &finder);
}

void finish(zelto_task_t &task)
{
    task.finished = true;
}

std::string shown;

class TaskQueue : public testing::Test {
    void SetUp() override
    {
        shown.clear();
        task_queue_set_progress_hook([](const zelto_task_t &task) {
            shown += task.title + std::to_string(task.progress) + (task.finished ? ". " : " ");
        });
    }

    void TearDown() override
    {
        task_queue_ctl(TASK_QUEUE_CTL_DEINIT);
        task_queue_ctl(TASK_QUEUE_CTL_UNSET_THREADED);
    }
};

TEST_F(TaskQueue, StepsOnTheMainThreadInAlternatingOrder)
{
    std::string events;
    for (const char name : {'A', 'B', 'C'}) {
        push({[&, name](zelto_task_t &task) {
                  events += name;
                  task.finished = ++task.progress == 2;
                  task.error = name == 'B' ? "!" : "";
              },
              [&](const char *error) { events += error ? error : "+"; }});
    }
    task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    EXPECT_EQ(events, "CBA");
    EXPECT_EQ(shown, "1 1 1 ");
    task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    EXPECT_EQ(events, "CBAABC+!+");
}

TEST_F(TaskQueue, ATaskInTheWorkersHandsIsShownFoundAndCancelled)
{
    ssem_t stepping;
    ssem_t resume;
    init(true);
    push({[&](zelto_task_t &task) {
             task.progress += 40;
             if (task.progress == 40)
                 return;
             ssem_signal(stepping);
             ssem_wait(resume);
             EXPECT_TRUE(task.cancelled);
             task.finished = true;
         }},
         "T");

    ssem_wait(stepping);
    task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    EXPECT_EQ(shown, "T40 ");
    EXPECT_TRUE(any_task_is_unfinished());
    task_queue_ctl(TASK_QUEUE_CTL_RESET);
    ssem_signal(resume);
    task_queue_ctl(TASK_QUEUE_CTL_WAIT);
    EXPECT_TRUE(shown.ends_with("T80. ")) << shown;
    EXPECT_FALSE(any_task_is_unfinished());
}

TEST_F(TaskQueue, ACallbackMayCheckRestartAndWait)
{
    for (const bool threaded : {false, true}) {
        bool inner_done = false;
        init(threaded);
        push({finish, [&](const char *) {
                  push({finish, [&](const char *) { inner_done = true; }});
                  task_queue_ctl(TASK_QUEUE_CTL_CHECK);
                  init(threaded);
                  task_queue_ctl(TASK_QUEUE_CTL_WAIT);
                  EXPECT_TRUE(inner_done);
              }});
        task_queue_ctl(TASK_QUEUE_CTL_WAIT);
        EXPECT_TRUE(inner_done);
    }
}

TEST_F(TaskQueue, TasksSurviveRestartsAndChangesOfMode)
{
    const pthread_t main_thread = pthread_self();
    std::atomic<bool> stepped_on_main = false;
    int delivered = 0;
    init(true);
    for (int i = 0; i < 5; i++) {
        push({[&](zelto_task_t &task) {
                  stepped_on_main = pthread_equal(pthread_self(), main_thread);
                  task.title = "changes all the time: " + std::to_string(task.progress ^= 1);
                  task.finished = task.cancelled;
              },
              [&](const char *) { delivered += pthread_equal(pthread_self(), main_thread) != 0; }});
    }

    for (int round = 0; round < 20; round++) {
        init(true);
        init(true);
        task_queue_ctl(TASK_QUEUE_CTL_CHECK);
        task_queue_ctl(TASK_QUEUE_CTL_UNSET_THREADED);
        task_queue_ctl(TASK_QUEUE_CTL_CHECK);
        EXPECT_TRUE(stepped_on_main);
    }
    task_queue_ctl(TASK_QUEUE_CTL_RESET);
    task_queue_ctl(TASK_QUEUE_CTL_SET_THREADED);
    task_queue_ctl(TASK_QUEUE_CTL_CHECK);
    task_queue_ctl(TASK_QUEUE_CTL_WAIT);
    EXPECT_FALSE(stepped_on_main);
    EXPECT_EQ(delivered, 5);
}

} // namespace
