// The least frontend that a core needs, and damage to a core's state.
#pragma once

#include "fuzz.h"

// Starts the linked core, the first time, and loads the file.
bool load_game(const std::string &path);

void play_two_frames();

// Saves the core's state, and loads it with edits: each a 24-bit offset, a length and its bytes.
void load_damaged_state(fuzz_input edits);
