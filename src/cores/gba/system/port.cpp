/*
 * Implements the host services on the C library: a console message, the local time, the save
 * file's path, image buffers and a file's length, with failures reported through null, empty, 0 or
 * negative results.
 */
#include "cores/gba/system/port.h"

#include "ruzidaze-common/file/file_archive_extract.h"
#include "ruzidaze-common/file/file_path.h"

#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <new>
#include <utility>

namespace gba {

std::string main_path;
std::string backup_folder;

// The nothrow form returns null when memory runs out, which the probing in
// Ombrel_AllocateOnDemandBuffer relies on.
rom_buffer (*Ombrel_AllocateROM)(size_t size) = [](size_t size) {
    return rom_buffer(new (std::nothrow) uint8_t[size]);
};

void Ombrel_Trace(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fputs("\r\n", stdout);
}

rtc_time Ombrel_LoadRTCTime()
{
    const time_t now = std::time(nullptr);
    // The C library counts months from 0, hence the 1 added below.
    tm local{};
    localtime_r(&now, &local);
    return {
        .years_since_1900 = static_cast<uint8_t>(local.tm_year),
        .month = static_cast<uint8_t>(local.tm_mon + 1),
        .day = static_cast<uint8_t>(local.tm_mday),
        .weekday = static_cast<uint8_t>(local.tm_wday),
        .hour = static_cast<uint8_t>(local.tm_hour),
        .minute = static_cast<uint8_t>(local.tm_min),
        .second = static_cast<uint8_t>(local.tm_sec),
    };
}

std::string Ombrel_GetBackupFilename(std::string_view content_path)
{
    const std::string saves = file_archive_saves_name(content_path);
    std::string path = backup_folder + '/';
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is kept.
    path.append(std::string_view(saves).substr(saves.rfind('/') + 1)).append(".sav");
    return path.size() < PATH_MAX_LENGTH ? path : std::string();
}

size_t Ombrel_AllocateOnDemandBuffer(rom_buffer &buffer)
{
    constexpr size_t MIB = 1 << 20;
    constexpr size_t LARGEST_BUFFER = 32 * MIB;
    constexpr size_t KEPT_FREE = 2 * MIB;

    size_t size = LARGEST_BUFFER;
    // Each probe is freed again before the loop goes on, and its extra 2 MiB is what stays free
    // afterwards. If 20 MiB is the most that can be had, the probe first succeeds at a size of 18
    // MiB, and the buffer gets 18.
    while (size > 0 && !Ombrel_AllocateROM(size + KEPT_FREE))
        size -= MIB;
    buffer = size > 0 ? Ombrel_AllocateROM(size) : nullptr;
    return buffer ? size : 0;
}

int64_t FILE_LENGTH(FILE *file)
{
    const int64_t length = fseeko(file, 0, SEEK_END) == 0 ? ftello(file) : -1;
    std::rewind(file);
    return length;
}

} // namespace gba
