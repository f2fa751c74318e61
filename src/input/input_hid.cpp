/*
 * Keeps the list of HID drivers for lookup by index or name, and holds the data pointer of the one
 * that started, which callers fetch and pass to that driver's functions.
 */
#include "input/input_hid.h"

#include "runtime/driver_table.h"
#include "runtime/special_lists.h"

namespace {

const hid_driver_t *const hid_drivers[] = {&null_hid};

void *hid_data = nullptr;

} // namespace

const hid_driver_t *hid_driver_find_handle(int index)
{
    return driver_table_handle(hid_drivers, index);
}

const char *hid_driver_find_ident(int index)
{
    return driver_table_ident(hid_drivers, index);
}

std::string config_get_hid_driver_options()
{
    return char_list_new_special(STRING_LIST_INPUT_HID_DRIVERS);
}

const hid_driver_t *input_hid_init_first()
{
    for (const hid_driver_t *driver : hid_drivers) {
        // A null result means that the driver did not start, so hid_data ends up null when none
        // does.
        hid_data = driver->init();
        if (hid_data) {
            KESTA_LOG("Found HID driver: \"%s\".\n", driver->ident);
            return driver;
        }
    }
    return nullptr;
}

void *hid_driver_get_data()
{
    return hid_data;
}
