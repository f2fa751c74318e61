// printf-style formatting, checked by the compiler.
#pragma once

#include <cstdarg>
#include <span>
#include <string>
#include <string_view>

[[nodiscard, gnu::format(printf, 1, 2)]] std::string string_format(const char *format, ...);
[[nodiscard, gnu::format(printf, 1, 0)]] std::string string_vformat(const char *format,
                                                                    va_list arguments);

// Formats without allocating, for text that is made every frame. The result is cut to fit the
// buffer and terminated; the returned view is the text in the buffer.
[[gnu::format(printf, 2, 3)]] std::string_view string_format_to(std::span<char> buffer,
                                                                const char *format, ...);
