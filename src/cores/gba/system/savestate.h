// The save state: a blob of fixed size without header, taken and restored between frames. It is a
// row of unaligned little-endian sections, each handled by the module that owns the data, and a
// mark of the cartridge. The cartridge's save memory, the images, translated code and the sound
// ring are not in it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gba {

constexpr size_t SAVESTATE_SIZE = 506952;

// Every section reader and writer works at this cursor and moves it past its section.
extern uint8_t *g_state_buffer_ptr;

// Fills all SAVESTATE_SIZE bytes of `buffer`.
void save_state_buffer(uint8_t *buffer);

// False, with the machine as it was, when the blob holds a value that no run can produce.
bool load_state_buffer(const uint8_t *buffer);

// True when the blob is marked with a cartridge other than the loaded one. A blob written before
// states were marked belongs to any.
bool is_state_of_another_game(const uint8_t *buffer);
// True only when the blob is marked with the loaded cartridge.
bool is_state_of_this_game(const uint8_t *buffer);

} // namespace gba
