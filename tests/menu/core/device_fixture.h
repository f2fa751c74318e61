// The real menu with devices that the test works by hand, and a clock that only the test moves.
// Keys and pad buttons reach the menu through the first user's binds, as those of a real driver do.
#pragma once

#include "input/input_driver.h"
#include "support/menu_fixture.h"

#include <array>
#include <set>

class DeviceTest : public MenuTest {
protected:
    static constexpr int64_t SECOND = 1'000'000;
    static constexpr int64_t FRAME = 16'667;

    struct pad_t {
        std::set<uint16_t> joykeys; // buttons and hat directions
        std::array<int16_t, 32> axes;
    };

    static inline std::array<pad_t, INPUT_MAX_PADS> pads;
    static inline std::set<unsigned> mouse_buttons; // by their ids; the wheel's too
    static inline struct {
        int16_t x, y; // of the mouse in pixels, of the pointer from -32767 to 32767
        bool touching, back;
    } position;

    // Nothing held, moved or queued by an earlier test.
    void SetUp() override;

    // As in MenuTest, with the devices plugged in.
    void open_menu(const std::string &lines = "");
    void open_quick_menu(const std::string &lines = "");

    // Runs passes 1/60 s apart.
    void frames(unsigned count, zelto_input_t held = 0);

    // Lets time go by: without a pass, or with one at its end.
    static void pass_time(int64_t microseconds);
    void wait(int64_t microseconds);

    // Each holds its key or button for two passes, and lets it go for two more.
    void strike(zelto_key key);
    void push(uint16_t joykey, unsigned pad = 0);

    // A key event that the driver's next poll reports.
    static void queue_key(bool down, zelto_key key);

    // Whether keys are kept from the binds and the hotkeys.
    static bool keyboard_is_captured();

    // The text of the message box in the last pass, and how often the menu has been drawn.
    static std::string box();
    static inline unsigned pictures;

    // Replaces the rows of the current screen.
    static void list_rows(const texts &names, size_t directories = 0);

private:
    static void plug_in();
    static int16_t device_state(unsigned device, unsigned id);
};
