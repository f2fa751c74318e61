// Finding input devices through libudev: those that are there, and those that come and go.
#pragma once

#include <functional>
#include <libudev.h>
#include <memory>
#include <optional>

template <auto unref> struct udev_unreferencer {
    void operator()(auto *object) const { unref(object); }
};

template <typename Object, auto unref>
using udev_owner = std::unique_ptr<Object, udev_unreferencer<unref>>;

struct udev_watch {
    udev_owner<udev, udev_unref> context;
    udev_owner<udev_monitor, udev_monitor_unref> monitor; // without it there is no hot-plugging
};

// A device that has a node.
struct udev_node {
    udev_owner<udev_device, udev_device_unref> device;
    const char *path;

    // Whether a property such as "ID_INPUT_MOUSE" is set.
    bool is(const char *property) const;
};

struct udev_change {
    udev_node node;
    bool added; // or else removed
};

std::optional<udev_watch> udev_watch_open();

// Visits the devices that have the property. False when they cannot be listed.
bool udev_watch_for_each(const udev_watch &watch, const char *property,
                         const std::function<void(const udev_node &)> &visit);

// The next device that was plugged or unplugged, if any. Never waits.
std::optional<udev_change> udev_watch_next_change(const udev_watch &watch);
