#include "online/command.h"

#include "gfx/video_driver.h"
#include "gfx/video_shader_parse.h"
#include "input/input_binds.h"
#include "intl/msg_hash.h"
#include "online/datagram_port.h"
#include "runtime/config/settings.h"
#include "runtime/dispatch.h"
#include "runtime/log.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/net/net_socket.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>

struct kesta_cmd_t {
    unique_fd net_fd;

    bool stdin_enable = false;
    int stdin_flags = 0;              // as they were found
    std::array<char, 4095> stdin_buf; // the start of a line whose end has not arrived
    size_t stdin_buf_ptr = 0;

    zelto_input_t state = 0; // pressed until the next poll
};

namespace {

struct command_word {
    const char *name;
    unsigned bind;
};

constexpr command_word COMMANDS[] = {
    {"FAST_FORWARD", KESTA_FAST_FORWARD_KEY},
    {"FAST_FORWARD_HOLD", KESTA_FAST_FORWARD_HOLD_KEY},
    {"LOAD_STATE", KESTA_LOAD_STATE_KEY},
    {"SAVE_STATE", KESTA_SAVE_STATE_KEY},
    {"FULLSCREEN_TOGGLE", KESTA_FULLSCREEN_TOGGLE_KEY},
    {"QUIT", KESTA_QUIT_KEY},
    {"STATE_SLOT_PLUS", KESTA_STATE_SLOT_PLUS},
    {"STATE_SLOT_MINUS", KESTA_STATE_SLOT_MINUS},
    {"REWIND", KESTA_REWIND},
    {"MOVIE_RECORD_TOGGLE", KESTA_MOVIE_RECORD_TOGGLE},
    {"PAUSE_TOGGLE", KESTA_PAUSE_TOGGLE},
    {"FRAMEADVANCE", KESTA_FRAMEADVANCE},
    {"RESET", KESTA_RESET},
    {"SHADER_NEXT", KESTA_SHADER_NEXT},
    {"SHADER_PREV", KESTA_SHADER_PREV},
    {"CHEAT_INDEX_PLUS", KESTA_CHEAT_INDEX_PLUS},
    {"CHEAT_INDEX_MINUS", KESTA_CHEAT_INDEX_MINUS},
    {"CHEAT_TOGGLE", KESTA_CHEAT_TOGGLE},
    {"SCREENSHOT", KESTA_SCREENSHOT},
    {"MUTE", KESTA_MUTE},
    {"OSK", KESTA_OSK},
    {"NETPLAY_FLIP", KESTA_NETPLAY_FLIP},
    {"SLOWMOTION", KESTA_SLOWMOTION},
    {"VOLUME_UP", KESTA_VOLUME_UP},
    {"VOLUME_DOWN", KESTA_VOLUME_DOWN},
    {"OVERLAY_NEXT", KESTA_OVERLAY_NEXT},
    {"DISK_EJECT_TOGGLE", KESTA_DISK_EJECT_TOGGLE},
    {"DISK_NEXT", KESTA_DISK_NEXT},
    {"DISK_PREV", KESTA_DISK_PREV},
    {"GRAB_MOUSE_TOGGLE", KESTA_GRAB_MOUSE_TOGGLE},
    {"MENU_TOGGLE", KESTA_MENU_TOGGLE},
    {"MENU_UP", ZELTO_DEVICE_ID_JOYPAD_UP},
    {"MENU_DOWN", ZELTO_DEVICE_ID_JOYPAD_DOWN},
    {"MENU_LEFT", ZELTO_DEVICE_ID_JOYPAD_LEFT},
    {"MENU_RIGHT", ZELTO_DEVICE_ID_JOYPAD_RIGHT},
    {"MENU_A", ZELTO_DEVICE_ID_JOYPAD_A},
    {"MENU_B", ZELTO_DEVICE_ID_JOYPAD_B},
};

// The one command with an argument: a path follows.
constexpr std::string_view SET_SHADER = "SET_SHADER ";

constexpr size_t DATAGRAM_SIZE = 1023;
constexpr unsigned DATAGRAMS_PER_POLL = 256; // so that a flood cannot stop the game

std::optional<unsigned> bind_of(std::string_view name)
{
    const auto *command = std::ranges::find(COMMANDS, name, &command_word::name);
    return command != std::end(COMMANDS) ? std::optional(command->bind) : std::nullopt;
}

// ---- Receiving

bool cmd_set_shader(const char *path)
{
    const kesta_shader_type type = video_shader_parse_type(path, KESTA_SHADER_NONE);
    if (type == KESTA_SHADER_NONE)
        return false;
    runloop_msg_queue_push(shortened_notice(string_format("Shader: \"%s\"", path)), 1,
                           SHADER_NOTICE_FRAMES, true);
    KESTA_LOG("%s \"%s\".\n", msg_hash_to_str(MSG_APPLYING_SHADER), path);
    return video_driver_set_shader(type, path);
}

void run_command(kesta_cmd_t &handle, std::string_view line)
{
    if (const std::optional<unsigned> bind = bind_of(line)) {
        handle.state |= input_bit(*bind);
    } else if (line.starts_with(SET_SHADER)) {
        const std::string path(line.substr(SET_SHADER.size()));
        if (!cmd_set_shader(path.c_str()))
            KESTA_ERR("Command \"%s\" failed.\n", path.c_str());
    } else {
        KESTA_WARN("%s \"%s\" %s.\n", msg_hash_to_str(MSG_UNRECOGNIZED_COMMAND),
                   std::string(line).c_str(), msg_hash_to_str(MSG_RECEIVED));
    }
}

void network_cmd_poll(kesta_cmd_t &handle)
{
    char buffer[DATAGRAM_SIZE];
    for (unsigned count = 0; count < DATAGRAMS_PER_POLL; ++count) {
        const auto datagram = datagram_port_receive(handle.net_fd, buffer);
        if (!datagram)
            return;
        kesta_cmd_parse_msg(handle, *datagram);
    }
}

void stdin_cmd_poll(kesta_cmd_t &handle)
{
    auto &buffer = handle.stdin_buf;
    size_t &held = handle.stdin_buf_ptr;
    while (held < buffer.size()) {
        const ssize_t count = read(STDIN_FILENO, &buffer[held], buffer.size() - held);
        if (count <= 0)
            break;
        held += count;
    }

    const std::string_view text(buffer.data(), held);
    if (const size_t end = text.rfind('\n'); end != text.npos) {
        kesta_cmd_parse_msg(handle, text.substr(0, end));
        held -= end + 1;
        std::memmove(buffer.data(), text.data() + end + 1, held);
    } else if (held == buffer.size()) {
        held = 0; // no command is that long
    }
}

void poll_commands(kesta_cmd_t &handle)
{
    handle.state = 0;
    network_cmd_poll(handle);
    if (handle.stdin_enable)
        stdin_cmd_poll(handle);
}

bool is_pressed(const kesta_cmd_handle_t &bind)
{
    return bind.handle && input_has(bind.handle->state, bind.id);
}

bool press(const kesta_cmd_handle_t &bind)
{
    if (bind.handle && bind.id < KESTA_BIND_LIST_END)
        bind.handle->state |= input_bit(bind.id);
    return bind.handle != nullptr;
}

// The shell that started us shares standard input, and expects it to block.
void free_interface(kesta_cmd_t *handle)
{
    if (handle && handle->stdin_enable)
        fcntl(STDIN_FILENO, F_SETFL, handle->stdin_flags);
    delete handle;
}

// ---- Sending

// One error for the whole list: without verbosity the user is told only the last one.
void report_unknown_command(const std::string &command)
{
    std::string list;
    for (const command_word &word : COMMANDS)
        list += string_format("\t\t%s\n", word.name);
    KESTA_ERR("Command \"%s\" is not recognized by the program.\n"
              "\tValid commands:\n"
              "%s\t\tSET_SHADER <shader path>\n",
              command.c_str(), list.c_str());
}

// There is no telling on which of its addresses the host listens, so each gets the text.
bool send_to_all_addresses(const std::string &host, uint16_t port, std::string_view text)
{
    const addrinfo_ptr addresses = socket_resolve(host.c_str(), port, SOCK_DGRAM);
    bool sent = false;
    for (const addrinfo *to = addresses.get(); to; to = to->ai_next) {
        const unique_fd fd = socket_open(*to);
        sent |= fd && sendto(fd.get(), text.data(), text.size(), 0, to->ai_addr, to->ai_addrlen) ==
                          std::ssize(text);
    }
    return sent;
}

bool network_cmd_send(std::string_view request)
{
    const auto next_piece = [&](std::string_view fallback) {
        const std::string_view piece = string_take_until(request, ';');
        return std::string(piece.empty() ? fallback : piece);
    };
    const std::string command = next_piece("");
    const std::string host = next_piece("localhost");
    const std::string port_text = next_piece(std::to_string(NETWORK_CMD_DEFAULT_PORT));
    const uint16_t port = std::strtoul(port_text.c_str(), nullptr, 0);

    network_init();
    KESTA_LOG("%s: \"%s\" to %s:%hu\n", msg_hash_to_str(MSG_SENDING_COMMAND), command.c_str(),
              host.c_str(), port);
    if (!bind_of(command) && !command.starts_with(SET_SHADER)) {
        report_unknown_command(command);
        return false;
    }
    return send_to_all_addresses(host, port, command);
}

} // namespace

kesta_cmd_t *kesta_cmd_new(bool stdin_enable, bool network_enable, uint16_t port)
{
    auto handle = std::make_unique<kesta_cmd_t>();
    if (network_enable) {
        KESTA_LOG("Bringing up command interface on port %hu.\n", port);
        handle->net_fd = datagram_port_open(port);
        if (!handle->net_fd)
            return nullptr;
    }
    if (stdin_enable) {
        handle->stdin_flags = fcntl(STDIN_FILENO, F_GETFL);
        if (!socket_nonblock(STDIN_FILENO))
            return nullptr;
        handle->stdin_enable = true;
    }
    return handle.release();
}

bool kesta_cmd_ctl(kesta_cmd_ctl_state state, void *data)
{
    switch (state) {
    case KESTA_CMD_CTL_GET:
        return ctl_with<kesta_cmd_handle_t>(data, is_pressed);
    case KESTA_CMD_CTL_SET:
        return ctl_with<kesta_cmd_handle_t>(data, press);
    case KESTA_CMD_CTL_POLL:
        return ctl_with<kesta_cmd_t>(data, poll_commands);
    case KESTA_CMD_CTL_NETWORK_SEND:
        return ctl_with_text(data, network_cmd_send);
    case KESTA_CMD_CTL_FREE:
        return ctl_call(free_interface, static_cast<kesta_cmd_t *>(data));
    case KESTA_CMD_CTL_NONE:
        break;
    }
    return true;
}

void kesta_cmd_parse_msg(kesta_cmd_t &handle, std::string_view text)
{
    while (!text.empty()) {
        std::string_view line = string_take_until(text, '\n');
        line = string_take_until(line, '\0'); // a sender may include its text's terminator
        if (!line.empty())
            run_command(handle, line);
    }
}
