// What the machine asks of the program around it: messages, the names of a cartridge's side
// files, the time of day and the controllers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace snes {

// Writes a line for the player and makes its beginning the renderer's info text. The line goes to
// the frontend's log once it has handed one over, through MvxMessageSink, and to standard output
// before. MvxWarning's line is one that the player should read even when the log is not shown, and
// MvxFailure's a reason why the game cannot be played.
enum class MessageKind {
    Info,
    Warning,
    Failure
};
void MvxMessage(std::string_view text);
void MvxWarning(std::string_view text);
void MvxFailure(std::string_view text);
extern void (*MvxMessageSink)(MessageKind kind, std::string_view text);

// Whether the frame that begins may be drawn. This port skips none.
inline bool MvxInitUpdate()
{
    return true;
}

struct PathParts {
    std::string dir; // without its last separator, unless it is the root
    std::string name;
    std::string ext; // without the dot
};

// Splits at the last slash or, when there is none, the last backslash.
PathParts _splitpath(std::string_view path);
std::string _makepath(const PathParts &parts);

// The part of a path after its directory.
std::string_view MvxBasename(std::string_view path);

// The loaded image's name without directory or extension.
std::string GetBaseName();

// The loaded image's path with another extension.
std::string MvxGetFilename(std::string_view ext);

// The folder of the loaded image, or of the archive that it was unpacked from.
std::string rom_directory();

// Where the game's battery file goes: the frontend's folder for saves, or the game's own folder
// where it names none. The files that the core writes for itself go there too.
std::string saves_directory();

// The directory that holds the loaded SPC7110 title's graphics pack. It need not exist.
std::string osd_GetPackDir();

// The name of the file that lists what the title has taken from its pack.
std::string pack_usage_log_name();

// Called at the end of a frame in which the bus flagged a write to battery RAM. Writes the battery
// file, unless the RAM is a chip's and in constant use; see battery_watch.h.
void MvxAutoSaveSRAM();

// Seconds since the epoch, for the cartridge clocks. Tests put their own clock here.
extern uint32_t (*host_time)();

// The pad word of a port from 0 to 4: B in bit 15 down to R in bit 4.
uint16_t MvxReadJoypad(unsigned port);

struct PointerState {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t buttons = 0;
};

// The pointing devices; each answers false when it is absent. This port has no mouse, and a
// scope that rests in the corner. Tests put their own devices here.
extern bool (*MvxReadMousePosition)(unsigned mouse, PointerState &state);
extern bool (*MvxReadSuperScopePosition)(PointerState &state);

} // namespace snes
