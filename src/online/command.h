// The command interface: one-word commands on standard input or over UDP, each of which acts as a
// press of one bind for one poll.
#pragma once

#include <cstdint>
#include <string_view>

struct kesta_cmd_t;

struct kesta_cmd_handle_t {
    kesta_cmd_t *handle = nullptr;
    unsigned id = 0; // a bind
};

enum kesta_cmd_ctl_state {
    KESTA_CMD_CTL_NONE,
    KESTA_CMD_CTL_GET,          // kesta_cmd_handle_t *: whether the bind is pressed
    KESTA_CMD_CTL_SET,          // kesta_cmd_handle_t *: presses it
    KESTA_CMD_CTL_POLL,         // kesta_cmd_t *
    KESTA_CMD_CTL_NETWORK_SEND, // const char *: "COMMAND;HOST;PORT"; false when it cannot be sent
    KESTA_CMD_CTL_FREE,         // kesta_cmd_t *, or null
};

// Null when the interface cannot be brought up.
kesta_cmd_t *kesta_cmd_new(bool stdin_enable, bool network_enable, uint16_t port);

bool kesta_cmd_ctl(kesta_cmd_ctl_state state, void *data = nullptr);

// Carries out the commands in `text`, one to a line, as if they had just been received.
void kesta_cmd_parse_msg(kesta_cmd_t &handle, std::string_view text);
