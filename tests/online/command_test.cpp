/*
 * Feeds commands to a kesta_cmd handle by datagram, standard input and its own send call, and
 * checks which binds end up pressed. SetUp() puts a pipe in place of standard input and keeps the
 * write end in typing; poll() types into it, polls once and collects the pressed binds as a bit
 * set. A press lasts until the next poll, so a test must read it from the poll that brought it in.
 */
#include "online/command.h"

#include "support/frontend_fixture.h"
#include "support/loopback.h"

#include <fcntl.h>

namespace {

using namespace std::literals;

class Commands : public FrontendTest {
protected:
    void SetUp() override
    {
        FrontendTest::SetUp();
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        dup2(ends[0], STDIN_FILENO);
        typing.reset(ends[1]);
        handle = kesta_cmd_new(true, true, port);
        ASSERT_TRUE(handle);
    }

    void TearDown() override
    {
        kesta_cmd_ctl(KESTA_CMD_CTL_FREE, handle);
        // The non-blocking flag must be gone after the free, since it would outlive the handle on
        // the descriptor.
        EXPECT_FALSE(fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK);
        FrontendTest::TearDown();
    }

    // The binds that are pressed after one poll.
    zelto_input_t poll(std::string_view typed = "")
    {
        EXPECT_EQ(write(typing.get(), typed.data(), typed.size()), std::ssize(typed));
        kesta_cmd_ctl(KESTA_CMD_CTL_POLL, handle);
        zelto_input_t pressed = 0;
        for (kesta_cmd_handle_t bind = {handle}; bind.id < 64; ++bind.id)
            pressed |= kesta_cmd_ctl(KESTA_CMD_CTL_GET, &bind) ? input_bit(bind.id) : 0;
        return pressed;
    }

    static bool send(std::string request)
    {
        return kesta_cmd_ctl(KESTA_CMD_CTL_NETWORK_SEND, request.data());
    }

    const uint16_t port = test::free_port();
    unique_fd typing;
    kesta_cmd_t *handle = nullptr;
};

TEST_F(Commands, DatagramsPressExactWordsForOnePoll)
{
    for (const std::string_view text :
         {"PAUSE_TOGGLE\n\nSCREENSHOT"sv, ""sv, "MENU_B\0"sv, "quit\nQUIT\r\nQUIT \nQUI"sv})
        test::send_datagram(port, text);
    // RESET starts at offset 1023 and is missing from the expected binds, so a command that far
    // into a datagram is not read.
    test::send_datagram(port, std::string(1023, '\n') + "RESET");
    EXPECT_EQ(poll(), input_bit(KESTA_PAUSE_TOGGLE) | input_bit(KESTA_SCREENSHOT) |
                          input_bit(ZELTO_DEVICE_ID_JOYPAD_B));
    EXPECT_EQ(poll(), 0u);
}

TEST_F(Commands, StandardInputWaitsForWholeLinesAndDropsEndlessOnes)
{
    EXPECT_EQ(poll("MUTE\nQU"), input_bit(KESTA_MUTE));
    EXPECT_EQ(poll("IT"), 0u);
    EXPECT_EQ(poll("\n"), input_bit(KESTA_QUIT_KEY));
    // The 4095 letters are thrown away in the first poll, and RESET comes through in the next as a
    // line of its own.
    EXPECT_EQ(poll(std::string(4095, 'x') + "RESET\n"), 0u);
    EXPECT_EQ(poll(), input_bit(KESTA_RESET));
}

TEST_F(Commands, OnlyKnownCommandsAreSent)
{
    char hexadecimal[8];
    std::snprintf(hexadecimal, sizeof hexadecimal, "%#x", port);
    EXPECT_TRUE(send("RESET;localhost;"s + hexadecimal));
    EXPECT_EQ(poll(), input_bit(KESTA_RESET));

    const std::string to_us = ";127.0.0.1;" + std::to_string(port);
    // Sending checks the command word and that an argument is there, not the type of the file.
    EXPECT_TRUE(send("SET_SHADER x.png" + to_us));
    for (const char *unknown : {"", "reset", "SET_SHADER"})
        EXPECT_FALSE(send(unknown + to_us)) << unknown;
}

TEST_F(Commands, OnlyAShaderFileIsApplied)
{
    ASSERT_TRUE(start());
    poll("SET_SHADER my tv.glslp\nSET_SHADER picture.png\nSET_SHADER\n");
    EXPECT_EQ(message(), "Shader: \"my tv.glslp\"");
}

TEST_F(Commands, OnlyBindsCanBePressed)
{
    // SET succeeds even past the last bind, but GET then says that nothing is pressed.
    for (const unsigned id : {KESTA_BIND_LIST_END - 1u, KESTA_BIND_LIST_END + 0u, 999u}) {
        kesta_cmd_handle_t bind = {handle, id};
        EXPECT_TRUE(kesta_cmd_ctl(KESTA_CMD_CTL_SET, &bind));
        EXPECT_EQ(kesta_cmd_ctl(KESTA_CMD_CTL_GET, &bind), id < KESTA_BIND_LIST_END);
    }
}

} // namespace
