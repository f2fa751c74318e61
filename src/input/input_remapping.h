// Remaps: let the core see another button or stick than the one that was pressed, without changing
// any bind. The tables live in the settings record and are stored in ".rmp" files.
#pragma once

#include "ruzidaze-common/file/config_file.h"

#include <string_view>

// A user's table has an entry for each of the 16 buttons, then one for each of the 4 stick axes.
constexpr unsigned INPUT_REMAP_AXIS_COUNT = 4;
constexpr unsigned INPUT_REMAP_ENTRY_COUNT = 20;

// Applies a parsed remap file, which stays the caller's, and notes `path` as the one in use.
// Missing and out-of-range entries change nothing. False without a path.
bool input_remapping_load_file(const config_file_t &conf, std::string_view path);

// Writes NAME.rmp in the remap directory, keeping whatever else the file holds.
bool input_remapping_save_file(std::string_view name);

// Maps everything to itself.
void input_remapping_set_defaults();

// Rewrites one query of the core into the query that answers it.
void input_remapping_state(unsigned port, unsigned device, unsigned &index, unsigned &id);
