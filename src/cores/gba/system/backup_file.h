// The ".sav" file beside the content: the raw save memory, without a header. It is written a few
// frames after the game's last change, replaced only when complete, and never gets shorter.
#pragma once

#include <string_view>

namespace gba {

// Fixes the file's path for this cartridge and reads it; what the file lacks reads as erased.
// True when there was a file. One that exists but cannot be read is never written.
bool load_backup(std::string_view content_path);

// Writes the file no more, until the next cartridge is loaded.
void forget_backup_file();

// For the chips: the save memory has changed.
void note_backup_change();

// Called once a frame. Writes the file when the game has left it alone for a moment, and at the
// latest ten seconds after a change.
void update_backup();

// Writes a pending change at once. After a failure it stays pending.
void update_backup_force();

// What the player must be told about the file, given once; otherwise null.
const char *take_backup_warning();

} // namespace gba
