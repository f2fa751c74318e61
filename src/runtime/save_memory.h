// The files of the battery-backed memory that a core exposes. A core that keeps its own save files
// exposes none, and then nothing here touches a file.
#pragma once

#include "runtime/global.h"
#include "ruzidaze-common/file/file_replace.h"

#include <cstdint>
#include <span>
#include <string>

// False without the block or the file. A file of another size is loaded as far as it fits.
bool load_ram_file(const ram_type &file);

// False when the write failed; a recovery copy is then tried.
bool save_ram_file(const ram_type &file);

// Writes a block over the start of its file: what a longer file holds past the block, which another
// program may have kept there, stays as it was.
bool write_save_memory(const std::string &path, std::span<const uint8_t> block,
                       file_durability durability = file_durability::synced);

// Writes a block under a dated name into the home directory.
bool dump_to_file_desperate(std::span<const uint8_t> block, unsigned type);

// Reads all files of the running content, unless the command line forbids it.
void event_load_save_files();

// Decides whether this run writes them, and starts the autosave if so.
void event_init_save_files();

// Writes them all; false when this run writes none.
bool event_save_files();
