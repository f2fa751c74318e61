/*
 * Wraps vsnprintf in two ways: into a new string, by measuring first and then writing, or into the
 * caller's buffer in one pass.
 */
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <cstdio>

std::string string_format(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = string_vformat(format, arguments);
    va_end(arguments);
    return text;
}

std::string string_vformat(const char *format, va_list arguments)
{
    va_list measured;
    // Measuring uses up a va_list, so it works on a copy and leaves the original for the second
    // pass.
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);
    // Covers both a formatting error, which is negative, and empty output.
    if (length <= 0)
        return {};

    std::string text(length, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

std::string_view string_format_to(std::span<char> buffer, const char *format, ...)
{
    if (buffer.empty())
        return {};

    va_list arguments;
    va_start(arguments, format);
    const int wanted = std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    va_end(arguments);

    // vsnprintf reports the uncut length: 12 wanted in a buffer of 8 gives 7.
    const size_t length = std::min<size_t>(std::max(wanted, 0), buffer.size() - 1);
    buffer[length] = '\0';
    return {buffer.data(), length};
}
