// Event devices that the udev drivers find and read. fake_evdev.cpp takes the place of libudev.
#pragma once

#include "support/fake_device.h"

#include <linux/input.h>
#include <map>
#include <set>
#include <vector>

struct evdev_description {
    std::set<std::string> properties; // such as "ID_INPUT_MOUSE"
    std::string name;
    std::set<unsigned> keys;
    std::map<unsigned, input_absinfo> axes;
    std::map<std::string, std::string> usb_attributes;
    int effects = 0;
};

// Is plugged in for as long as it lives; running drivers hear of both.
class fake_evdev {
public:
    explicit fake_evdev(evdev_description description);
    ~fake_evdev();

    void send(uint16_t type, uint16_t code, int32_t value) const;
    void notify(const char *action) const;

    evdev_description is;
    test::fake_node node;
    std::vector<ff_effect> uploads;

private:
    bool answer(unsigned request, void *argument);

    test::ioctl_hook hook;
};
