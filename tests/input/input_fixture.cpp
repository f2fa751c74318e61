/*
 * Sets up the input front with a screen, pads and keys that are plain global state. The
 * constructor clears that state and installs the fake video driver; a test then either starts a
 * real driver by name with start() or puts the fake one in place with use_fake_controls(). After
 * that the helpers ask input_state() as a core would. The destructor shuts down whatever driver is
 * running.
 */
#include "input_fixture.h"

#include "gfx/video_front.h"
#include "ruzidaze-common/file/unique_fd.h"

#include <fcntl.h>

// Global, because the driver tables below hold plain functions without captures. The fixture
// resets all three before a test.
fake_screen screen;
fake_controls controls;
std::vector<key_event> core_key_events;

namespace {

const video_overlay_interface_t fake_overlay = {
    .enable = [](void *, bool enable) { screen.overlay_enabled = enable; },
    .load =
        [](void *, const texture_image *images, unsigned count) {
            // A new overlay replaces the old images, and their alpha is -1 until the front sets
            // one.
            screen.images.clear();
            for (const texture_image &image : std::span(images, count))
                screen.images.push_back({image.width});
            return true;
        },
    .vertex_geom =
        [](void *, unsigned image, float x, float y, float w, float h) {
            // Throws for an image that was not loaded.
            screen.images.at(image).place = {x, y, w, h};
        },
    .full_screen = [](void *, bool enable) { screen.overlay_full_screen = enable; },
    .set_alpha = [](void *, unsigned image, float alpha) { screen.images.at(image).alpha = alpha; },
};

const video_driver_t fake_video = {
    .ident = "fake",
    .viewport_info = [](void *, video_viewport_t *viewport) { *viewport = screen.viewport; },
    .overlay_interface = [](void *,
                            const video_overlay_interface_t **iface) { *iface = &fake_overlay; },
};

// A pad beyond the array throws, so a front that fails to check its pad number is noticed.
const input_device_driver_t fake_joypad = {
    .button = [](unsigned pad, uint16_t key) { return controls.joypads.at(pad).button(key); },
    .axis = [](unsigned pad, uint32_t axis) { return controls.joypads.at(pad).axis(axis); },
};

// Pointers are answered from `fingers`; the rest goes through the code that the keyboard drivers
// share, so binds are resolved as in a real one.
int16_t fake_state(void *data, const input_bind_tables *binds, unsigned port, unsigned device,
                   unsigned index, unsigned id)
{
    if (device != ZELTO_DEVICE_POINTER && device != KESTA_DEVICE_POINTER_SCREEN)
        return keyboard_driver<fake_controls>::pad_state(data, binds, port, device, index, id);

    controls.pointer_device = device;
    // Covers the pressed query too: a finger that is not there is simply up.
    if (index >= controls.fingers.size())
        return 0;
    if (id == ZELTO_DEVICE_ID_POINTER_PRESSED)
        return 1;
    const auto [x, y] = controls.fingers[index];
    // Maps 0 to -32767, 0.5 to 0 and 1 to 32767.
    return (id == ZELTO_DEVICE_ID_POINTER_X ? x : y) * 65534 - 32767;
}

const input_driver_t fake_input = keyboard_driver<fake_controls>::complete({
    .poll = [](void *) {},
    .input_state = fake_state,
});

} // namespace

InputFixture::InputFixture()
{
    screen = {};
    controls = {};
    core_key_events.clear();
    start_log();
    // Whatever the tests are started from, the drivers must not take over a real console.
    dup2(unique_fd(open("/dev/null", O_RDONLY)).get(), STDIN_FILENO);
    // The directory that write_profile() writes to.
    input.autoconfig_dir = test::scratch_path("profiles");
    video_front.current_video = &fake_video;
    video_front.data = &screen;

    zelto_keyboard_event_t *callback = nullptr;
    // Yields the address of the run loop's handler, so assigning through it installs the recorder.
    runloop_ctl(RUNLOOP_CTL_KEY_EVENT_GET, &callback);
    *callback = [](bool down, unsigned code, uint32_t character, uint16_t modifiers) {
        core_key_events.push_back({down, code, character, modifiers});
    };
}

InputFixture::~InputFixture()
{
    input_driver_ctl(KESTA_INPUT_CTL_DEINIT);
}

// The names must be in the settings before the driver is looked up, and the lookup must come
// before the start. False if the start fails.
bool InputFixture::start(const char *driver, const char *joypad_driver)
{
    settings().input.driver = driver;
    settings().input.joypad_driver = joypad_driver;
    input_driver_ctl(KESTA_INPUT_CTL_FIND_DRIVER);
    return input_driver_ctl(KESTA_INPUT_CTL_INIT);
}

void InputFixture::use_fake_controls()
{
    controls.pads.joypad = &fake_joypad;
    // Binds name keys by symbol while `controls.keys` holds Linux codes, so the table between them
    // is needed.
    input_keymaps_init_keyboard_lut(kesta_key_map_linux);
    *input_get_double_ptr() = &fake_input;
    *input_driver_get_data_ptr() = &controls;
}

int InputFixture::button(unsigned id, unsigned port)
{
    return input_state(port, ZELTO_DEVICE_JOYPAD, 0, id);
}

int InputFixture::stick(unsigned index, unsigned id)
{
    return input_state(0, ZELTO_DEVICE_ANALOG, index, id);
}

int InputFixture::query(unsigned device, unsigned id)
{
    return input_state(0, device, 0, id);
}

void InputFixture::write_profile(const std::string &name, const std::string &text)
{
    test::write_file(test::scratch_path("profiles/" + name), text);
}

// A message can come up several times in a row, so repeats are dropped: "a", "a", "b" gives two
// lines. Two equal messages in succession therefore count as one.
std::string InputFixture::notices()
{
    std::string all;
    for (std::string previous, text; !(text = shown_message()).empty(); previous = text) {
        if (text != previous)
            all += text + "\n";
    }
    return all;
}

const std::string *InputFixture::start_line()
{
    return input_keyboard_start_line(&lines, [](void *userdata, const char *text) {
        auto &outcomes = *static_cast<decltype(lines) *>(userdata);
        // A null text is kept apart from an empty one.
        outcomes.push_back(text ? std::optional<std::string>(text) : std::nullopt);
    });
}
