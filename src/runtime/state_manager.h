// The rewind history: the newest state of the core as it is, and the ones before it as deltas in
// a ring of fixed size, from which the oldest are dropped. Knows nothing of cores or hotkeys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// An entry of the ring is a link to the next entry, a delta, and a link back to its own start.
// Links are 32-bit byte offsets. The back-link of an entry after which the ring wraps lies at
// offset 0, so that there is always one just before `head`.
struct state_manager_t {
    std::unique_ptr<uint16_t[]> ring;
    size_t capacity = 0; // in bytes, like the offsets
    size_t head = 0;     // where the next entry starts
    size_t tail = 0;     // where the oldest starts; equal to `head` when there is none

    std::unique_ptr<uint16_t[]> thisblock; // the newest state
    std::unique_ptr<uint16_t[]> nextblock; // takes the next one
    bool thisblock_valid = false;          // false once the newest state has been popped

    size_t state_size = 0;
    size_t maxcompsize = 0; // the most that one entry can take
};

// Null when the memory is not to be had. Nothing is allocated afterwards.
std::unique_ptr<state_manager_t> state_manager_new(size_t state_size, size_t buffer_size);

// A push is two steps: fill the buffer that the first returns, then call the second. A push that
// follows a pop replaces the popped state.
std::span<uint8_t> state_manager_push_where(state_manager_t &manager);
void state_manager_push_do(state_manager_t &manager);

// Takes the newest state out; empty when none is left. The bytes are valid until the next call.
std::span<const uint8_t> state_manager_pop(state_manager_t &manager);

// Puts back the state that the last call, a successful pop, took out.
void state_manager_unpop(state_manager_t &manager);
