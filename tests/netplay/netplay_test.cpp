// What cannot be arranged or seen from outside the process.
#include "input/input_driver.h"
#include "netplay/netplay.h"
#include "netplay/netplay_private.h"
#include "online/razorov.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/utils/byte_order.h"
#include "support/allocation_count.h"
#include "support/http_server.h"
#include "support/loopback.h"
#include "support/menu_fixture.h"
#include "support/test_files.h"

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
            udp = np_open_udp(connection);
            // The client's header is ours, and its nickname is not needed.
            netplay_info_header header;
            uint8_t nick[1 + NETPLAY_MAX_NICK];
            if (!np_receive(connection.fd, header) || !np_receive(connection.fd, {nick, 1}) ||
                !np_receive(connection.fd, {nick + 1, nick[0]}))
                return;
            np_send(connection.fd, header);
            np_send(connection.fd, std::vector<uint8_t>(test_core::SAVE_SIZE + 1));
            np_send(connection.fd, token);
        });
    }

    void connect(const std::string &settings = "", const std::string &delay_frames = "4")
    {
        const std::jthread waiting = host();
        ASSERT_TRUE(start(
            {"-C", "127.0.0.1", "--port", std::to_string(host_port), "-F", delay_frames, GAME},
            settings));
    }

    // What the host holds in a frame: something new in each, so that every guess is wrong.
    static uint16_t host_buttons(uint32_t frame) { return frame * 7 & 0xFFFF; }

    // Sends the host's frames up to `last` to wherever the client's datagrams come from.
    void send_host_frames(uint32_t last)
    {
        for (netplay_address sender;
             recvfrom(udp.get(), nullptr, 0, MSG_DONTWAIT, sender.get(), &sender.size) >= 0;
             sender = {})
            client = sender;
        netplay_packet packet;
        for (unsigned index = 0; index < packet.size(); ++index) {
            const uint32_t frame = std::max<int64_t>(int64_t{last} - 15 + index, 0);
            packet[index] = {frame, {host_buttons(frame)}};
        }
        const netplay_datagram_bytes bytes = np_datagram_generate(token, packet);
        sendto(udp.get(), bytes.data(), bytes.size(), 0, client.get(), client.size);
    }

    // What the test core makes of the first `frames` frames, when only the host held anything.
    static uint32_t input_hash(uint32_t frames)
    {
        uint32_t hash = 2166136261;
        for (uint32_t frame = 0; frame < frames; ++frame)
            hash = (hash ^ host_buttons(frame)) * 16777619 * 16777619;
        return hash;
    }

    const uint16_t host_port = test::free_port();
    const unique_fd listener = np_listen(host_port, 1);
    static constexpr netplay_token token = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    netplay_connection connection;
    unique_fd udp;
    netplay_address client;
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

    netplay_datagram_bytes datagram;
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_TRUE(np_receive(udp, datagram));
    EXPECT_TRUE(std::equal(token.begin(), token.end(), datagram.begin()));
    EXPECT_EQ(load_be64(&datagram[256]), 0x00000001'00008000u);
    EXPECT_EQ(load_be64(&datagram[264]), 0x0003FFFE'80007FFFu);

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

TEST_F(NetplayClient, GoesOnAloneWhenTheCoreCannotGoBackToAState)
{
    connect();
    run(4); // the host's input for three of them is a guess
    test_core::behaviour.refuses_to_unserialize = true;
    send_host_frames(3);
    run();
    std::string shown;
    for (std::string text; !(text = message()).empty();)
        shown += text + "\n";
    EXPECT_NE(shown.find("Netplay has disconnected."), std::string::npos) << shown;
    test_core::behaviour.refuses_to_unserialize = false;
    run(1, input_bit(0));
    EXPECT_EQ(machine().buttons[0], 1);
}

// Each frame saves a state, takes the host's late input and goes back to mend the guesses; the
// command port and the achievements are polled and tested. None of it may allocate.
TEST_F(NetplayClient, AFrameAllocatesNothingWhileItGuessesIsCommandedAndTestsAchievements)
{
#ifdef COUNTS_ALLOCATIONS
    constexpr uint32_t FRAMES = 120;
    constexpr uint32_t HOST_LAG = 2;
    const test::http_server service([](const std::string &target) {
        if (target.find("r=login") != target.npos)
            return test::http_answer(R"({"Token": "t"})");
        if (target.find("r=gameid") != target.npos)
            return test::http_answer(R"({"GameID": 1})");
        // Every kind of operand and condition, never met.
        return test::http_answer(R"({"Achievements": [{"ID": 1, "Flags": 3, "MemAddr":
            "0xH0>d0xH0_0xX4=0_P:0xM0=1_R:0x10=300S0xU10=15S0xMC=1.60000."}]})");
    });
    const uint16_t command_port = test::free_port();
    connect("network_cmd_enable = true\nnetwork_cmd_port = " + std::to_string(command_port) +
            "\nrazorov_enable = true\nrazorov_username = \"u\"\nrazorov_password = \"p\"\n" +
            "razorov_server_url = \"" + service.url("/") + "\"");
    ASSERT_TRUE(razorov_ctl(RAZOROV_CTL_TEST));

    unsigned allocated = 0;
    for (uint32_t frame = 0; frame < FRAMES; ++frame) {
        if (frame >= HOST_LAG)
            send_host_frames(frame - HOST_LAG);
        test::send_datagram(command_port, "MENU_UP\nMENU_DOWN");
        const unsigned before = allocations;
        run();
        if (frame >= FRAMES / 2)
            allocated += allocations - before;
    }
    EXPECT_EQ(allocated, 0u);

    // The guesses were mended: the game is where the host's input takes it.
    send_host_frames(FRAMES);
    run();
    EXPECT_EQ(machine().frame, FRAMES + 1);
    EXPECT_EQ(machine().input_hash, input_hash(FRAMES + 1));
#else
    GTEST_SKIP() << "the sanitizer owns the allocator";
#endif
}

// When the host's datagram for one frame is lost, its next one holds two frames, and it sends no
// further one until ours for the second frame has arrived.
TEST_F(NetplayClient, KeepsWhatTheHostSendsAheadInLockstep)
{
    connect("", "0");
    run(); // the first frame waits for nobody
    send_host_frames(2);
    run(2);
    EXPECT_EQ(machine().buttons[0], host_buttons(2));
}

TEST_F(NetplayClient, TheFullscreenKeyTogglesOnce)
{
    connect();
    press(KESTA_FULLSCREEN_TOGGLE_KEY);
    EXPECT_TRUE(config_get_ptr()->video.fullscreen);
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

// The start does not wait: the game stands still until a player has come, and the user is told.
TEST_F(NetplayHost, WaitsForItsPlayerWithTheGameStandingStill)
{
    const uint16_t port = test::free_port();
    ASSERT_TRUE(start({"-H", "--port", std::to_string(port), GAME}));
    run(5);
    EXPECT_TRUE(netplay_driver_ctl(KESTA_NETPLAY_CTL_IS_DATA_INITED));
    EXPECT_EQ(machine().frame, 0u);
    EXPECT_TRUE(netplay_driver_ctl(KESTA_NETPLAY_CTL_WAITS_FOR_PLAYER));
}

// Spectators who connect and say nothing are listened to in every frame, at no allocation.
TEST_F(NetplayHost, ItsLobbyAllocatesNothingInAFrame)
{
#ifdef COUNTS_ALLOCATIONS
    const uint16_t port = test::free_port();
    ASSERT_TRUE(start({"-H", "--spectate", "--port", std::to_string(port), GAME}));
    std::vector<netplay_connection> silent;
    for (int caller = 0; caller < 3; ++caller)
        silent.push_back(np_connect("127.0.0.1", port));
    run(2); // takes them in
    const unsigned before = allocations;
    run(10);
    EXPECT_EQ(allocations - before, 0u);
    EXPECT_EQ(machine().frame, 12u);
#else
    GTEST_SKIP() << "the sanitizer owns the allocator";
#endif
}

} // namespace
