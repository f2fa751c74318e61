// The files of the battery-backed memory that a core exposes. A core that keeps its own save files
// exposes none, and then nothing here touches a file.
#pragma once

#include "runtime/global.h"

#include <cstdint>
#include <span>

// False without the block or the file. A file of another size is loaded as far as it fits.
bool load_ram_file(const ram_type &file);

// False when the write failed; a recovery copy is then tried.
bool save_ram_file(const ram_type &file);

// Writes a block under a dated name into the home directory.
bool dump_to_file_desperate(std::span<const uint8_t> block, unsigned type);

// Reads all files of the running content, unless the command line forbids it.
void event_load_save_files();

// Decides whether this run writes them, and starts the autosave if so.
void event_init_save_files();

// Writes them all; false when this run writes none.
bool event_save_files();
