// The default joypad driver: evdev pads found through udev, with hot-plugging and rumble. Buttons
// and axes are numbered in the order of their event codes; profiles rely on that numbering.
#include "input/common/joypad_state.h"

#include "input/common/device_node.h"
#include "input/common/udev_watch.h"
#include "input/input_autodetect.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"

#include <cstdlib>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace {

constexpr const char *JOYSTICK_PROPERTY = "ID_INPUT_JOYSTICK";
constexpr unsigned AXIS_CODES = ABS_MISC; // the codes from there on are no sticks or triggers
constexpr int MOTORS = 2;
constexpr size_t NAME_SIZE = 4096;

// Which event codes of one type a device has.
template <unsigned count> struct code_set {
    // One bit for each code, rounded up to whole bytes: the 768 codes of KEY_CNT take 96 bytes.
    std::array<uint8_t, (count + 7) / 8> bits = {};

    // Type 0 asks for the event types themselves instead of the codes of one type. On success the
    // ioctl returns a byte count, so any result from 0 up is good.
    bool read(int fd, unsigned type)
    {
        return ioctl(fd, EVIOCGBIT(type, sizeof bits), bits.data()) >= 0;
    }
    // Code 17 is bit 1 of byte 2. The code is not checked here and must be below count.
    bool has(unsigned code) const { return bits[code / 8] >> code % 8 & 1; }
};

struct capabilities {
    code_set<EV_CNT> types;
    code_set<KEY_CNT> keys;
    code_set<ABS_CNT> axes;
};

struct rumble_motor {
    int16_t effect = -1; // the kernel's id; -1 asks it for a new one
    uint16_t configured_strength = 0;
    uint16_t strength = 0; // 0 while it stands still
};

// One slot. It is free while fd is empty, and assigning an empty record frees it.
struct udev_pad {
    unique_fd fd;
    joypad_state state;
    std::string path;
    dev_t device = 0;
    // The number of each event code that has one.
    std::array<std::optional<uint8_t>, KEY_MAX> button_bind;
    // Holds only codes below AXIS_CODES, so take_event turns away higher ones before take_axis
    // looks them up.
    std::array<std::optional<uint8_t>, AXIS_CODES> axes_bind;
    // Indexed by axis number, not by event code.
    std::array<input_absinfo, joypad_state::AXES> absinfo = {};
    // Stays 0 until probe_rumble gets an answer, and udev_set_rumble refuses a pad while it is
    // below MOTORS. That covers free slots too.
    int num_effects = 0;
    std::array<rumble_motor, MOTORS> motors;
};

std::array<udev_pad, INPUT_MAX_PADS> udev_pads;
udev_watch watch;

// ---- Numbering and events

bool is_hat(unsigned code)
{
    return code >= ABS_HAT0X && code <= ABS_HAT3Y;
}

// Maps the device's own range to -INPUT_AXIS_MAX..INPUT_AXIS_MAX. With a range of 0 to 255, value
// 0 gives -32767, 128 gives 32896 - 32767 = 129, and 255 gives 32768, which the clamp brings down
// to 32767. The range must not be empty, or the division fails; number_axes numbers no such axis.
int16_t udev_compute_axis(const input_absinfo &info, int32_t value)
{
    // 64 bits, because both the difference and the product with UINT16_MAX can exceed 32.
    const int64_t range = int64_t{info.maximum} - info.minimum;
    const int64_t scaled = (int64_t{value} - info.minimum) * UINT16_MAX / range - INPUT_AXIS_MAX;
    return std::clamp<int64_t>(scaled, -INPUT_AXIS_MAX, INPUT_AXIS_MAX);
}

void number_buttons(udev_pad &pad, const capabilities &device)
{
    // Shared by both calls below, so the second range goes on where the first stopped. A pad with
    // two buttons from BTN_MISC up numbers them 0 and 1; if it also has KEY_UP, that becomes 0 and
    // they move to 1 and 2.
    unsigned count = 0;
    const auto number_codes = [&](unsigned first, unsigned last) {
        for (unsigned code = first; code <= last && count < joypad_state::BUTTONS; code++) {
            if (device.keys.has(code))
                pad.button_bind[code] = count++;
        }
    };
    number_codes(KEY_UP, KEY_DOWN); // some D-pads send cursor keys
    // KEY_MAX itself is left out because button_bind has no entry for it.
    number_codes(BTN_MISC, KEY_MAX - 1);
}

void number_axes(udev_pad &pad, const capabilities &device)
{
    unsigned count = 0;
    for (unsigned code = 0; code < AXIS_CODES && count < joypad_state::AXES; code++) {
        // Filled in place before the axis is accepted. A rejected axis does not raise count, so
        // the next candidate overwrites its record.
        input_absinfo &info = pad.absinfo[count];
        if (is_hat(code) || !device.axes.has(code) ||
            ioctl(pad.fd.get(), EVIOCGABS(code), &info) < 0 || info.maximum <= info.minimum)
            continue;
        // Start from the present position: evdev reports changes only, and a resting axis might
        // send nothing for a long time.
        pad.state.axes[count] = udev_compute_axis(info, info.value);
        pad.axes_bind[code] = count++;
    }
}

// The code must be below AXIS_CODES. Hat codes come in x and y pairs: ABS_HAT1Y is 3 past
// ABS_HAT0X, so it sets y of hat 1. Hat values are stored unscaled.
void take_axis(udev_pad &pad, unsigned code, int32_t value)
{
    if (is_hat(code)) {
        hat_position &hat = pad.state.hats[(code - ABS_HAT0X) / 2];
        ((code - ABS_HAT0X) % 2 == 0 ? hat.x : hat.y) = static_cast<int8_t>(value);
    } else if (const auto number = pad.axes_bind[code]) {
        pad.state.axes[*number] = udev_compute_axis(pad.absinfo[*number], value);
    }
}

void take_event(udev_pad &pad, const input_event &event)
{
    // The range checks come first because the code indexes the bind arrays. Events of other types,
    // such as EV_SYN, fall through unused.
    if (event.type == EV_ABS && event.code < AXIS_CODES)
        take_axis(pad, event.code, event.value);
    else if (event.type == EV_KEY && event.code < KEY_MAX && pad.button_bind[event.code])
        pad.state.set_button(*pad.button_bind[event.code], event.value != 0);
}

// ---- Plugging

int32_t usb_id(const udev_node &node, const char *attribute)
{
    // The parent belongs to the node's device and must not be released here.
    udev_device *usb =
        udev_device_get_parent_with_subsystem_devtype(node.device.get(), "usb", "usb_device");
    const char *text = usb ? udev_device_get_sysattr_value(usb, attribute) : nullptr;
    // The ids are hexadecimal text without a prefix: "0a1b" gives 2587. A pad that is not on USB
    // gets 0, which no profile's id matches.
    return text ? std::strtol(text, nullptr, 16) : 0;
}

void probe_rumble(udev_pad &pad, unsigned slot)
{
    code_set<FF_CNT> effects;
    if (!effects.read(pad.fd.get(), EV_FF))
        return;
    if (effects.has(FF_RUMBLE))
        KESTA_LOG("[udev]: Pad #%u (%s) supports force feedback.\n", slot, pad.path.c_str());
    // The number of effects the device can hold at once. Each motor needs one of its own.
    if (ioctl(pad.fd.get(), EVIOCGEFFECTS, &pad.num_effects) >= 0)
        KESTA_LOG("[udev]: Pad #%u (%s) supports %d force feedback effects.\n", slot,
                  pad.path.c_str(), pad.num_effects);
}

void announce(unsigned slot, const udev_node &node, bool hotplugged)
{
    // The name is a view into the slot, so open_pad must have filled the slot before.
    const autoconfig_params_t params = {
        .name = udev_pads[slot].state.name,
        .idx = slot,
        .vid = usb_id(node, "idVendor"),
        .pid = usb_id(node, "idProduct"),
    };
    KESTA_LOG("[udev]: Plugged pad: %s (%04x:%04x) on port #%u.\n",
              udev_pads[slot].state.name.c_str(), params.vid, params.pid, slot);

    // A named pad gets its message from the autoconfiguration. A nameless one is shown by its
    // path, and only if it was plugged in while running.
    if (!params.name.empty()) {
        config_get_ptr()->input.vid[slot] = params.vid;
        config_get_ptr()->input.pid[slot] = params.pid;
        input_config_set_device_name(slot, params.name);
        input_config_autoconfigure_joypad(params);
    } else if (hotplugged) {
        const std::string notice = input_config_announce_pad(slot, node.path);
        KESTA_LOG("[udev]: %s\n", notice.c_str());
    }
}

// False, with the slot left free, for a node that cannot be read or has no buttons.
bool open_pad(unsigned slot, const char *path, dev_t device_number)
{
    // Write access is needed because play_effect starts and stops rumble by writing events to the
    // node.
    unique_fd fd = device_node_open(path, O_RDWR);
    capabilities device;
    if (!fd || !device.types.read(fd.get(), 0) || !device.keys.read(fd.get(), EV_KEY) ||
        !device.axes.read(fd.get(), EV_ABS) || !device.types.has(EV_KEY))
        return false;

    // Zeroed and one byte longer than the ioctl may fill, so the name is always terminated.
    char name[NAME_SIZE] = {};
    if (ioctl(fd.get(), EVIOCGNAME(sizeof name - 1), name) < 0) {
        KESTA_ERR("[udev]: Failed to get pad name: %s.\n",
                  config_get_ptr()->input.device_names[slot].c_str());
        KESTA_ERR("[udev]: Failed to add pad: %s.\n", path);
        return false;
    }

    udev_pad &pad = udev_pads[slot];
    // Replaces the whole record, so no bind, axis range or rumble effect of an earlier pad
    // survives. It must come before the numbering, which fills the new record and queries the axes
    // through its fd.
    pad = {.fd = std::move(fd), .state = {.name = name}, .path = path, .device = device_number};
    number_buttons(pad, device);
    number_axes(pad, device);
    return true;
}

void udev_check_device(const udev_node &node, bool hotplugged)
{
    struct stat status;
    if (stat(node.path, &status) != 0)
        return;
    // The device number finds the same pad even under another path. Testing fd as well keeps free
    // slots, whose number is 0, out of the comparison.
    const auto is_same = [&](const udev_pad &pad) {
        return pad.fd && pad.device == status.st_rdev;
    };
    if (std::ranges::any_of(udev_pads, is_same)) {
        KESTA_LOG("[udev]: Device ID %u is already plugged.\n",
                  static_cast<unsigned>(status.st_rdev));
        return;
    }

    const auto is_free = [](const udev_pad &pad) { return !pad.fd; };
    // The lowest free slot, or the array's size when all are taken; open_pad must not be called
    // with that.
    const unsigned slot = std::ranges::find_if(udev_pads, is_free) - udev_pads.begin();
    if (slot == udev_pads.size() || !open_pad(slot, node.path, status.st_rdev))
        return;
    announce(slot, node, hotplugged);
    probe_rumble(udev_pads[slot], slot);
}

void remove_pad(const char *path)
{
    // By path rather than device number, since a node that has gone can no longer be passed to
    // stat.
    const auto pad = std::ranges::find(udev_pads, path, &udev_pad::path);
    if (pad == udev_pads.end())
        return;
    // Must come before the slot is cleared, as it still uses the pad's name.
    input_config_autoconfigure_disconnect(pad - udev_pads.begin(), pad->state.name);
    *pad = {};
}

// ---- Rumble

bool upload_effect(udev_pad &pad, zelto_rumble_effect which, uint16_t strength)
{
    rumble_motor &motor = pad.motors[which];
    ff_effect effect = {};
    effect.type = FF_RUMBLE;
    // With the id of an earlier upload the kernel changes that effect in place instead of using up
    // another.
    effect.id = motor.effect;
    // Each motor has its own effect with the other magnitude at 0, so the two can run
    // independently.
    effect.u.rumble.strong_magnitude = which == ZELTO_RUMBLE_STRONG ? strength : 0;
    effect.u.rumble.weak_magnitude = which == ZELTO_RUMBLE_WEAK ? strength : 0;
    if (ioctl(pad.fd.get(), EVIOCSFF, &effect) < 0)
        return false;
    // Noted only after success, so a failed upload is tried again on the next call.
    motor.effect = effect.id;
    motor.configured_strength = strength;
    return true;
}

bool play_effect(const udev_pad &pad, const rumble_motor &motor, bool play)
{
    input_event event = {};
    event.type = EV_FF;
    event.code = motor.effect;
    event.value = play;
    return write(pad.fd.get(), &event, sizeof event) == sizeof event;
}

// Uploads and plays only what has changed. From 0 to 20000 it uploads and starts, on to 30000 it
// only uploads, and down to 0 it only stops. Back at 30000 it just starts, because the effect
// still holds that strength.
bool udev_set_rumble(unsigned slot, zelto_rumble_effect effect, uint16_t strength)
{
    if (slot >= udev_pads.size() || udev_pads[slot].num_effects < MOTORS ||
        (effect != ZELTO_RUMBLE_STRONG && effect != ZELTO_RUMBLE_WEAK))
        return false;
    udev_pad &pad = udev_pads[slot];
    rumble_motor &motor = pad.motors[effect];

    const bool play = strength != 0;
    if (play && strength != motor.configured_strength && !upload_effect(pad, effect, strength)) {
        KESTA_ERR("Failed to set rumble effect on pad #%u.\n", slot);
        return false;
    }
    if (play != (motor.strength != 0) && !play_effect(pad, motor, play)) {
        KESTA_ERR("[udev]: Failed to play rumble effect #%u on pad #%u.\n", effect, slot);
        return false;
    }
    // Left unchanged by the failures above, so a repeated request tries again.
    motor.strength = strength;
    return true;
}

// ---- The driver

void udev_joypad_destroy()
{
    for (udev_pad &pad : udev_pads)
        pad = {};
    watch.monitor.reset();
    watch.context.reset();
}

bool udev_joypad_init(void *)
{
    auto opened = udev_watch_open();
    const auto add = [](const udev_node &node) { udev_check_device(node, false); };
    if (!opened || !udev_watch_for_each(*opened, JOYSTICK_PROPERTY, add))
        return false;
    // Kept only once listing the pads has succeeded; otherwise the local watch goes out of scope.
    watch = std::move(*opened);
    return true;
}

// Takes plugging changes before events, so a new pad is read in the same call and a removed one is
// no longer read.
void udev_joypad_poll()
{
    while (const auto change = udev_watch_next_change(watch)) {
        if (!change->node.is(JOYSTICK_PROPERTY))
            continue;
        KESTA_LOG("[udev]: Hotplug %s: %s.\n", change->added ? "add" : "remove", change->node.path);
        if (change->added)
            udev_check_device(change->node, true);
        else
            remove_pad(change->node.path);
    }
    for (udev_pad &pad : udev_pads) {
        if (pad.fd)
            device_node_read_events<input_event>(
                pad.fd, [&](const input_event &event) { take_event(pad, event); });
    }
}

} // namespace

// The functions above are private to this file and reached through this table. constinit has it
// ready before any dynamic initialisation runs.
constinit const input_device_driver_t udev_joypad = joypad_with_queries<udev_pads>({
    .init = udev_joypad_init,
    .destroy = udev_joypad_destroy,
    .poll = udev_joypad_poll,
    .set_rumble = udev_set_rumble,
    .ident = "udev",
});
