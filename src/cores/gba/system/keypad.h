// The ten keys, and two turbo buttons for A and B.
#pragma once

#include "api/ruzidaze.h"

#include <cstdint>

namespace gba {

constexpr uint32_t ALL_KEYS = 0x3FF;

extern zelto_input_state_t input_state_cb;

// A state holds the whole record.
struct keypad_record {
    uint32_t key = 0;        // the buttons held at the last update
    bool turbo_phase = true; // whether a turbo button presses its key at the next update
};
extern keypad_record keypad;

// Reads the joypad into KEYINPUT, for the next frame, and requests the keypad interrupt.
void update_input();

void input_write_mem_savestate();
void input_read_mem_savestate();

} // namespace gba
