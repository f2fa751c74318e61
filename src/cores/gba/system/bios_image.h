// The console's BIOS image, which the player supplies. Any file of BIOS_SIZE bytes is accepted; its
// digest only decides whether the per-game patches may be applied to it.
#pragma once

#include <string>
#include <string_view>

namespace gba {

// In hexadecimal. Tests replace it, having no such image.
extern std::string_view nintendo_bios_sha1;
extern bool IsNintendoBIOS;

// Returns 0, or -1 when the file cannot be read or is not BIOS_SIZE bytes long.
int load_bios(const std::string &path);

// For a file that is there but has the wrong size: what it is, for the player. Empty otherwise.
std::string bios_size_refusal(const std::string &path);

} // namespace gba
