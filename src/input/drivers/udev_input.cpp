// The default driver: keyboards, mice and touchpads, read straight from their evdev nodes. It keeps
// no pointer position, so the "pointer" is only the motion of the latest poll.
#include "input/common/keyboard_driver.h"

#include "frontend/program_traits.h"
#include "input/common/device_node.h"
#include "input/common/epoll_set.h"
#include "input/common/linux_terminal.h"
#include "input/common/mouse_state.h"
#include "input/common/polled_keys.h"
#include "input/common/udev_watch.h"
#include "input/input_keyboard.h"
#include "runtime/log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <linux/input.h>
#include <list>
#include <sys/ioctl.h>

namespace {

// The mouse motion of a finger that crosses the whole touchpad.
constexpr float TOUCHPAD_SWEEP = 500;

struct udev_input_t;
struct udev_input_device_t;

struct device_class {
    const char *property;
    const char *word;
    const char *listing_failed;
    void (*handle)(udev_input_t &input, udev_input_device_t &device, const input_event &event);
};

struct touchpad_axis {
    input_absinfo info = {};
    std::optional<float> position; // 0 to 1; unknown when a finger has just come down
};

struct udev_input_device_t {
    unique_fd fd;
    std::string devnode;
    const device_class *kind;
    // Of a touchpad.
    touchpad_axis x, y;
    bool touch = false;
};

struct udev_input_t {
    keyboard_driver_pads pads;
    udev_watch watch;
    unique_fd epoll;
    std::list<udev_input_device_t> devices; // the epoll set holds their addresses
    polled_keys<KEY_CNT> keys;
    mouse_state mouse;

    bool is_down(unsigned sym) const { return keys.is_down(sym); }
};

using shared = keyboard_driver<udev_input_t>;

// ---- Events

void udev_handle_keyboard(udev_input_t &input, udev_input_device_t &, const input_event &event)
{
    if (event.type != EV_KEY || event.code >= KEY_CNT)
        return;
    const bool down = event.value != 0; // 2 is a repeat
    if (down)
        input.keys.went_down(event.code);
    else
        input.keys.went_up(event.code);

    if (program_traits.udev_reports_key_events) {
        const zelto_key key = input_keymaps_translate_keysym_to_zk(event.code);
        input_keyboard_event(down, key, input_keyboard_character(key), ZELTOKMOD_NONE,
                             ZELTO_DEVICE_KEYBOARD);
    }
}

void take_mouse_button(mouse_state &mouse, unsigned code, bool down)
{
    if (code == BTN_LEFT)
        mouse.left = down;
    else if (code == BTN_RIGHT)
        mouse.right = down;
    else if (code == BTN_MIDDLE)
        mouse.middle = down;
}

void take_mouse_motion(mouse_motion &motion, unsigned code, int32_t amount)
{
    switch (code) {
    case REL_X:
        motion.x += static_cast<int16_t>(amount);
        break;
    case REL_Y:
        motion.y += static_cast<int16_t>(amount);
        break;
    case REL_WHEEL:
        motion.wheel_up |= amount == 1;
        motion.wheel_down |= amount == -1;
        break;
    case REL_HWHEEL:
        motion.horizontal_wheel_up |= amount == 1;
        motion.horizontal_wheel_down |= amount == -1;
        break;
    }
}

void udev_handle_mouse(udev_input_t &input, udev_input_device_t &, const input_event &event)
{
    if (event.type == EV_KEY)
        take_mouse_button(input.mouse, event.code, event.value != 0);
    else if (event.type == EV_REL)
        take_mouse_motion(input.mouse.motion, event.code, event.value);
}

// Returns the mouse motion that the new position amounts to.
int16_t move_finger(touchpad_axis &axis, int32_t value)
{
    const float range = static_cast<float>(axis.info.maximum) - axis.info.minimum;
    if (range == 0)
        return 0;
    const float position = (static_cast<float>(value) - axis.info.minimum) / range;
    const float before = std::exchange(axis.position, position).value_or(position);
    return static_cast<int16_t>(std::llround((position - before) * TOUCHPAD_SWEEP));
}

void udev_handle_touchpad(udev_input_t &input, udev_input_device_t &pad, const input_event &event)
{
    if (event.type == EV_KEY && event.code == BTN_TOUCH) {
        pad.touch = event.value != 0;
        pad.x.position = pad.y.position = std::nullopt;
    } else if (event.type == EV_ABS && pad.touch && event.code == ABS_X) {
        input.mouse.motion.x += move_finger(pad.x, event.value);
    } else if (event.type == EV_ABS && pad.touch && event.code == ABS_Y) {
        input.mouse.motion.y += move_finger(pad.y, event.value);
    }
}

// ---- Devices

constexpr device_class KEYBOARD = {"ID_INPUT_KEYBOARD", "keyboard", "Failed to open keyboard.",
                                   udev_handle_keyboard};
constexpr device_class MOUSE = {"ID_INPUT_MOUSE", "mouse", "Failed to open mouse.",
                                udev_handle_mouse};
constexpr device_class TOUCHPAD = {"ID_INPUT_TOUCHPAD", "touchpad", "Failed to open touchpads.",
                                   udev_handle_touchpad};

// Returns 0 or the system's error.
int add_device(udev_input_t &input, const char *path, const device_class &kind)
{
    udev_input_device_t device = {.devnode = path, .kind = &kind};
    device.fd = device_node_open(device.devnode, O_RDONLY);
    if (!device.fd)
        return errno;
    if (&kind == &TOUCHPAD && (ioctl(device.fd.get(), EVIOCGABS(ABS_X), &device.x.info) < 0 ||
                               ioctl(device.fd.get(), EVIOCGABS(ABS_Y), &device.y.info) < 0))
        return errno;

    udev_input_device_t &added = input.devices.emplace_back(std::move(device));
    epoll_add(input.epoll, added.fd.get(), &added);
    return 0;
}

// A node of two classes is opened once for each.
bool open_devices(udev_input_t &input, const device_class &kind)
{
    const bool listed = udev_watch_for_each(input.watch, kind.property, [&](const udev_node &node) {
        KESTA_LOG("[udev] Adding device %s as type %s.\n", node.path, kind.property);
        if (const int error = add_device(input, node.path, kind))
            KESTA_ERR("[udev] Failed to open device: %s (%s).\n", node.path, std::strerror(error));
    });
    if (!listed)
        KESTA_ERR("%s\n", kind.listing_failed);
    return listed;
}

const device_class *classify(const udev_node &node)
{
    for (const device_class *kind : {&KEYBOARD, &TOUCHPAD, &MOUSE}) {
        if (node.is(kind->property))
            return kind;
    }
    return nullptr;
}

void handle_hotplug(udev_input_t &input, const udev_change &change)
{
    const device_class *kind = classify(change.node);
    if (!kind)
        return;
    const char *path = change.node.path;
    KESTA_LOG("[udev]: Hotplug %s %s: %s.\n", change.added ? "add" : "remove", kind->word, path);
    if (change.added)
        add_device(input, path, *kind);
    else
        input.devices.remove_if([&](const auto &device) { return device.devnode == path; });
}

// ---- The driver

void *udev_input_init()
{
    auto watch = udev_watch_open();
    if (!watch) {
        KESTA_ERR("Failed to create udev handle.\n");
        return nullptr;
    }
    auto input = std::make_unique<udev_input_t>();
    input->watch = std::move(*watch);
    input->epoll = epoll_new();
    if (!input->epoll) {
        KESTA_ERR("Failed to create epoll FD.\n");
        return nullptr;
    }

    for (const device_class *kind : {&KEYBOARD, &MOUSE, &TOUCHPAD}) {
        if (!open_devices(*input, *kind))
            return nullptr;
    }
    if (input->devices.empty())
        KESTA_WARN("[udev]: Couldn't open any keyboard, mouse or touchpad. Are permissions set "
                   "correctly for /dev/input/event*?\n");

    input->pads.open(input.get());
    input_keymaps_init_keyboard_lut(kesta_key_map_linux);
    linux_terminal_disable_input(); // fails harmlessly where there is no console
    return input.release();
}

void udev_input_poll(void *data)
{
    udev_input_t &input = shared::of(data);
    input.mouse.motion = {};
    while (const auto change = udev_watch_next_change(input.watch))
        handle_hotplug(input, *change);

    std::array<epoll_event, 32> room;
    for (const epoll_event &ready : epoll_ready(input.epoll, room)) {
        auto &device = *static_cast<udev_input_device_t *>(ready.data.ptr);
        device_node_read_events<input_event>(device.fd, [&](const input_event &event) {
            device.kind->handle(input, device, event);
        });
    }
    input.keys.settle();
    input.mouse.window_x = input.mouse.motion.x;
    input.mouse.window_y = input.mouse.motion.y;
    input.pads.poll();
}

int16_t udev_input_state(void *data, const input_bind_tables *binds, unsigned port, unsigned device,
                         unsigned index, unsigned id)
{
    if (device == ZELTO_DEVICE_JOYPAD || device == ZELTO_DEVICE_ANALOG)
        return shared::pad_state(data, binds, port, device, index, id);
    if (device == ZELTO_DEVICE_KEYBOARD)
        return shared::key_is_down(data, id);
    return mouse_state_query(shared::of(data).mouse, device, index, id);
}

void udev_input_free(void *data)
{
    shared::of(data).pads.close();
    linux_terminal_restore_input();
    delete &shared::of(data);
}

uint64_t udev_input_capabilities(void *)
{
    return input_capabilities({ZELTO_DEVICE_JOYPAD, ZELTO_DEVICE_MOUSE, ZELTO_DEVICE_KEYBOARD,
                               ZELTO_DEVICE_LIGHTGUN, ZELTO_DEVICE_ANALOG});
}

} // namespace

constinit const input_driver_t input_udev = shared::complete({
    .init = udev_input_init,
    .poll = udev_input_poll,
    .input_state = udev_input_state,
    .free = udev_input_free,
    .get_capabilities = udev_input_capabilities,
    .ident = "udev",
    .grab_mouse = [](void *, bool) {},
    .grab_stdin = linux_terminal_grab_stdin,
});
