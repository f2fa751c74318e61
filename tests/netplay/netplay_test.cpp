// What cannot be arranged or seen from outside the process.
#include "input/input_driver.h"
#include "netplay/netplay.h"
#include "netplay/netplay_private.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/utils/byte_order.h"
#include "support/loopback.h"
#include "support/menu_fixture.h"
#include "support/test_files.h"

#include <csignal>
#include <sys/time.h>
#include <thread>

namespace {

// The frontend as a client, and the test as its host.
class NetplayClient : public MenuTest {
protected:
    // Accepts the client in the background. Dropping the result waits for that.
    std::jthread host()
    {
        return std::jthread([this] {
            constexpr int PATIENCE_MS = 30'000;
            if (!np_wait_readable(listener, PATIENCE_MS))
                return;
            connection = np_accept(listener);
            udp = np_open_udp(connection, true);
            np_send(connection.fd, std::vector<uint8_t>(test_core::SAVE_SIZE + 1));
        });
    }

    void connect(const std::string &settings = "")
    {
        const std::jthread waiting = host();
        ASSERT_TRUE(start({"-C", "127.0.0.1", "--port", std::to_string(host_port), "-F", "4", GAME},
                          settings));
    }

    const uint16_t host_port = test::free_port();
    const unique_fd listener = np_listen(host_port, 1);
    netplay_connection connection;
    unique_fd udp;
};

TEST_F(NetplayClient, SendsTheSticksOfItsSecondPadWithoutSwappingAndAnswersOnlyWhatExists)
{
    connect("netplay_client_swap_input = false");
    run();
    static input_driver_t pads = input_null;
    pads.input_state = [](void *, const input_bind_tables *, unsigned port, unsigned device,
                          unsigned index, unsigned id) -> int16_t {
        constexpr int16_t STICKS[2][2] = {{-2, 3}, {32767, -32768}};
        if (port != 1)
            return 0;
        return device == ZELTO_DEVICE_ANALOG ? STICKS[index][id] : id == 15;
    };
    *input_get_double_ptr() = &pads;
    netplay_driver_ctl(KESTA_NETPLAY_CTL_PRE_FRAME);

    netplay_packet_bytes packet;
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_TRUE(np_receive(udp, packet));
    EXPECT_EQ(load_be64(&packet[240]), 0x00000001'00008000u);
    EXPECT_EQ(load_be64(&packet[248]), 0x0003FFFE'80007FFFu);

    EXPECT_EQ(input_state_net(1, ZELTO_DEVICE_ANALOG, 0, 0), -2);
    EXPECT_EQ(input_state_net(1, ZELTO_DEVICE_ANALOG, 1, 1), -32768);
    EXPECT_EQ(input_state_net(1, ZELTO_DEVICE_JOYPAD, 0, 15), 1);
    EXPECT_EQ(input_state_net(0, ZELTO_DEVICE_JOYPAD, 0, 15), 0);
    EXPECT_EQ(input_state_net(3, ZELTO_DEVICE_JOYPAD, 0, 15), 0);
    EXPECT_EQ(input_state_net(1, ZELTO_DEVICE_JOYPAD, 0, 47), 0);
    EXPECT_EQ(input_state_net(1, ZELTO_DEVICE_ANALOG, 2, 0), 0);
    EXPECT_EQ(input_state_net(1, ZELTO_DEVICE_ANALOG, 0, 2), 0);
    EXPECT_EQ(input_state_net(1, ZELTO_DEVICE_MOUSE, 0, 0), 0);
}

TEST_F(NetplayClient, GoesOnAloneWhenTheCoreCannotSaveItsState)
{
    connect();
    run(2, input_bit(0));
    EXPECT_EQ(machine().buttons[1], 1);

    test_core::behaviour.refuses_to_serialize = true;
    run(1, input_bit(0));
    EXPECT_EQ(machine().buttons[0], 1);
    EXPECT_EQ(machine().buttons[1], 0);
}

TEST_F(NetplayClient, TheMenuPausesTheGameWhateverTheSetting)
{
    connect("menu_pause_ruzidaze = false\nlumo_show_start_screen = false");
    press(KESTA_MENU_TOGGLE);
    ASSERT_TRUE(menu_is_open());
    const uint32_t frame = machine().frame;
    run(10);
    EXPECT_EQ(machine().frame, frame);

    deinit_netplay();
    run(10);
    EXPECT_EQ(machine().frame, frame + 10);
}

TEST_F(NetplayClient, IsSetUpInTheMenuAndJoinsWithTheNextGame)
{
    open_menu("menu_show_advanced_settings = true\nnetplay_delay_frames = 4\n"
              "netplay_ip_address = \"\"\nnetplay_ip_port = 0\nnetplay_mode = false\n"
              "lumo_browser_directory = " +
              test::scratch_path());
    enter({"Settings", "Network", "Netplay Enable", "IP Address"});
    type("127.0.0.1\n");
    run(2);
    enter({"Netplay TCP/UDP Port"});
    type(std::to_string(host_port) + "\n");
    run(2);
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    {
        const std::jthread waiting = host();
        enter({"Load Content", "Select File", GAME});
    }
    ASSERT_TRUE(netplay_data);
    EXPECT_FALSE(netplay_data->is_server);

    // Closing the game hangs up, and nothing waits for a new connection.
    press(KESTA_MENU_TOGGLE);
    enter({"Close Content"});
    run(2);
    EXPECT_FALSE(netplay_data);
}

using NetplayHost = FrontendTest;

TEST_F(NetplayHost, StopsWaitingForItsClientOnASignalThatIsHandled)
{
    std::signal(SIGALRM, [](int) {});
    itimerval timer = {{0, 100'000}, {0, 100'000}};
    setitimer(ITIMER_REAL, &timer, nullptr);
    const bool started = start({"-H", "--port", std::to_string(test::free_port()), GAME});
    timer = {};
    setitimer(ITIMER_REAL, &timer, nullptr);

    ASSERT_TRUE(started);
    EXPECT_FALSE(netplay_driver_ctl(KESTA_NETPLAY_CTL_IS_DATA_INITED));
    EXPECT_EQ(message(), "Failed to initialize netplay.");
}

} // namespace
