// Pads behind the kernel's older joystick interface: the node input/jsN is slot N. Hats arrive as
// axes, and there is no rumble.
#include "input/common/joypad_state.h"

#include "input/common/device_node.h"
#include "input/common/epoll_set.h"
#include "input/input_autodetect.h"
#include "runtime/log.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <linux/joystick.h>
#include <optional>
#include <sys/inotify.h>
#include <sys/ioctl.h>

namespace {

constexpr std::string_view NODE_PREFIX = "js";
constexpr size_t NAME_SIZE = 64;

struct linuxraw_pad {
    unique_fd fd;
    joypad_state state;
};

std::array<linuxraw_pad, INPUT_MAX_PADS> linuxraw_pads;
unique_fd epoll_set; // of the pads, and of the directory watch with a null device
unique_fd directory_watch;

std::string node_directory()
{
    return std::string(input_device_root) + "/input/";
}

void linuxraw_poll_pad(linuxraw_pad &pad)
{
    device_node_read_events<js_event>(pad.fd, [&](const js_event &event) {
        const unsigned type = event.type & ~JS_EVENT_INIT;
        if (type == JS_EVENT_BUTTON)
            pad.state.set_button(event.number, event.value != 0);
        else if (type == JS_EVENT_AXIS && event.number < joypad_state::AXES)
            pad.state.axes[event.number] = event.value;
    });
}

bool open_pad(unsigned slot, const std::string &path, bool hotplugged)
{
    linuxraw_pad &pad = linuxraw_pads[slot];
    if (pad.fd || access(path.c_str(), R_OK) != 0)
        return false;

    unique_fd fd = device_node_open(path, O_RDONLY);
    if (!fd || !epoll_add(epoll_set, fd.get(), &pad)) {
        KESTA_ERR("[Device]: Failed to open pad %s (error: %s).\n", path.c_str(),
                  std::strerror(errno));
        return false;
    }

    char name[NAME_SIZE] = {};
    if (ioctl(fd.get(), JSIOCGNAME(sizeof name - 1), name) >= 0) {
        KESTA_LOG("[Device]: Found pad: %s on %s.\n", name, path.c_str());
        if (hotplugged)
            input_config_announce_pad(slot, name);
    } else {
        KESTA_ERR("[Device]: Didn't find ident of %s.\n", path.c_str());
    }
    pad = {.fd = std::move(fd), .state = {.name = name}};
    linuxraw_poll_pad(pad); // the kernel begins with the state of everything
    return true;
}

void autoconfigure(unsigned slot)
{
    const std::string &name = linuxraw_pads[slot].state.name;
    input_config_set_device_name(slot, name);
    input_config_autoconfigure_joypad({.name = name, .idx = slot});
}

// ---- Hot-plugging

std::optional<unsigned> slot_of_node(const char *name)
{
    if (!std::string_view(name).starts_with(NODE_PREFIX))
        return std::nullopt;
    const char *digits = name + NODE_PREFIX.size();
    const unsigned long slot = std::strtoul(digits, nullptr, 0);
    if (!std::isdigit(static_cast<unsigned char>(*digits)) || slot >= INPUT_MAX_PADS)
        return std::nullopt;
    return slot;
}

void handle_node_change(const char *name, bool deleted)
{
    const auto slot = slot_of_node(name);
    if (!slot)
        return;
    linuxraw_pad &pad = linuxraw_pads[*slot];
    if (deleted && pad.fd) {
        input_config_autoconfigure_disconnect(*slot, pad.state.name);
        pad = {};
        autoconfigure(*slot);
    } else if (!deleted && open_pad(*slot, node_directory() + name, true)) {
        autoconfigure(*slot);
    }
}

void handle_plugged_pad()
{
    alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    ssize_t size;
    while ((size = read(directory_watch.get(), buffer, sizeof buffer)) > 0) {
        for (const char *at = buffer; at < buffer + size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            if (event->len > 0)
                handle_node_change(event->name, event->mask & IN_DELETE);
            at += sizeof *event + event->len;
        }
    }
}

void watch_directory()
{
    directory_watch.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!directory_watch)
        return;
    // A new node often becomes readable only with a later change of its attributes.
    inotify_add_watch(directory_watch.get(), node_directory().c_str(),
                      IN_DELETE | IN_CREATE | IN_ATTRIB);
    epoll_add(epoll_set, directory_watch.get(), nullptr);
}

// ---- The driver

bool linuxraw_joypad_init(void *)
{
    epoll_set = epoll_new();
    if (!epoll_set)
        return false;
    watch_directory();
    for (unsigned slot = 0; slot < INPUT_MAX_PADS; slot++) {
        open_pad(slot, node_directory().append(NODE_PREFIX) + std::to_string(slot), false);
        autoconfigure(slot);
    }
    return true;
}

void linuxraw_joypad_destroy()
{
    for (linuxraw_pad &pad : linuxraw_pads)
        pad = {};
    directory_watch.reset();
    epoll_set.reset();
}

void linuxraw_joypad_poll()
{
    std::array<epoll_event, INPUT_MAX_PADS + 1> room;
    for (const epoll_event &ready : epoll_ready(epoll_set, room)) {
        if (ready.data.ptr)
            linuxraw_poll_pad(*static_cast<linuxraw_pad *>(ready.data.ptr));
        else
            handle_plugged_pad();
    }
}

} // namespace

constinit const input_device_driver_t linuxraw_joypad = joypad_with_queries<linuxraw_pads>({
    .init = linuxraw_joypad_init,
    .destroy = linuxraw_joypad_destroy,
    .poll = linuxraw_joypad_poll,
    .ident = "linuxraw",
});
