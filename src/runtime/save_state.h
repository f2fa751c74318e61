// Save states: whole snapshots of the core, stored as they are in numbered slots and in one
// automatic file. Slot 0 is NAME.state, slot n NAME.staten, and slot -1 NAME.state.auto.
#pragma once

#include "runtime/command_event.h"

#include <cstdint>
#include <span>
#include <string>

// On failure the file, and the running game, are as they were.
bool content_save_state(const std::string &path);
bool content_load_state(const std::string &path);

// The core's unserialize of a state held in memory; `of_another_game` tells whether the core
// refused it because another game took it.
bool content_unserialize(std::span<const uint8_t> state, bool &of_another_game);

// Called by the core while it refuses a state that another game left, so that the failure says so.
void content_refuse_state_of_another_game();
// Asked by the core in its unserialize: true when it is only to say whether the state is the
// loaded game's, and to load nothing.
bool content_is_probing_state();

// Saves or loads the current slot, for EVENT_CMD_SAVE_STATE or EVENT_CMD_LOAD_STATE, and reports
// the outcome on screen.
void event_main_state(event_command command);

// Each does nothing unless its setting is on. The first answers whether it tried to save.
bool event_save_auto_state();
void event_load_auto_state();
void event_set_savestate_auto_index(); // selects the highest slot that has a file
