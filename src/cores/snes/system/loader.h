// From a dump on disk to a machine that is ready to run. Dumps come with copier headers, split
// into parts and interleaved, and an IPS patch may lie beside them.
#pragma once

#include <cstdint>
#include <string>

namespace snes {

// Reads and arranges the image, sets the cartridge up, reads its cheat file and resets the
// machine. Only a file that is unreadable or smaller than 8 KiB is refused, with a message; the
// previous cartridge is gone in either case.
bool LoadROM(const std::string &path);

// Applies the IPS patch beside Memory.RomPath, if there is one, to the `size` bytes in Memory.Rom,
// and returns their new number. A damaged patch counts up to the damage.
uint32_t CheckForIPSPatch(bool had_header, uint32_t size);

// Identifies the cartridge in Memory.Rom, whose layout has been decided: header fields, chips,
// memory map, checksums, region and the title's fixes. Reports a line about it.
void InitROM(bool small_part_first);

// The rules for single titles, which run once the general set-up is done.
void ApplyROMFixes();

} // namespace snes
