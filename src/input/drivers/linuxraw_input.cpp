// The keyboard of the Linux console, read from standard input in medium-raw mode: one byte for each
// key that goes down or up. There is no mouse and no typing.
#include "input/common/keyboard_driver.h"

#include "input/common/linux_terminal.h"
#include "input/common/polled_keys.h"
#include "runtime/log.h"

#include <csignal>
#include <linux/input.h>
#include <unistd.h>

namespace {

constexpr uint8_t RELEASE_BIT = 0x80;
// Key code 0 announces a code of 128 or more in this many bytes. Such keys are not tracked.
constexpr unsigned LONG_CODE_BYTES = 2;

struct linuxraw_input_t {
    keyboard_driver_pads pads;
    polled_keys<RELEASE_BIT> keys;
    unsigned bytes_to_skip = 0;

    bool is_down(unsigned sym) const { return keys.is_down(sym); }
};

using shared = keyboard_driver<linuxraw_input_t>;

void *linuxraw_input_init()
{
    if (!isatty(STDIN_FILENO))
        return nullptr;
    if (linux_terminal_grab_stdin(nullptr)) {
        KESTA_WARN("stdin is already used for content loading. Cannot use stdin for input.\n");
        return nullptr;
    }
    if (!linux_terminal_disable_input())
        return nullptr;

    auto *input = new linuxraw_input_t;
    input->pads.open(input);
    input_keymaps_init_keyboard_lut(kesta_key_map_linux);
    linux_terminal_claim_stdin();
    return input;
}

void take_byte(linuxraw_input_t &input, uint8_t byte)
{
    if (input.bytes_to_skip > 0) {
        input.bytes_to_skip--;
        return;
    }
    // The terminal's own Ctrl+C is switched off.
    if (byte == KEY_C && (input.keys.held(KEY_LEFTCTRL) || input.keys.held(KEY_RIGHTCTRL)))
        kill(getpid(), SIGINT);

    const unsigned code = byte & ~RELEASE_BIT;
    if (code == 0)
        input.bytes_to_skip = LONG_CODE_BYTES;
    else if (byte & RELEASE_BIT)
        input.keys.went_up(code);
    else
        input.keys.went_down(code);
}

void linuxraw_input_poll(void *data)
{
    uint8_t byte;
    while (read(STDIN_FILENO, &byte, 1) == 1)
        take_byte(shared::of(data), byte);
    shared::of(data).keys.settle();
    shared::of(data).pads.poll();
}

void linuxraw_input_free(void *data)
{
    shared::of(data).pads.close();
    linux_terminal_restore_input();
    delete &shared::of(data);
}

} // namespace

constinit const input_driver_t input_linuxraw = shared::complete({
    .init = linuxraw_input_init,
    .poll = linuxraw_input_poll,
    .input_state = shared::pad_state,
    .free = linuxraw_input_free,
    .get_capabilities =
        [](void *) {
            return input_capabilities({ZELTO_DEVICE_JOYPAD, ZELTO_DEVICE_ANALOG});
        },
    .ident = "linuxraw",
    .grab_mouse = [](void *, bool) {},
    .grab_stdin = linux_terminal_grab_stdin,
});
