// A companion without a window.

#include "ui/ui_companion_driver.h"

namespace {

// Only its address is used: it gives init something other than null to return.
char no_data;

} // namespace

// Two operations, msg_queue_push and render_messagebox, are not named here and so stay null.
const ui_companion_driver_t ui_companion_null = {
    .init = []() -> void * { return &no_data; },
    .deinit = [](void *) {},
    .iterate = [](void *, unsigned) { return 0; },
    .toggle = [](void *) {},
    .event_command = [](void *, event_command) {},
    .notify_content_loaded = [](void *) {},
    .notify_list_loaded = [](void *, file_list_t *, file_list_t *) {},
    .ident = "null",
};
