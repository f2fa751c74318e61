// Telling which system a disc's data track is for, and reading the serial number by which the
// databases know a disc. Failures are logged, nothing more.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// 0 with "ps1", "pcecd", "scd" or "psp"; -EINVAL for anything else; a negated errno when the file
// cannot be opened. A "ps1" disc is known only by its raw sectors.
int detect_system(const std::string &track_path, int32_t offset, std::string_view &system_name);

// A serial such as "SLUS-01234", made from the name of the program that the disc boots.
std::optional<std::string> detect_ps1_game(const std::string &track_path);

// The first serial such as "ULUS-10041" near the start of the image.
std::optional<std::string> detect_psp_game(const std::string &track_path);

// The serial of an image, or of a CUE sheet's first data track; empty when there is none.
std::string disc_image_get_serial(const std::string &path);
std::string disc_cue_get_serial(const std::string &cue_path);
