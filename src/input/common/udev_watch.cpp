#include "input/common/udev_watch.h"

#include "ruzidaze-common/string/stdstring.h"

#include <poll.h>

namespace {

// Takes over the device, which may be null.
std::optional<udev_node> node_of(udev_device *device)
{
    udev_node node = {.path = device ? udev_device_get_devnode(device) : nullptr};
    node.device.reset(device);
    if (!node.path)
        return std::nullopt;
    return node;
}

bool has_news(udev_monitor *monitor)
{
    pollfd request = {.fd = udev_monitor_get_fd(monitor), .events = POLLIN};
    return poll(&request, 1, 0) == 1 && (request.revents & POLLIN);
}

} // namespace

bool udev_node::is(const char *property) const
{
    return string_is_equal(udev_device_get_property_value(device.get(), property), "1");
}

std::optional<udev_watch> udev_watch_open()
{
    udev_watch watch;
    watch.context.reset(udev_new());
    if (!watch.context)
        return std::nullopt;

    watch.monitor.reset(udev_monitor_new_from_netlink(watch.context.get(), "udev"));
    if (watch.monitor) {
        udev_monitor_filter_add_match_subsystem_devtype(watch.monitor.get(), "input", nullptr);
        udev_monitor_enable_receiving(watch.monitor.get());
    }
    return watch;
}

bool udev_watch_for_each(const udev_watch &watch, const char *property,
                         const std::function<void(const udev_node &)> &visit)
{
    const udev_owner<udev_enumerate, udev_enumerate_unref> list(
        udev_enumerate_new(watch.context.get()));
    if (!list)
        return false;
    udev_enumerate_add_match_property(list.get(), property, "1");
    udev_enumerate_scan_devices(list.get());

    for (udev_list_entry *entry = udev_enumerate_get_list_entry(list.get()); entry;
         entry = udev_list_entry_get_next(entry)) {
        const char *sys_path = udev_list_entry_get_name(entry);
        if (const auto node = node_of(udev_device_new_from_syspath(watch.context.get(), sys_path)))
            visit(*node);
    }
    return true;
}

std::optional<udev_change> udev_watch_next_change(const udev_watch &watch)
{
    while (watch.monitor && has_news(watch.monitor.get())) {
        auto node = node_of(udev_monitor_receive_device(watch.monitor.get()));
        if (!node)
            continue;
        const std::string_view action = string_or_empty(udev_device_get_action(node->device.get()));
        if (action == "add" || action == "remove")
            return udev_change{std::move(*node), action == "add"};
    }
    return std::nullopt;
}
