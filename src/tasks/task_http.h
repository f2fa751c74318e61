// Downloading a file over HTTP in the background, with its progress on screen. The body is kept in
// memory; storing it is the caller's business.
#pragma once

#include "ruzidaze-common/queues/task_queue.h"

#include <string>
#include <string_view>

// The task data of a transfer that succeeded.
struct http_transfer_data_t {
    std::string data;
};

// False when the URL is not an "http://" one or is being downloaded already. Otherwise the callback
// is given either data or an error. `type` is the caller's label for the transfer and may be null.
bool kesta_task_push_http_transfer(std::string_view url, const char *type,
                                   zelto_task_callback_t callback, void *user_data);
