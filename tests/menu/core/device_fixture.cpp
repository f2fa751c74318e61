#include "menu/core/device_fixture.h"

#include "gfx/video_front.h"
#include "input/input_joypad.h"
#include "input/input_keyboard.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"

#include <utility>

namespace {

constexpr unsigned POINTER_BACK_ID = 0x10002;
constexpr char NO_CLOCK[] = "\nmenu_timedate_enable = false\n"; // it would redraw the menu

int64_t now = 1'000'000'000;
std::set<unsigned> keys;
std::vector<std::pair<bool, zelto_key>> key_events;
bool keys_blocked;

void poll_keyboard(void *)
{
    for (const auto &[down, key] : std::exchange(key_events, {})) {
        if (down)
            keys.insert(key);
        else
            keys.erase(key);
        input_keyboard_event(down, key, input_keyboard_character(key), 0, ZELTO_DEVICE_KEYBOARD);
    }
}

bool bind_is_held(unsigned id)
{
    const input_bind_table &binds = config_get_ptr()->input.binds[0];
    return (!keys_blocked && keys.contains(binds[id].key)) ||
           input_joypad_pressed(input_driver_get_joypad_driver(), 0, binds, id);
}

} // namespace

// The linker puts this in the place of zelto_get_time_usec().
extern "C" int64_t __wrap__Z19zelto_get_time_usecv()
{
    return now;
}

int16_t DeviceTest::device_state(unsigned device, unsigned id)
{
    switch (device) {
    case ZELTO_DEVICE_KEYBOARD:
        return keys.contains(id);
    case ZELTO_DEVICE_MOUSE:
        return mouse_buttons.contains(id);
    case KESTA_DEVICE_MOUSE_SCREEN:
        return id == ZELTO_DEVICE_ID_MOUSE_X ? position.x : position.y;
    case ZELTO_DEVICE_POINTER:
        if (id == ZELTO_DEVICE_ID_POINTER_PRESSED || id == POINTER_BACK_ID)
            return id == POINTER_BACK_ID ? position.back : position.touching;
        return id == ZELTO_DEVICE_ID_POINTER_X ? position.x : position.y;
    default:
        return 0;
    }
}

void DeviceTest::plug_in()
{
    static const input_device_driver_t joypad = {
        .button = [](unsigned pad, uint16_t key) { return pads.at(pad).joykeys.contains(key); },
        .axis = [](unsigned pad, uint32_t joyaxis) -> int16_t {
            if (joyaxis == JOYAXIS_NONE)
                return 0;
            const int16_t value = pads.at(pad).axes.at(joyaxis_number(joyaxis));
            return joyaxis_is_negative(joyaxis) == (value < 0) ? value : 0;
        }};
    static const auto scripted_bind = input_get_ptr()->key_pressed;
    static input_driver_t devices = *input_get_ptr();
    devices.poll = poll_keyboard;
    devices.input_state = [](void *, const input_bind_tables *, unsigned, unsigned device, unsigned,
                             unsigned id) { return device_state(device, id); };
    devices.key_pressed = [](void *data, unsigned id) {
        return scripted_bind(data, id) || bind_is_held(id);
    };
    devices.get_joypad_driver = [](void *) { return &joypad; };
    devices.keyboard_mapping_is_blocked = [](void *) { return keys_blocked; };
    devices.keyboard_mapping_set_block = [](void *, bool block) { keys_blocked = block; };
    *input_get_double_ptr() = &devices;

    static constexpr video_poke_interface_t counter = {
        .set_texture_frame = [](auto...) { pictures++; }};
    video_front.poke = &counter;
}

void DeviceTest::SetUp()
{
    MenuTest::SetUp();
    pads = {};
    mouse_buttons.clear();
    position = {};
    pictures = 0;
    keys.clear();
    key_events.clear();
    keys_blocked = false;
}

void DeviceTest::open_menu(const std::string &lines)
{
    ASSERT_NO_FATAL_FAILURE(MenuTest::open_menu(lines + NO_CLOCK));
    plug_in();
    frames(2);
}

void DeviceTest::open_quick_menu(const std::string &lines)
{
    ASSERT_NO_FATAL_FAILURE(MenuTest::open_quick_menu(lines + NO_CLOCK));
    plug_in();
    frames(2);
}

void DeviceTest::frames(unsigned count, zelto_input_t held)
{
    for (unsigned frame = 0; frame < count; frame++) {
        pass_time(FRAME);
        run(1, held);
    }
}

void DeviceTest::pass_time(int64_t microseconds)
{
    now += microseconds;
}

void DeviceTest::wait(int64_t microseconds)
{
    pass_time(microseconds);
    run();
}

void DeviceTest::strike(zelto_key key)
{
    for (const bool down : {true, false}) {
        queue_key(down, key);
        frames(2);
    }
}

void DeviceTest::push(uint16_t joykey, unsigned pad)
{
    pads[pad].joykeys.insert(joykey);
    frames(2);
    pads[pad].joykeys.erase(joykey);
    frames(2);
}

void DeviceTest::queue_key(bool down, zelto_key key)
{
    key_events.emplace_back(down, key);
}

bool DeviceTest::keyboard_is_captured()
{
    return keys_blocked;
}

std::string DeviceTest::box()
{
    return menu_handle()->menu_state.msg;
}

void DeviceTest::list_rows(const texts &names, size_t directories)
{
    file_list_t *list = menu_entries_get_selection_buf_ptr();
    menu_entries_ctl(MENU_ENTRIES_CTL_CLEAR, list);
    for (size_t row = 0; row < names.size(); row++) {
        menu_entries_push(list, names[row], "",
                          row < directories ? MENU_FILE_DIRECTORY : MENU_FILE_PLAIN, 0, 0);
    }
    menu_entries_ctl(MENU_ENTRIES_CTL_REFRESH, list);
}
