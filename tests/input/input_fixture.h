// The input front with a screen that only remembers, and with devices that the test works by hand.
#pragma once

#include "input/common/keyboard_driver.h"
#include "input/input_autodetect.h"
#include "input/input_config.h"
#include "input/input_keyboard.h"
#include "support/service_fixture.h"

#include "gfx/video_driver.h"
#include "input/common/joypad_state.h"
#include "input/overlay.h"

#include <optional>
#include <set>
#include <vector>

constexpr unsigned B = ZELTO_DEVICE_ID_JOYPAD_B;
constexpr unsigned A = ZELTO_DEVICE_ID_JOYPAD_A;
constexpr unsigned UP = ZELTO_DEVICE_ID_JOYPAD_UP;
constexpr unsigned RIGHT = ZELTO_DEVICE_ID_JOYPAD_RIGHT;

struct fake_screen {
    struct image {
        unsigned width;
        overlay_rect place;
        float alpha = -1;
    };
    video_viewport_t viewport = {100, 0, 200, 100, 400, 100};
    bool overlay_enabled = false;
    bool overlay_full_screen = false;
    std::vector<image> images;
};

struct fake_controls {
    struct finger {
        float x, y; // 0 to 1
    };
    keyboard_driver_pads pads;
    std::set<unsigned> keys; // Linux codes
    std::array<joypad_state, INPUT_MAX_PADS> joypads;
    std::vector<finger> fingers;
    unsigned pointer_device = 0; // the one last asked for

    bool is_down(unsigned sym) const { return keys.contains(sym); }
};

struct key_event {
    bool down;
    unsigned code;
    uint32_t character;
    uint16_t modifiers;

    bool operator==(const key_event &) const = default;
};

extern fake_screen screen;
extern fake_controls controls;
extern std::vector<key_event> core_key_events;

// No input driver runs yet.
class InputFixture : public test::service_fixture {
protected:
    InputFixture();
    ~InputFixture() override;

    static bool start(const char *driver, const char *joypad_driver);
    static void use_fake_controls();

    // What a core is told.
    static int button(unsigned id, unsigned port = 0);
    static int stick(unsigned index, unsigned id);
    static int query(unsigned device, unsigned id);

    static void write_profile(const std::string &name, const std::string &text);
    // All waiting on-screen messages, a line each. Takes them away.
    static std::string notices();

    // Starts a line of text, whose outcome goes to `lines`.
    const std::string *start_line();

    input_settings &input = settings().input;
    std::vector<std::optional<std::string>> lines;
};
