// What the core needs of its host beyond the core API: messages, the time of day, file names
// and memory for the cartridge image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace gba {

// The directory where the content stands under its name (beside the archive, for a copy unpacked
// into a hidden folder), without a closing slash.
extern std::string main_path;
// Where the save file goes: main_path, or the save folder that the frontend names for a game
// whose own folder cannot be written, as on a read-only card.
extern std::string backup_folder;

// Prints one line to standard output. Errors start with "E: ", warnings with "W: ".
[[gnu::format(printf, 1, 2)]] void Ombrel_Trace(const char *format, ...);

// Local time as plain numbers.
struct rtc_time {
    uint8_t years_since_1900;
    uint8_t month;   // 1 to 12
    uint8_t day;     // 1 to 31
    uint8_t weekday; // 0 is Sunday
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
rtc_time Ombrel_LoadRTCTime();

// This port skips no frames.
constexpr int Ombrel_IsRenderingNextFrame()
{
    return 1;
}

// The ".sav" file in `backup_folder` that belongs to a content file; empty when the name is too
// long.
std::string Ombrel_GetBackupFilename(std::string_view content_path);

using rom_buffer = std::unique_ptr<uint8_t[]>;

// Uninitialised memory for an image, or null. Tests replace it to act a host short of memory.
extern rom_buffer (*Ombrel_AllocateROM)(size_t size);

// As much room for the pages of a large image as leaves 2 MiB free. Returns its size; 0 on failure.
size_t Ombrel_AllocateOnDemandBuffer(rom_buffer &buffer);

// Leaves the file at its start. Negative on failure.
int64_t FILE_LENGTH(FILE *file);

} // namespace gba
