/*
 * Turns the state of background tasks into on-screen messages and carries out the menu's requests
 * to load content. Every message is formatted in one place and then queued on the run loop.
 * Loading first stores the paths in shared state, then issues commands that read them there.
 */
#include "runtime/task_messages.h"

#include "intl/msg_hash.h"
#include "menu/menu_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/queues/task_queue.h"

#include <cstdarg>
#include <cstdio>

void task_queue_msg_push(unsigned priority, unsigned duration, bool flush, const char *format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 1023 characters, leaving room for the terminator.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    runloop_msg_queue_push(text, priority, duration, flush);
}

void task_queue_push_progress(const zelto_task_t &task)
{
    constexpr unsigned FRAMES = 60;
    if (task.title.empty())
        return;

    const char *title = task.title.c_str();
    // A finished task counts as 100 whatever progress it last reported.
    const int percent = task.finished ? 100 : task.progress;
    // Failure is tested first, since a failed task is finished too and would otherwise show
    // "100%". An error on a task still running does not count yet. Progress of 42 shows as "42%:
    // title", while a value outside 0 to 100, such as -1, shows as "title...".
    if (task.finished && !task.error.empty())
        task_queue_msg_push(1, FRAMES, true, "%s: %s", msg_hash_to_str(MSG_FAILED), title);
    else if (percent >= 0 && percent <= 100)
        task_queue_msg_push(1, FRAMES, true, "%i%%: %s", percent, title);
    else
        task_queue_msg_push(1, FRAMES, true, "%s...", title);
}

bool kesta_task_push_content_load_default(const char *core_path, const char *fullpath, bool persist,
                                          kesta_core_type type)
{
    // The commands below take no path, so both paths must be in place before they are issued.
    if (fullpath)
        runloop_set_content_path(fullpath);
    if (core_path) {
        config_get_ptr()->ruzidaze = core_path;
        event_cmd_ctl(EVENT_CMD_LOAD_CORE);
    }

    // The image viewer has a command of its own, so `persist` makes no difference to it.
    if (type == CORE_TYPE_IMAGEVIEWER)
        event_cmd_ctl(EVENT_CMD_LOAD_CONTENT_IMAGEVIEWER);
    else if (type != CORE_TYPE_FFMPEG)
        event_cmd_ctl(persist ? EVENT_CMD_LOAD_CONTENT_PERSIST : EVENT_CMD_LOAD_CONTENT);

    // A load in place has closed the menu already; the request would wait, and undo its next
    // opening.
    if (menu_driver_ctl(KESTA_MENU_CTL_IS_ALIVE))
        menu_driver_ctl(KESTA_MENU_CTL_SET_PENDING_QUIT);
    // Requested whether or not the menu is open, unlike the quit above.
    menu_driver_ctl(KESTA_MENU_CTL_SET_PENDING_QUICK_MENU);
    return true;
}
