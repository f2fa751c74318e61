// The scan that identifies content by its CRC-32, or a disc by its serial number, and files it into
// the collection of the first database that knows it. A zip archive stands for its first member
// with a CRC-32 other than 0.
#pragma once

#include "ruzidaze-common/queues/task_queue.h"

#include <string_view>

// Queues a scan of one file, or of what any core supports in one directory, without its
// subdirectories. The callback, which may be null, gets no task data, and an error only when the
// directory could not be listed or a collection could not be written. Always true.
bool kesta_task_push_dbscan(std::string_view path, bool directory, zelto_task_callback_t callback);
