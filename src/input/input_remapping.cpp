/*
 * Each user's table is indexed by what the core asks for and holds what answers it.
 * input_remapping_state looks queries up there, and the load and save functions move the tables
 * between the settings and a file. An entry that maps to itself is not stored, so loading a file
 * changes only the entries it names; for the file alone to count, input_remapping_set_defaults has
 * to run first.
 */
#include "input/input_remapping.h"

#include "input/input_config.h"
#include "input/input_driver.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/string_format.h"

namespace {

// An axis entry's place, and its value, count the axes in this order.
constexpr const char *AXIS_NAMES[INPUT_REMAP_AXIS_COUNT] = {"l_x", "l_y", "r_x", "r_y"};
constexpr unsigned FIRST_AXIS_ENTRY = KESTA_JOYPAD_BUTTON_COUNT;

// The value that maps an entry to itself. Axis values count from 0 again, so entry 18, the right
// stick's X axis, has the identity 2.
unsigned identity(unsigned entry)
{
    return entry < FIRST_AXIS_ENTRY ? entry : entry - FIRST_AXIS_ENTRY;
}

unsigned value_limit(unsigned entry)
{
    return entry < FIRST_AXIS_ENTRY ? unsigned{KESTA_JOYPAD_BUTTON_COUNT} : INPUT_REMAP_AXIS_COUNT;
}

// Users count from 0 here and from 1 in the file: user 0 with "l_x" gives "input_player1_l_x".
std::string user_key(unsigned user, const char *name)
{
    return string_format("input_player%u_%s", user + 1, name);
}

std::string entry_key(unsigned user, unsigned entry)
{
    return user_key(user, entry < FIRST_AXIS_ENTRY ? input_config_bind_map_get_base(entry)
                                                   : AXIS_NAMES[entry - FIRST_AXIS_ENTRY]);
}

std::string device_key(unsigned user)
{
    return string_format("input_ruzidaze_device_p%u", user + 1);
}

void read_number(const config_file_t &conf, const std::string &key, unsigned &value)
{
    // A missing key leaves `value` as it was. A negative number wraps to a huge unsigned one,
    // which the range check for table entries then rejects.
    if (int number = 0; config_get_int(conf, key, number))
        value = number;
}

void load_user(const config_file_t &conf, input_settings &input, unsigned user)
{
    for (unsigned entry = 0; entry < INPUT_REMAP_ENTRY_COUNT; entry++) {
        // Starts out of range, so that a missing entry fails the test below just like a bad one.
        unsigned value = value_limit(entry);
        read_number(conf, entry_key(user, entry), value);
        if (value < value_limit(entry))
            input.remap_ids[user][entry] = value;
    }
    read_number(conf, user_key(user, "joypad_index"), input.joypad_map[user]);
    read_number(conf, user_key(user, "analog_dpad_mode"), input.analog_dpad_mode[user]);
    // A device that is marked as set already takes precedence over the file.
    if (!global_get_ptr()->has_set.ruzidaze_device[user])
        read_number(conf, device_key(user), input.ruzidaze_device[user]);
}

void store_user(config_file_t &conf, const input_settings &input, unsigned user)
{
    for (unsigned entry = 0; entry < INPUT_REMAP_ENTRY_COUNT; entry++) {
        const unsigned value = input.remap_ids[user][entry];
        // Removed and not merely skipped, since the file being updated may still hold an older
        // remap of this entry.
        if (value == identity(entry))
            config_unset(conf, entry_key(user, entry));
        else
            config_set_int(conf, entry_key(user, entry), value);
    }
    config_set_int(conf, device_key(user), input.ruzidaze_device[user]);
    config_set_int(conf, user_key(user, "analog_dpad_mode"), input.analog_dpad_mode[user]);
}

} // namespace

bool input_remapping_load_file(const config_file_t &conf, std::string_view path)
{
    if (path.empty())
        return false;
    global_get_ptr()->name.remapfile = path;
    for (unsigned user = 0; user < INPUT_MAX_USERS; user++)
        load_user(conf, config_get_ptr()->input, user);
    return true;
}

bool input_remapping_save_file(std::string_view name)
{
    const settings_t &settings = *config_get_ptr();
    const std::string path =
        fill_pathname_join(settings.input_remapping_directory, std::string(name) + ".rmp");

    const auto conf = config_file_new_for_update(path);
    if (!conf)
        return false;
    // Entries of users beyond the current count stay in the file as they are.
    for (unsigned user = 0; user < input_user_count(); user++)
        store_user(*conf, settings.input, user);
    return config_file_write(*conf, path);
}

void input_remapping_set_defaults()
{
    for (auto &table : config_get_ptr()->input.remap_ids) {
        for (unsigned entry = 0; entry < INPUT_REMAP_ENTRY_COUNT; entry++)
            table[entry] = identity(entry);
    }
}

void input_remapping_state(unsigned port, unsigned device, unsigned &index, unsigned &id)
{
    if (port >= INPUT_MAX_USERS)
        return;
    const auto &table = config_get_ptr()->input.remap_ids[port];
    if (device == ZELTO_DEVICE_JOYPAD && id < KESTA_JOYPAD_BUTTON_COUNT) {
        id = table[id];
    } else if (device == ZELTO_DEVICE_ANALOG && index < 2 && id < 2) {
        // If entry 16 + 2 * 1 + 0 = 18 holds 1, a query for the right stick's X axis becomes index
        // 0, id 1: the left stick's Y axis.
        const unsigned source = table[FIRST_AXIS_ENTRY + 2 * index + id];
        index = source >> 1 & 1;
        id = source & 1;
    }
}
