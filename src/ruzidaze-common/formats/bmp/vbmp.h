// Writing 24-bit BMP files.
#pragma once

#include <string_view>

enum class vbmp_source {
    rgb565,
    xrgb8888,
    bgr24,
};

// Rows are stored in the order walked and BMP begins at the bottom: for an upright picture pass the
// last row and a negative pitch (in bytes). Nothing is written on failure.
[[nodiscard]] bool vbmp_save_image(std::string_view path, const void *pixels, unsigned width,
                                   unsigned height, int pitch, vbmp_source source);
