// Reading uncompressed true-colour TGA files of 24 or 32 bits. Rows come out in the file's order,
// whichever corner it calls its origin.
#pragma once

#include "ruzidaze-common/formats/image.h"

#include <cstdint>
#include <span>

// Each channel goes to the given bit position of its pixel. The image is empty after a failure.
[[nodiscard]] bool vtga_image_load_shift(std::span<const uint8_t> file, texture_image &image,
                                         unsigned alpha_shift, unsigned red_shift,
                                         unsigned green_shift, unsigned blue_shift);
