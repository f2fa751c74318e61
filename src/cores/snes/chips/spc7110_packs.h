// The SPC7110's graphics. The chip's decompressor is not emulated: its output comes from a pack, a
// folder that holds every stream of the game ready-made. docs/files.md describes the files.
#pragma once

#include <string>

namespace snes {

// Reads a pack into memory; from the current directory when `directory` is none. Sets CleanUp7110.
void SPC7110Load(const std::string &directory);

// Copies the stream that the registers ask for into the output buffer, if the pack has it.
void MovePackData();

// Set while a pack is loaded, and called before a load and at shut-down. It writes the log of the
// streams that were used, frees the pack, forgets the chip and clears itself.
inline void (*CleanUp7110)() = nullptr;

} // namespace snes
