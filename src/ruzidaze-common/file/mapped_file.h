// A whole file, mapped read-only for as long as the handle lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

struct file_unmapper {
    size_t size = 0;

    void operator()(const uint8_t *start) const;
};

using mapped_file = std::unique_ptr<const uint8_t[], file_unmapper>;

// Null when the file is empty or cannot be mapped.
[[nodiscard]] mapped_file mapped_file_open(std::string_view path);

inline std::span<const uint8_t> mapped_file_bytes(const mapped_file &file)
{
    return {file.get(), file ? file.get_deleter().size : 0};
}
