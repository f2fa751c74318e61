/*
 * Passes the core's messages on to the player and works out where a cartridge's side files lie.
 * Each message goes to the sink, or to standard output while there is none, and then becomes the
 * renderer's info text. File names are split and joined by one pair of functions, starting from
 * the loaded image's path, while a graphics pack is chosen by the title in the image's header, so
 * both need a loaded cartridge. The clock and pointer devices are replaceable function pointers
 * with defaults set here.
 */
#include "cores/snes/system/host.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "cores/snes/ppu/renderer.h"
#include "cores/snes/system/cartridge_header.h"
#include "ruzidaze-common/file/file_archive_extract.h"
#include "ruzidaze-common/string/stdstring.h"

namespace snes {
namespace {

constexpr size_t INFO_TEXT_LENGTH = 108;

struct GraphicsPack {
    std::string_view title;
    const char *variable; // names a directory that is used instead
    const char *folder;
    const char *usage_log;
};

// Searched in order by prefix. The empty title matches everything, so it must stay last, and the
// search result can be dereferenced without a test for the end.
constexpr GraphicsPack GRAPHICS_PACKS[] = {
    {"SUPER POWER LEAG 4   ", "SPL4PACK", "SPL4-SP7", "spl4-sp7.dat"},
    {"MOMOTETSU HAPPY      ", "MDHPACK", "SMHT-SP7", "smht-sp7.dat"},
    {"HU TENGAI MAKYO ZERO ", "FEOEZPACK", "FEOEZSP7", "feoezsp7.dat"},
    {"JUMP TENGAIMAKYO ZERO", "SJNSPACK", "SJUMPSP7", "sjumpsp7.dat"},
    {"", nullptr, "MISC-SP7", "misc-sp7.dat"}, // any other title
};

const GraphicsPack &graphics_pack()
{
    const std::string_view title = CartridgeHeader{Memory.Rom + HIROM_HEADER}.title();
    return *std::ranges::find_if(GRAPHICS_PACKS, [title](const GraphicsPack &pack) {
        return title.starts_with(pack.title);
    });
}

} // namespace

uint32_t (*host_time)() = [] { return static_cast<uint32_t>(std::time(nullptr)); };
bool (*MvxReadMousePosition)(unsigned, PointerState &) = [](unsigned, PointerState &) {
    return false;
};
bool (*MvxReadSuperScopePosition)(PointerState &) = [](PointerState &) { return true; };

void (*MvxMessageSink)(MessageKind kind, std::string_view text) = nullptr;

namespace {

void write_message(MessageKind kind, std::string_view text)
{
    // Static, because the renderer is handed a pointer to it; the next message overwrites the
    // text.
    static std::array<char, INFO_TEXT_LENGTH + 1> info;
    if (MvxMessageSink)
        MvxMessageSink(kind, text);
    else
        std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
    string_copy(info, text);
    MvxSetInfoString(info.data());
}

} // namespace

void MvxMessage(std::string_view text)
{
    write_message(MessageKind::Info, text);
}

void MvxWarning(std::string_view text)
{
    write_message(MessageKind::Warning, text);
}

void MvxFailure(std::string_view text)
{
    write_message(MessageKind::Failure, text);
}

std::string_view MvxBasename(std::string_view path)
{
    const size_t slash = path.rfind('/');
    // Without either separator, npos + 1 wraps to 0 and the whole path is returned.
    return path.substr((slash != path.npos ? slash : path.rfind('\\')) + 1);
}

PathParts _splitpath(std::string_view path)
{
    const std::string_view file = MvxBasename(path);
    std::string_view dir = path.substr(0, path.size() - file.size());
    if (!dir.empty() && dir != "/")
        dir.remove_suffix(1);
    // Sought in the file part only, so a dot in a directory's name does not count: "a.b/game" has
    // no extension, and "x.tar.gz" gives "x.tar" and "gz".
    const size_t dot = file.rfind('.');
    return {std::string(dir), std::string(file.substr(0, dot)),
            std::string(dot != file.npos ? file.substr(dot + 1) : "")};
}

std::string _makepath(const PathParts &parts)
{
    // An empty directory gets no separator, which would turn a relative name into one at the root.
    const char *separator = parts.dir.empty() || parts.dir == "/" ? "" : "/";
    return parts.dir + separator + parts.name + (parts.ext.empty() ? "" : "." + parts.ext);
}

// A copy of an archive's member stands for "DIR/pack.zip#game.sfc" beside the archive: its saves,
// clock, cheats and patches are found there, under the name that the frontend gives them too.
std::string GetBaseName()
{
    return std::string(MvxBasename(file_archive_saves_name(Memory.RomPath)));
}

std::string rom_directory()
{
    return _splitpath(file_archive_saves_name(Memory.RomPath)).dir;
}

std::string MvxGetFilename(std::string_view ext)
{
    return _makepath({rom_directory(), GetBaseName(), std::string(ext)});
}

std::string osd_GetPackDir()
{
    const GraphicsPack &pack = graphics_pack();
    // The last entry has no variable, and getenv must not be given null. A variable that is set
    // but empty still counts as chosen.
    const char *chosen = pack.variable ? std::getenv(pack.variable) : nullptr;
    return chosen ? chosen : _makepath({.dir = rom_directory(), .name = pack.folder});
}

std::string pack_usage_log_name()
{
    return graphics_pack().usage_log;
}

} // namespace snes
