// The battery file: the cartridge's RAM image and, behind it, an S-RTC's state. The SPC7110's
// clock has a file of its own, which is read and written at the same times.
#pragma once

#include <string>

#include "ruzidaze-common/file/file_replace.h"

namespace snes {

// Whether the cartridge keeps anything while the console is off.
bool has_battery();

// Whether its RAM can be written without CPU.SramModified being set.
bool has_unflagged_ram_writes();

// Whether the cartridge has an S-RTC, and its state fits into SaveRam behind the RAM image.
bool has_srtc_trailer();

// Defines all of SaveRam. False when the cartridge has RAM or a clock and the file is there but
// cannot be read; it must not be written then.
bool LoadSRAM(const std::string &path);

// True when the file was written, or the cartridge's RAM has no battery. After a failure the old
// file is still there.
bool SaveSRAM(const std::string &path, file_durability durability = file_durability::synced);

} // namespace snes
