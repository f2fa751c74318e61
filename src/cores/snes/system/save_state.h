// The save state: the machine's records and memories one after the other, little-endian, with no
// header. It holds no host address, so it is the same on every host and in every run. It is marked
// with the cartridge it was taken from, and leaves out the DSPs, the C4 and the voices' positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace snes {

constexpr size_t STATE_SIZE = 527848;

// Both are called between frames, with a cartridge loaded.
void save_state(std::span<uint8_t, STATE_SIZE> state);

// Any bytes are a state: a field that could do harm is forced into its range.
void load_state(std::span<const uint8_t, STATE_SIZE> state);

// True when the state is marked with a cartridge other than the loaded one. A state written before
// states were marked belongs to any.
bool is_state_of_another_game(std::span<const uint8_t, STATE_SIZE> state);
// True only when the state is marked with the loaded cartridge.
bool is_state_of_this_game(std::span<const uint8_t, STATE_SIZE> state);

} // namespace snes
