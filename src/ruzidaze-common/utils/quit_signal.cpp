/*
 * Records the first signal in atomics that the program polls, and lets the handler itself end the
 * process if another request follows.
 */
#include "ruzidaze-common/utils/quit_signal.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

// Supervisors signal the process and then its whole group, and mean one request by it.
constexpr uint32_t ECHO_MS = 250;

// 0 means that no signal has come yet.
std::atomic<int> first_signal;
std::atomic<uint32_t> first_signal_ms;
std::atomic<void (*)()> abrupt_exit_hook;

// Wraps round, which differences do not mind.
uint32_t now_ms()
{
    timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<uint32_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

void on_signal(int signal)
{
    if (!first_signal) {
        // The time is stored first, so that whoever sees first_signal set also finds its time.
        first_signal_ms = now_ms();
        // After SIGINT, another SIGINT 100 ms later is ignored, but one 300 ms later, or any
        // SIGTERM, ends the process.
        first_signal = signal;
    } else if (signal != first_signal || now_ms() - first_signal_ms > ECHO_MS) {
        if (const auto hook = abrupt_exit_hook.load())
            hook();
        // Unlike exit, _exit runs no atexit handlers or static destructors, which are not allowed
        // in a signal handler.
        _exit(EXIT_FAILURE);
    }
}

} // namespace

void quit_signal_install()
{
    struct sigaction action = {};
    action.sa_handler = on_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void quit_signal_set_abrupt_exit_hook(void (*hook)())
{
    abrupt_exit_hook = hook;
}

bool quit_signal_received()
{
    return first_signal != 0;
}
