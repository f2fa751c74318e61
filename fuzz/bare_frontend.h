// The least frontend that a core needs, and damage to a core's state.
#pragma once

#include "fuzz.h"

#include <functional>

// Starts the linked core, the first time, and loads the file.
bool load_game(const std::string &path);

void play_two_frames();

// Loads the game in the file that `write_file` writes, plays its first two frames and keeps the
// state that they leave; is whether it loaded. Where the last call had the same key, the game is
// loaded still and nothing is done: the inputs that choose a game again are spared its loading,
// and each starts from that state.
bool start_game(uint32_t key, const std::function<std::string()> &write_file);

// Loads the state that the started game's first two frames left, with edits: each a 24-bit
// offset, a length and its bytes.
void load_damaged_state(fuzz_input edits);
