/*
 * Holds the waiting on-screen messages in one small queue behind a lock, and hands them to the
 * frame one text at a time. The queue exists between init and deinit; outside that span a push is
 * dropped and a pull gives null. Init, deinit, pull and runloop_msg_queue_push() take the lock
 * themselves, while runloop_messages_push() and runloop_messages_clear() rely on a caller that
 * already holds it.
 */
#include "runtime/runloop_messages.h"

#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "ruzidaze-common/queues/message_queue.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/vthreads/vthreads.h"
#include "ui/ui_companion_driver.h"

#include <algorithm>
#include <optional>

namespace {

constexpr size_t QUEUE_CAPACITY = 8;
constexpr size_t MAX_NOTICE_LENGTH = 127;

slock_t queue_lock;
std::optional<msg_queue_t> queue;

// A task may flush the queue while the frame that shows its text is still being drawn.
std::string pulled_text;

bool push(std::string_view text, unsigned prio, unsigned duration, bool flush)
{
    if (!queue)
        return false;
    msg_queue_push(*queue, text, prio, duration);

    const ui_companion_driver_t *companion =
        ui_companion_is_on_foreground() ? ui_companion_get_ptr() : nullptr;
    // The view need not end in a null, so the companion gets a terminated copy that lives until
    // the call returns.
    if (companion && companion->msg_queue_push)
        companion->msg_queue_push(std::string(text).c_str(), prio, duration, flush);
    return true;
}

} // namespace

void runloop_messages_init()
{
    const slock_guard guard(queue_lock);
    queue = msg_queue_new(QUEUE_CAPACITY);
}

void runloop_messages_deinit()
{
    const slock_guard guard(queue_lock);
    queue.reset();
}

void runloop_messages_lock()
{
    slock_lock(queue_lock);
}

void runloop_messages_unlock()
{
    slock_unlock(queue_lock);
}

bool runloop_messages_push(const runloop_ctx_msg_info &message)
{
    return push(string_or_empty(message.msg), message.prio, message.duration, message.flush);
}

void runloop_messages_clear()
{
    if (queue)
        msg_queue_clear(*queue);
}

const char *runloop_messages_pull()
{
    const slock_guard guard(queue_lock);
    const char *text = queue ? msg_queue_pull(*queue) : nullptr;
    return text ? pulled_text.assign(text).c_str() : nullptr;
}

void runloop_msg_queue_push(std::string_view msg, unsigned prio, unsigned duration, bool flush)
{
    const settings_t *settings = config_get_ptr();
    if (!settings || !settings->video.font_enable)
        return;
    // Clearing and pushing under one lock keeps another thread's message from slipping in between.
    const slock_guard guard(queue_lock);
    if (flush)
        runloop_messages_clear();
    push(msg, prio, duration, flush);
}

void runloop_announce(std::string_view text, bool succeeded, unsigned prio)
{
    const int length = static_cast<int>(text.size());
    if (succeeded)
        KESTA_LOG("%.*s\n", length, text.data());
    else
        KESTA_ERR("%.*s\n", length, text.data());
    runloop_msg_queue_push(text, prio, NOTICE_FRAMES, true);
}

std::string shortened_notice(std::string text)
{
    // The minimum keeps a short text from being padded with nulls: 40 characters stay 40, and 200
    // become 127.
    text.resize(std::min(text.size(), MAX_NOTICE_LENGTH));
    return text;
}
