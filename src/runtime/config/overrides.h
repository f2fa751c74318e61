// Settings that follow the core or the game: configuration overrides and input remap files.
//
// Both are looked for in a folder named after the core, under the core's name and under the
// game's. The remap format belongs to the input front. Main thread only.
#pragma once

/// Lays the core's and then the game's override over the main configuration. True when any was
/// applied; the caller then marks overrides as active. Refused with per-core configurations and
/// with netplay. Nothing has changed when the result is false.
bool config_load_override();

/// Puts back the values that held before `config_load_override`; only the core path stays as it is
/// now. False when no override is loaded.
bool config_unload_override();

/// Loads the game's remap file, or else the core's; without either the remaps are reset. True when
/// one was loaded.
bool config_load_remap();
