// The console's BIOS image, which the player supplies. Any file of BIOS_SIZE bytes is accepted but
// a blank dump; its digest only decides whether the per-game patches may be applied to it.
#pragma once

#include <string>
#include <string_view>

namespace gba {

// In hexadecimal. Tests replace it, having no such image.
extern std::string_view nintendo_bios_sha1;
extern bool IsNintendoBIOS;
// The file that the image in use came from, for messages.
extern std::string bios_path;

// Returns 0, or -1 when the file cannot be read, is not BIOS_SIZE bytes long or is one byte
// repeated.
int load_bios(const std::string &path);

// For a file that is there but is no BIOS image by its size or as a blank dump: what it is, for
// the player. Empty otherwise.
std::string bios_refusal_reason(const std::string &path);

} // namespace gba
