// Extracting a zip archive in the background, one member for each step, with its progress on
// screen. Archives come from the network, so a member whose name leads out of the target directory
// fails the task. Members written before a failure stay.
#pragma once

#include "ruzidaze-common/queues/task_queue.h"

#include <string>
#include <string_view>

// The task data of an extraction that succeeded.
struct decompress_task_data_t {
    std::string source_file;
};

struct decompress_request {
    std::string source_file; // a .zip or .apk file
    std::string target_dir;
    std::string subdir; // when not empty, only what lies below it, without that prefix
};

// False, with a log line, when a path is empty, the source is missing or no archive, or all of it
// is being extracted already.
bool kesta_task_push_decompress(decompress_request request, zelto_task_callback_t callback,
                                void *user_data);
