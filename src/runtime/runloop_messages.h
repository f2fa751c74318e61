// The queue of on-screen messages behind runloop_ctl(), and how the runtime reports an outcome.
#pragma once

#include "runtime/runloop.h"

#include <string>

// The rank of an ordinary notice, and how long it stays in frames.
inline constexpr unsigned NOTICE_PRIORITY = 1;
inline constexpr unsigned NOTICE_FRAMES = 180;
inline constexpr unsigned SHADER_NOTICE_FRAMES = 120;

void runloop_messages_init();
void runloop_messages_deinit();
void runloop_messages_lock();
void runloop_messages_unlock();

// For a caller that holds the lock.
bool runloop_messages_push(const runloop_ctx_msg_info &message);
void runloop_messages_clear();

// This frame's text, or null. It is a copy, valid until the next pull.
const char *runloop_messages_pull();

// Logs a line, as an error unless `succeeded`, and shows it in place of the waiting messages.
void runloop_announce(std::string_view text, bool succeeded = true,
                      unsigned prio = NOTICE_PRIORITY);

// Cuts a text with a path in it to the length of a notice.
std::string shortened_notice(std::string text);
