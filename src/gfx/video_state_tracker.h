// Values that a shader preset imports from the running game: a byte of the core's memory or the
// buttons of the first two users, as they are now or as events over time.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum state_tracker_type {
    KESTA_STATE_CAPTURE,          // the value
    KESTA_STATE_CAPTURE_PREV,     // the value before its last change
    KESTA_STATE_TRANSITION,       // the frame of the last change
    KESTA_STATE_TRANSITION_COUNT, // the number of changes
    KESTA_STATE_TRANSITION_PREV,  // the frame of the change before the last
    KESTA_STATE_PYTHON,           // always 0: there are no scripts
};

enum state_ram_type {
    KESTA_STATE_NONE,
    KESTA_STATE_WRAM,
    KESTA_STATE_INPUT_SLOT1,
    KESTA_STATE_INPUT_SLOT2,
};

// One import of a preset.
struct state_tracker_uniform_info {
    std::string id; // the uniform's name
    uint32_t addr = 0;
    state_tracker_type type = KESTA_STATE_CAPTURE;
    state_ram_type ram_type = KESTA_STATE_NONE;
    uint16_t mask = 0;  // 0: every bit
    uint16_t equal = 0; // not 0: any other value reads as 0

    bool operator==(const state_tracker_uniform_info &) const = default;
};

// An import with its history.
struct state_tracker_uniform {
    state_tracker_uniform_info info;
    float value = 0; // for the shaders
    uint16_t current = 0;
    uint16_t previous = 0;
    unsigned changed_at = 0;
    unsigned changed_before_at = 0;
    unsigned changes = 0;
};

struct state_tracker_t {
    std::span<const uint8_t> wram; // an address beyond it reads 0
    std::vector<state_tracker_uniform> uniforms;

    state_tracker_t(std::span<const uint8_t> memory,
                    std::span<const state_tracker_uniform_info> imports);
    ~state_tracker_t();
    state_tracker_t(const state_tracker_t &) = delete;
    state_tracker_t &operator=(const state_tracker_t &) = delete;
};

// Reads the two users' buttons for the trackers that exist; costs nothing when there is none. The
// input drivers belong to the main thread, so the video front calls this before each frame.
void state_tracker_sample_input();

// Brings the value of every import up to date; once a frame.
void state_tracker_update(state_tracker_t *tracker, unsigned frame_count);
