#include "input/common/linux_terminal.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Signal handlers use these too. The old state is complete before `taken` is set.
termios old_terminal;
int old_keyboard_mode;
std::atomic<bool> taken = false;
std::atomic<bool> linux_stdin_claimed = false;

bool set_keyboard_mode(long mode)
{
    return ioctl(STDIN_FILENO, KDSKBMODE, mode) == 0;
}

// The handler has been reset by now, so the signal takes its usual course on a working console.
void linux_terminal_restore_signal(int signal)
{
    linux_terminal_restore_input();
    std::raise(signal);
}

void restore_however_the_program_ends()
{
    struct sigaction restore = {};
    restore.sa_handler = linux_terminal_restore_signal;
    restore.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&restore.sa_mask);
    for (const int signal : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGSEGV})
        sigaction(signal, &restore, nullptr);

    // Whoever handles these already ends the program in good order.
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction current;
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            sigaction(signal, &restore, nullptr);
    }

    [[maybe_unused]] static const int registered_once = std::atexit(linux_terminal_restore_input);
}

// Bytes arrive untouched, and reading never waits.
termios raw_version(termios terminal)
{
    terminal.c_lflag &= ~(ISIG | ICANON | ECHO);
    terminal.c_iflag &= ~(ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    terminal.c_cc[VMIN] = 0;
    terminal.c_cc[VTIME] = 0;
    return terminal;
}

} // namespace

bool linux_terminal_disable_input()
{
    if (taken || tcgetattr(STDIN_FILENO, &old_terminal) != 0 ||
        ioctl(STDIN_FILENO, KDGKBMODE, &old_keyboard_mode) != 0)
        return false;

    restore_however_the_program_ends();
    taken = true;
    const termios raw = raw_version(old_terminal);
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0 && set_keyboard_mode(K_MEDIUMRAW))
        return true;
    linux_terminal_restore_input();
    return false;
}

void linux_terminal_restore_input()
{
    if (!taken)
        return;
    set_keyboard_mode(old_keyboard_mode);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old_terminal);
    taken = false;
    linux_stdin_claimed = false;
}

void linux_terminal_claim_stdin()
{
    linux_stdin_claimed = true;
}

bool linux_terminal_grab_stdin(void *)
{
    return linux_stdin_claimed;
}
