// What background tasks and the menu ask of the runtime: progress on screen, and loading content.
#pragma once

#include "runtime/kesta.h"

struct zelto_task_t;

// Shows a formatted message. Any thread may call it.
[[gnu::format(printf, 4, 5)]] void task_queue_msg_push(unsigned priority, unsigned duration,
                                                       bool flush, const char *format, ...);

// Shows how far a task with a title has come.
void task_queue_push_progress(const zelto_task_t &task);

// Loads what a menu entry names, and has the menu close. Either path may be null to keep the
// current one. With `persist` the content is loaded in place, otherwise by running the core's
// program. Always true: a failure shows as a message.
bool kesta_task_push_content_load_default(const char *core_path, const char *fullpath, bool persist,
                                          kesta_core_type type);
