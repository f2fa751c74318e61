/*
 * Sends numbers as datagrams to the remote pads and checks which buttons the core sees in the
 * frames that follow. User n listens on the base port plus n - 1, and start_with_users() writes
 * that base and the chosen users into the settings before it starts the frontend. Datagrams wait
 * until a frame takes one, so the tests send first and run frames after.
 */
#include "online/remote.h"

#include "input/input_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "support/frontend_fixture.h"
#include "support/loopback.h"

namespace {

class RemotePad : public FrontendTest {
protected:
    bool start_with_users(std::initializer_list<int> users)
    {
        std::string settings =
            "network_remote_enable = true\nnetwork_remote_base_port = " + std::to_string(port);
        for (const int user : users)
            settings += "\nnetwork_remote_enable_user_p" + std::to_string(user) + " = true";
        return start({GAME}, settings);
    }

    const uint16_t port = test::free_port(3);
};

TEST_F(RemotePad, ADatagramIsADecimalNumberOfSevenBytes)
{
    // Reading stops after seven characters, so 16777216 becomes 1677721. A leading zero does not
    // mean octal, and -1 sets all 64 bits.
    const std::pair<const char *, zelto_input_t> cases[] = {
        {"256", 256}, {"16777216", 1677721}, {" +12x3", 12}, {"010", 10}, {"", 0},
        {"pad", 0},   {"-1", ~0ull},
    };
    for (const auto &[text, binds] : cases)
        EXPECT_EQ(kesta_remote_parse(text), binds) << text;
}

TEST_F(RemotePad, EachDatagramHoldsItsButtonsForOneFrame)
{
    ASSERT_TRUE(start_with_users({1}));
    test::send_datagram(port, "256");
    test::send_datagram(port, "3");
    for (const uint16_t buttons : {256, 3, 0}) {
        run();
        EXPECT_EQ(machine().buttons[0], buttons);
        EXPECT_EQ(machine().buttons[1], 0);
    }
    test::send_datagram(port, "-1"); // every hotkey, quit among them
    EXPECT_EQ(run(2), -1);
}

// As a netplay host does while it waits for its player: the game stands, and so do the presses.
TEST_F(RemotePad, WhatComesWhileTheGameStandsWaitsForItsFrames)
{
    ASSERT_TRUE(start_with_users({1}));
    test::send_datagram(port, "256");
    test::send_datagram(port, "3");
    // More polls than datagrams, so polls that took one each would leave nothing for the frames.
    for (int pass = 0; pass < 3; ++pass)
        input_poll_standing();
    for (const uint16_t buttons : {256, 3, 0}) {
        run();
        EXPECT_EQ(machine().buttons[0], buttons);
    }
}

TEST_F(RemotePad, SettingsThatChangeLaterDisturbNothing)
{
    ASSERT_TRUE(start_with_users({2, 3}));
    config_get_ptr()->network_remote_enable_user[0] = true; // has no socket
    test::send_datagram(port + 1, "-1");
    run();
    EXPECT_EQ(machine().buttons[1], 0xFFFF);
    // Bind 64 lies past the last bit of the set; it and port 17 count as not pressed.
    EXPECT_FALSE(input_remote_key_pressed(64, 1));
    EXPECT_FALSE(input_remote_key_pressed(0, 17));

    // With fewer users allowed than sockets open, the shutdown must still close that of user 3.
    config_get_ptr()->input.max_users = 1;
    event_cmd_ctl(EVENT_CMD_REMOTE_DEINIT);
    EXPECT_FALSE(input_remote_key_pressed(0, 1));
    EXPECT_TRUE(test::port_is_free(port + 2, SOCK_DGRAM));
}

TEST_F(RemotePad, OnePortThatIsTakenLeavesNoneOpen)
{
    const addrinfo_ptr address = socket_resolve(nullptr, port + 1, SOCK_DGRAM);
    const unique_fd taken = socket_open(*address);
    ASSERT_EQ(bind(taken.get(), address->ai_addr, address->ai_addrlen), 0);
    ASSERT_TRUE(start_with_users({1, 2}));
    // User 2's port is taken: the frontend still starts, but user 1's port must not stay open.
    EXPECT_TRUE(test::port_is_free(port, SOCK_DGRAM));
}

} // namespace
