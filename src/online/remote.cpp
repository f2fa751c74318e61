/*
 * Keeps one socket for each enabled user and turns what arrives there into held binds.
 * `kesta_remote_poll` writes them to the shared `buttons`, and the input queries read them from
 * there without needing the remote object, so they see the state of the latest poll.
 */
#include "online/remote.h"

#include "input/input_driver.h"
#include "online/datagram_port.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"

#include <array>
#include <cstdlib>
#include <memory>

struct kesta_remote_t {
    std::array<unique_fd, INPUT_MAX_USERS> net_fd; // closed for a user without a remote pad
};

namespace {

// Seven digits reach 9,999,999, enough for any combination of binds 0 to 22.
constexpr size_t DATAGRAM_SIZE = 7;

std::array<zelto_input_t, INPUT_MAX_USERS> buttons;

bool is_enabled(unsigned user)
{
    return user < input_user_count() && config_get_ptr()->network_remote_enable_user[user];
}

} // namespace

kesta_remote_t *kesta_remote_new(uint16_t base_port)
{
    auto remote = std::make_unique<kesta_remote_t>();
    for (unsigned user = 0; user < INPUT_MAX_USERS; ++user) {
        if (!is_enabled(user))
            continue;
        const uint16_t port = base_port + user;
        KESTA_LOG("Bringing up remote interface on port %hu.\n", port);
        remote->net_fd[user] = datagram_port_open(port);
        // One port that fails gives up the whole remote; the sockets already opened close with it.
        if (!remote->net_fd[user])
            return nullptr;
    }
    return remote.release();
}

void kesta_remote_free(kesta_remote_t *remote)
{
    delete remote;
    // The array outlives the remote, so without this the last held binds would stay pressed.
    buttons = {};
}

void kesta_remote_poll(kesta_remote_t *remote)
{
    for (unsigned user = 0; user < INPUT_MAX_USERS; ++user) {
        char buffer[DATAGRAM_SIZE];
        const auto datagram =
            is_enabled(user) ? datagram_port_receive(remote->net_fd[user], buffer) : std::nullopt;
        buttons[user] = datagram ? kesta_remote_parse(*datagram) : 0;
    }
}

zelto_input_t kesta_remote_parse(std::string_view datagram)
{
    // The extra zeroed byte ends the text for `strtoll`, as `copy` adds no terminator. "264" is
    // 256 + 8, so binds 8 and 3 are held; text without a leading number gives 0.
    char text[DATAGRAM_SIZE + 1] = {};
    datagram.copy(text, DATAGRAM_SIZE);
    return std::strtoll(text, nullptr, 10);
}

bool input_remote_key_pressed(unsigned id, unsigned port)
{
    return port < buttons.size() && input_has(buttons[port], id);
}

void input_state_remote(int16_t &result, unsigned port, unsigned device, unsigned, unsigned id)
{
    // Only adds to `result`, so a press reported by another source is kept.
    if (device == ZELTO_DEVICE_JOYPAD && input_remote_key_pressed(id, port))
        result |= 1;
}
