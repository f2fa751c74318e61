/*
 * Serves libudev's calls from memory, so that a driver finds and watches fake_evdev objects
 * instead of real hardware. Constructing one lists it in `plugged` and queues an "add" with the
 * receiving monitors; destroying it unlists it and queues a "remove". A scan hands out node paths,
 * which udev_device_new_from_syspath turns back into a device. Capability requests come to
 * answer() through the hook, while events travel through the node.
 */
#include "fake_evdev.h"

#include "support/test_files.h"

#include <cstring>
#include <deque>
#include <libudev.h>
#include <list>
#include <sys/eventfd.h>
#include <unistd.h>

struct udev {};

struct udev_device {
    evdev_description is;
    std::string path;
    // Borrowed, so notify() needs a string that outlives the queue, such as a literal. Null for a
    // device opened by path.
    const char *action;
};

struct udev_monitor {
    // As a semaphore, one read takes one off the count, so the descriptor stays readable while
    // devices are queued.
    int news = eventfd(0, EFD_SEMAPHORE);
    std::deque<udev_device> queue;
};

struct udev_list_entry {
    std::string path;
    udev_list_entry *next;
};

struct udev_enumerate {
    std::string property;
    // A list, because `next` points at entries, which must not move when another is put in front.
    std::list<udev_list_entry> entries;
};

namespace {

std::vector<const fake_evdev *> plugged;
std::set<udev_monitor *> monitors;

std::string next_path()
{
    static int count = 0;
    return test::scratch_path("dev/input/event" + std::to_string(count++));
}

void set_bit(void *bits, unsigned code)
{
    // Code 30 sets bit 6 of byte 3. Bits already in the buffer stay.
    static_cast<uint8_t *>(bits)[code / 8] |= 1 << code % 8;
}

} // namespace

fake_evdev::fake_evdev(evdev_description description)
    : is(std::move(description)), node(next_path()),
      hook(node.path,
           [this](unsigned request, void *argument) { return answer(request, argument); })
{
    plugged.push_back(this);
    notify("add");
}

fake_evdev::~fake_evdev()
{
    std::erase(plugged, this);
    notify("remove");
}

void fake_evdev::send(uint16_t type, uint16_t code, int32_t value) const
{
    node.send(input_event{.type = type, .code = code, .value = value});
}

void fake_evdev::notify(const char *action) const
{
    for (udev_monitor *monitor : monitors) {
        monitor->queue.push_back({is, node.path, action});
        eventfd_write(monitor->news, 1);
    }
}

bool fake_evdev::answer(unsigned request, void *argument)
{
    // The request carries the caller's buffer length. Putting it back into the macros makes them
    // match whatever length the driver chose.
    const size_t size = _IOC_SIZE(request);
    if (request == EVIOCGNAME(size)) {
        std::strncpy(static_cast<char *>(argument), is.name.c_str(), size);
    } else if (request == EVIOCGBIT(0, size)) {
        set_bit(argument, is.keys.empty() ? EV_SYN : EV_KEY);
    } else if (request == EVIOCGBIT(EV_KEY, size)) {
        for (const unsigned code : is.keys)
            set_bit(argument, code);
    } else if (request == EVIOCGBIT(EV_ABS, size)) {
        for (const auto &axis : is.axes)
            set_bit(argument, axis.first);
    } else if (request == EVIOCGBIT(EV_FF, size)) {
        set_bit(argument, FF_RUMBLE);
    } else if (request == EVIOCGEFFECTS) {
        *static_cast<int *>(argument) = is.effects;
    } else if (request == EVIOCSFF) {
        ff_effect &effect = *static_cast<ff_effect *>(argument);
        // Stored before the id is filled in: a new effect is kept here with -1, while the caller
        // gets 11 for the first upload. An effect that comes with an id keeps it.
        uploads.push_back(effect);
        if (effect.id == -1)
            effect.id = 10 + uploads.size();
    } else {
        // Axis requests are numbered upwards from axis 0, so the difference is the axis. A lower
        // number wraps to a huge one and finds nothing.
        const auto axis = is.axes.find(_IOC_NR(request) - _IOC_NR(EVIOCGABS(0)));
        if (axis == is.axes.end())
            return false;
        *static_cast<input_absinfo *>(argument) = axis->second;
    }
    return true;
}

// ---- libudev

// clang-format off
udev *udev_new() { return new udev; }
udev *udev_unref(udev *context) { delete context; return nullptr; }

udev_monitor *udev_monitor_new_from_netlink(udev *, const char *) { return new udev_monitor; }
int udev_monitor_filter_add_match_subsystem_devtype(udev_monitor *, const char *, const char *) { return 0; }
int udev_monitor_enable_receiving(udev_monitor *monitor) { monitors.insert(monitor); return 0; }
int udev_monitor_get_fd(udev_monitor *monitor) { return monitor->news; }

udev_enumerate *udev_enumerate_new(udev *) { return new udev_enumerate; }
udev_enumerate *udev_enumerate_unref(udev_enumerate *list) { delete list; return nullptr; }
udev_list_entry *udev_list_entry_get_next(udev_list_entry *entry) { return entry->next; }
const char *udev_list_entry_get_name(udev_list_entry *entry) { return entry->path.c_str(); }

udev_device *udev_device_unref(udev_device *device) { delete device; return nullptr; }
const char *udev_device_get_devnode(udev_device *device) { return device->path.c_str(); }
const char *udev_device_get_action(udev_device *device) { return device->action; }
// clang-format on

udev_monitor *udev_monitor_unref(udev_monitor *monitor)
{
    // Taken out first, so that notify() cannot reach a deleted monitor.
    monitors.erase(monitor);
    close(monitor->news);
    delete monitor;
    return nullptr;
}

udev_device *udev_monitor_receive_device(udev_monitor *monitor)
{
    eventfd_t one;
    // Takes one off the count, to match the one device taken from the queue below; waits if the
    // count is zero.
    eventfd_read(monitor->news, &one);
    auto *device = new udev_device(monitor->queue.front());
    monitor->queue.pop_front();
    return device;
}

// The value is ignored, as having the property is enough. A second call replaces the first
// property.
int udev_enumerate_add_match_property(udev_enumerate *list, const char *property, const char *)
{
    list->property = property;
    return 0;
}

int udev_enumerate_scan_devices(udev_enumerate *list)
{
    // Going backwards and putting matches in front gives plugging order: with A plugged before B,
    // B goes in without a successor, then A goes in pointing at B.
    for (auto device = plugged.rbegin(); device != plugged.rend(); ++device) {
        if ((*device)->is.properties.contains(list->property))
            list->entries.push_front({(*device)->node.path, udev_enumerate_get_list_entry(list)});
    }
    return 0;
}

udev_list_entry *udev_enumerate_get_list_entry(udev_enumerate *list)
{
    return list->entries.empty() ? nullptr : &list->entries.front();
}

udev_device *udev_device_new_from_syspath(udev *, const char *path)
{
    for (const fake_evdev *device : plugged) {
        if (device->node.path == path)
            return new udev_device{device->is, path};
    }
    return nullptr;
}

const char *udev_device_get_property_value(udev_device *device, const char *property)
{
    return device->is.properties.contains(property) ? "1" : nullptr;
}

udev_device *udev_device_get_parent_with_subsystem_devtype(udev_device *device, const char *,
                                                           const char *)
{
    return device->is.usb_attributes.empty() ? nullptr : device;
}

const char *udev_device_get_sysattr_value(udev_device *device, const char *attribute)
{
    // Throws for an attribute that the description does not list.
    return device->is.usb_attributes.at(attribute).c_str();
}
