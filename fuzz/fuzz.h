// What the fuzz targets share. Each target defines `fuzz`, which runs in a scratch folder that is
// also HOME.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using fuzz_input = std::span<const uint8_t>;

void fuzz(fuzz_input input);

inline std::string_view as_text(fuzz_input input)
{
    return {reinterpret_cast<const char *>(input.data()), input.size()};
}

// Writes the bytes to a file in the scratch folder, and returns its path.
std::string as_file(fuzz_input input, std::string_view name);

// Takes a little-endian number off the front of the input; bytes past its end are 0.
uint32_t take(fuzz_input &input, size_t bytes);
