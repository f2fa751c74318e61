// Taking over the console, on a pseudo-terminal that answers the keyboard's requests.
#include "input_fixture.h"

#include "input/common/linux_terminal.h"
#include "support/fake_device.h"

#include <csignal>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Puts a pseudo-terminal in place of standard input and answers the keyboard requests made on it,
// so that drivers can take over a console that is not real. `mode` stands for the keyboard's mode,
// and is_taken() and is_working() check it along with the echo setting. The fake terminal and the
// hook are members, so they exist before the constructor's body opens the terminal.
class Console : public InputFixture {
protected:
    Console()
    {
        // O_NOCTTY keeps the terminal from becoming the controlling one of the test process.
        dup2(open(terminal.path.c_str(), O_RDWR | O_NOCTTY), STDIN_FILENO);
        termios cooked = terminal_settings();
        cooked.c_lflag |= ECHO | ICANON;
        tcsetattr(STDIN_FILENO, TCSANOW, &cooked);
        mode = K_UNICODE;
    }

    static termios terminal_settings()
    {
        termios current = {};
        tcgetattr(STDIN_FILENO, &current);
        return current;
    }

    bool is_taken() const { return mode == K_MEDIUMRAW && !(terminal_settings().c_lflag & ECHO); }
    bool is_working() const { return mode == K_UNICODE && (terminal_settings().c_lflag & ECHO); }

    bool answer(unsigned request, void *argument)
    {
        if (request == refused)
            return false;
        // Reading passes a pointer to fill, but setting passes the new mode itself in place of the
        // pointer.
        if (request == KDGKBMODE)
            *static_cast<int *>(argument) = mode;
        else if (request == KDSKBMODE)
            mode = reinterpret_cast<intptr_t>(argument);
        return true;
    }

    void press(const std::vector<uint8_t> &bytes) const
    {
        terminal.send_bytes(bytes.data(), bytes.size());
        input_poll();
    }

    // Returns the wait status of a process that takes the console and then ends in the given way.
    int take_over_and(const std::function<void()> &end) const
    {
        const pid_t child = fork();
        if (child == 0) {
            const rlimit no_core_file = {};
            setrlimit(RLIMIT_CORE, &no_core_file);
            if (start("udev", "null") && is_taken())
                end();
            // Reached when the console was not taken or `end` returned, and 99 tells that apart
            // from a normal end. _exit() skips the exit handlers, so they cannot hide the failure
            // by restoring the console.
            _exit(99);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    // Shared with child processes.
    int &mode = *static_cast<int *>(
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    unsigned refused = 0;
    test::fake_node terminal{test::scratch_path("console")};
    test::ioctl_hook hook{terminal.path,
                          [this](unsigned request, void *data) { return answer(request, data); }};
};

TEST_F(Console, IsGivenBackHoweverTheProgramEnds)
{
    EXPECT_EQ(take_over_and([] { std::exit(0); }), 0);
    EXPECT_TRUE(is_working());

    for (const int fatal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGINT, SIGTERM}) {
        // The child inherits this default action, so the signal can end it once the console is
        // given back. pause() keeps it from reaching _exit(99) if raise() returns.
        std::signal(fatal, SIG_DFL);
        const int status = take_over_and([&] { raise(fatal), pause(); });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == fatal) << fatal << ": " << status;
        EXPECT_TRUE(is_working()) << fatal;
    }
}

TEST_F(Console, PassesFromDriverToDriver)
{
    for (const std::string driver : {"udev", "linuxraw", "udev"}) {
        ASSERT_TRUE(start(driver.c_str(), "null")) << driver;
        EXPECT_TRUE(is_taken());
        EXPECT_EQ(input_driver_ctl(KESTA_INPUT_CTL_GRAB_STDIN), driver == "linuxraw");
        // A second taker is refused while the first driver still holds the console.
        EXPECT_FALSE(linux_terminal_disable_input());
        input_driver_ctl(KESTA_INPUT_CTL_DEINIT);
        EXPECT_TRUE(is_working());
    }
}

TEST_F(Console, IsLeftAsItWasWhenItCannotBeTaken)
{
    for (const unsigned request : {KDGKBMODE, KDSKBMODE}) {
        // Taking over can fail when the mode is read or when it is set. Either way the echo has to
        // be on afterwards.
        refused = request;
        EXPECT_FALSE(start("linuxraw", "null"));
        EXPECT_TRUE(is_working());
    }
}

TEST_F(Console, SendsKeyCodesAndCtrlCToTheProgramsOwnHandler)
{
    static volatile sig_atomic_t interrupted = false;
    // The handler is installed before the driver starts, and the flag is static because a lambda
    // used as a signal handler cannot capture.
    std::signal(SIGINT, [](int) { interrupted = true; });
    ASSERT_TRUE(start("linuxraw", "null"));

    // A byte is a key code, with 0x80 added on release. X goes down and up within one poll and
    // must still count once.
    press({KEY_Z, KEY_X, KEY_X | 0x80, KEY_C});
    EXPECT_EQ(input_keys_pressed(),
              input_bit(B) | input_bit(A)); // X was tapped since the last poll
    press({0, 0x81}); // a long code, whose last byte looks like the release of Z
    EXPECT_EQ(input_keys_pressed(), input_bit(B));
    press({KEY_Z | 0x80});
    EXPECT_EQ(button(B), 1);

    // C went down earlier without Ctrl, which must not interrupt.
    EXPECT_FALSE(interrupted);
    press({KEY_RIGHTCTRL, KEY_C});
    EXPECT_TRUE(interrupted);
    EXPECT_TRUE(is_taken());
}

} // namespace
