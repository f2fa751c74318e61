// A small deterministic core for testing the frontend. It takes any content in memory, except
// content that begins with "BAD", which it refuses.
//
// Its state is the record below, and its picture depends on the content and on all input so far.
// It plays a 1 kHz tone on the left and a 500 Hz tone on the right.
#pragma once

#include "api/ruzidaze.h"

#include <cstdint>
#include <string>
#include <vector>

namespace test_core {

constexpr unsigned WIDTH = 64;
constexpr unsigned HEIGHT = 48;
constexpr unsigned FRAME_RATE = 60;
constexpr unsigned SAMPLE_RATE = 48000;
constexpr unsigned PLAYERS = 2;

// Also the stored state and the exposed work memory: 16 little-endian bytes.
struct machine {
    uint32_t frame;
    uint32_t content_hash;
    uint32_t input_hash;       // of every frame's buttons since the start
    uint16_t buttons[PLAYERS]; // of the last frame; bit n is joypad id n
};

// Save memory. Byte 0 counts the frames in which player 1 held a button.
constexpr unsigned SAVE_SIZE = 256;

// The option "test_core_top_row" colours the picture's first row: red (default), green or blue.

// It claims the extensions "tst|bin", or those in the environment's TEST_CORE_EXTENSIONS.

// How the core behaves in a test's own process. Set it before the core starts.
struct behaviour_record {
    // Like the emulator cores, open the content itself. A program with this core does so when its
    // environment holds TEST_CORE_BY_PATH.
    bool by_path = false;
    bool exposes_memory = true; // the emulator cores do not
    bool refuses_to_serialize = false;
    bool refuses_to_unserialize = false;
    bool states_clear_save_memory = false;
    // Marks its states with its game, as the emulator cores do: the stored content hash marks
    // it, and 0 marks none. A probe is answered by the mark, and another game's state is refused.
    bool answers_probes = false;
    unsigned api_version = ZELTO_API_VERSION;
    void (*announce)(zelto_environment_t environment) = nullptr; // from zelto_set_environment
};

inline behaviour_record behaviour;

// The life-cycle, cheat and device calls so far, such as "load_game PATH" or "device 1 0".
inline std::vector<std::string> calls;

// The states that the core has taken in place of its machine.
inline unsigned states_loaded;

} // namespace test_core
