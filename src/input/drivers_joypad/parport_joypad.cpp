// Buttons wired to parallel ports: the node parportN is slot N, and each of its eight data and five
// status lines is a button that pulls the line low. No axes, no rumble, no hot-plugging.
#include "input/common/joypad_state.h"

#include "input/common/device_node.h"
#include "input/input_autodetect.h"
#include "runtime/log.h"

#include <cerrno>
#include <cstring>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

namespace {

constexpr unsigned DATA_LINES = 8;
constexpr unsigned LINES = 13;
constexpr uint32_t ALL_LINES = (1u << LINES) - 1;
constexpr unsigned FIRST_STATUS_BIT = 3;
constexpr uint8_t CONTROL_INTERRUPT_ENABLE = 0x10;

struct parport_pad {
    unique_fd fd;
    joypad_state state; // named after its node
    uint32_t button_enable = ALL_LINES;
    uint8_t saved_data = 0;
    uint8_t saved_control = 0;

    bool request(unsigned long code, void *argument = nullptr) const
    {
        return ioctl(fd.get(), code, argument) >= 0;
    }
};

std::array<parport_pad, INPUT_MAX_PADS> parport_pads;

void parport_poll_pad(parport_pad &pad)
{
    // A port that cannot be read has nothing pressed.
    uint8_t data = UINT8_MAX;
    uint8_t status = UINT8_MAX ^ PARPORT_STATUS_BUSY;
    pad.request(PPRDATA, &data);
    pad.request(PPRSTATUS, &status);

    status ^= PARPORT_STATUS_BUSY; // the port inverts this line
    const uint32_t high = data | status >> FIRST_STATUS_BIT << DATA_LINES;
    pad.state.buttons = ~high & pad.button_enable;
}

// Failing is only worth a warning: a port that serves a printer fails in the same ways.
bool claim_port(parport_pad &pad)
{
    const auto succeeds = [&](unsigned long code, void *argument, const char *what) {
        const bool done = pad.request(code, argument);
        if (!done)
            KESTA_WARN("[Joypad]: Failed to %s %s\n", what, pad.state.name.c_str());
        return done;
    };
    int mode = IEEE1284_MODE_BYTE;
    int as_input = 1;
    if (!succeeds(PPCLAIM, nullptr, "claim") || !succeeds(PPSETMODE, &mode, "set byte mode on") ||
        !succeeds(PPDATADIR, &as_input, "set data direction to input on") ||
        !succeeds(PPRDATA, &pad.saved_data, "save original data register on"))
        return false;
    if (!succeeds(PPRCONTROL, &pad.saved_control, "save original control register on")) {
        succeeds(PPWDATA, &pad.saved_data, "restore original data register on");
        return false;
    }

    ppdev_frob_struct cleared = {.mask = PARPORT_CONTROL_STROBE | CONTROL_INTERRUPT_ENABLE};
    succeeds(PPFCONTROL, &cleared, "clear nStrobe and nIRQ bits on");
    return true;
}

void parport_free_pad(parport_pad &pad)
{
    const auto attempt = [&](unsigned long code, void *argument, const char *what) {
        if (!pad.request(code, argument))
            KESTA_ERR("[Joypad]: Failed to %s %s\n", what, pad.state.name.c_str());
    };
    attempt(PPWDATA, &pad.saved_data, "restore original data register on");
    attempt(PPWCONTROL, &pad.saved_control, "restore original control register on");
    attempt(PPRELEASE, nullptr, "release parallel port");
    pad = {};
}

// A line that is low from the start has no button on it.
void disable_low_lines(parport_pad &pad)
{
    parport_poll_pad(pad);
    const uint32_t low = std::exchange(pad.state.buttons, 0);
    const char *path = pad.state.name.c_str();
    if (low == ALL_LINES) {
        KESTA_WARN("[Joypad]: All pins low on %s, assuming nothing connected\n", path);
        parport_free_pad(pad);
        return;
    }

    pad.button_enable &= ~low;
    std::string list;
    for (unsigned line = 0; line < LINES; line++) {
        if (low >> line & 1)
            list += std::to_string(line) + " ";
    }
    if (!list.empty())
        KESTA_WARN("[Joypad]: Pin(s) %son %s were low on init, assuming not connected\n",
                   list.c_str(), path);
}

void open_pad(parport_pad &pad, const std::string &path)
{
    if (access(path.c_str(), R_OK | W_OK) != 0)
        return;
    pad.fd = device_node_open(path, O_RDWR);
    if (!pad.fd) {
        KESTA_WARN("[Joypad]: Failed to open parallel port %s (error: %s).\n", path.c_str(),
                   std::strerror(errno));
        return;
    }
    KESTA_LOG("[Joypad]: Found parallel port: %s\n", path.c_str());

    pad.state.name = path;
    if (claim_port(pad))
        disable_low_lines(pad);
    else
        pad = {};
}

bool parport_joypad_init(void *)
{
    for (unsigned slot = 0; slot < INPUT_MAX_PADS; slot++) {
        parport_pad &pad = parport_pads[slot];
        open_pad(pad, std::string(input_device_root) + "/parport" + std::to_string(slot));
        input_config_set_device_name(slot, pad.state.name);
        input_config_autoconfigure_joypad(
            {.name = pad.fd ? "Generic Parallel Port device" : "", .idx = slot});
    }
    return true;
}

template <void (*action)(parport_pad &)> void for_each_open_pad()
{
    for (parport_pad &pad : parport_pads) {
        if (pad.fd)
            action(pad);
    }
}

} // namespace

constinit const input_device_driver_t parport_joypad = joypad_with_queries<parport_pads>({
    .init = parport_joypad_init,
    .destroy = for_each_open_pad<parport_free_pad>,
    .poll = for_each_open_pad<parport_poll_pad>,
    .ident = "parport",
});
