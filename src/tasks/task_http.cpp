/*
 * A transfer moves through the states of http_status_enum, at most one step for each pass of the
 * handler: the URL is scanned, the session is opened, and the body is received until the session
 * is done. The handler finishes the task as soon as it holds task data or an error, so a helper
 * ends the transfer by setting one of them. The push function looks for a running transfer of the
 * same URL before it queues a new one.
 */
#include "tasks/task_http.h"

#include "intl/msg_hash.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/net/net_http.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

namespace {

constexpr char DOWNLOAD_FAILED[] = "Download failed.";

// Keeps the task worker from spinning on a quiet socket, and is too short to cost a frame.
constexpr int QUIET_WAIT_MS = 1;

enum http_status_enum {
    HTTP_STATUS_CONNECTION_TRANSFER,       // scanning the URL
    HTTP_STATUS_CONNECTION_TRANSFER_PARSE, // about to connect
    HTTP_STATUS_TRANSFER,
};

struct http_handle {
    const std::string url; // the only member that the finder may read
    const std::string type;
    http_connection_t connection;
    http_ptr handle = nullptr;
    http_status_enum status = HTTP_STATUS_CONNECTION_TRANSFER;
};

void open_session(zelto_task_t &task, http_handle &http)
{
    if (!net_http_connection_done(http.connection)) {
        task.error = DOWNLOAD_FAILED;
        return;
    }
    http.handle = net_http_new(http.connection);
    if (!http.handle) {
        KESTA_ERR("[http] Could not create new HTTP session handle.\n");
        task.error = "Internal error.";
    }
    // Set after a failure too, but the error finishes the task, so receive does not meet the null
    // handle.
    http.status = HTTP_STATUS_TRANSFER;
}

void receive(zelto_task_t &task, http_t &session)
{
    // Waiting first lets data that arrives meanwhile be taken in by the same pass.
    net_http_wait(session, QUIET_WAIT_MS);

    size_t received = 0;
    size_t announced = 0;
    if (!net_http_update(session, &received, &announced)) {
        // 3000 of 4000 bytes give 75. The product is 64 bits wide, since 50,000,000 * 100 does not
        // fit into 32; an announced size of 0 would divide by zero and counts as unknown progress.
        task.progress = announced ? static_cast<int8_t>(uint64_t{received} * 100 / announced)
                                  : TASK_PROGRESS_UNKNOWN;
    } else if (std::optional<std::string> body = net_http_data(session, false)) {
        task.task_data =
            std::make_shared<http_transfer_data_t>(http_transfer_data_t{std::move(*body)});
    } else {
        task.error = DOWNLOAD_FAILED;
    }
}

void kesta_task_http_transfer_handler(zelto_task_t &task)
{
    http_handle &http = task_state<http_handle>(task);
    if (task.cancelled)
        task.error = "Task cancelled.";
    else if (http.status == HTTP_STATUS_TRANSFER)
        receive(task, *http.handle);
    else if (http.status == HTTP_STATUS_CONNECTION_TRANSFER_PARSE)
        open_session(task, http);
    else if (net_http_connection_iterate(http.connection))
        http.status = HTTP_STATUS_CONNECTION_TRANSFER_PARSE;

    task.finished = task.task_data || !task.error.empty();
    // Holds for a cancelled task too, so the session is let go now and not when the task's state
    // is dropped.
    if (task.finished)
        http.handle.reset();
}

bool kesta_task_http_finder(const zelto_task_t &task, void *url)
{
    // The handler is compared first because the state of another kind of task is no http_handle.
    return task.handler == kesta_task_http_transfer_handler &&
           task_state<http_handle>(task).url == *static_cast<std::string *>(url);
}

} // namespace

bool kesta_task_push_http_transfer(std::string_view url, const char *type,
                                   zelto_task_callback_t callback, void *user_data)
{
    std::optional<http_connection_t> connection = net_http_connection_new(url);
    if (!connection)
        return false;

    // The finder casts its argument to a std::string, so the view is copied into one.
    std::string address(url);
    task_finder_data_t finder = {kesta_task_http_finder, &address};
    if (task_queue_ctl(TASK_QUEUE_CTL_FIND, &finder)) {
        KESTA_LOG("[http] '%s'' is already being downloaded.\n", address.c_str());
        return false;
    }

    auto task = std::make_unique<zelto_task_t>();
    task->handler = kesta_task_http_transfer_handler;
    task->callback = callback;
    task->user_data = user_data;
    task->progress = TASK_PROGRESS_UNKNOWN;
    task->title =
        string_format("%s '%s'", msg_hash_to_str(MSG_DOWNLOADING), fill_pathname_base(url).c_str());
    task->state = std::make_shared<http_handle>(
        http_handle{address, std::string(string_or_empty(type)), std::move(*connection)});
    task_queue_push(std::move(task));
    return true;
}
