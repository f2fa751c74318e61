#include "cores/snes/system/host.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "cores/snes/ppu/renderer.h"
#include "cores/snes/system/cartridge_header.h"
#include "ruzidaze-common/string/stdstring.h"

namespace snes {
namespace {

constexpr size_t INFO_TEXT_LENGTH = 108;

struct GraphicsPack {
    std::string_view title;
    const char *variable; // names a directory that is used instead
    const char *folder;
};

constexpr GraphicsPack GRAPHICS_PACKS[] = {
    {"SUPER POWER LEAG 4   ", "SPL4PACK", "/SPL4-SP7"},
    {"MOMOTETSU HAPPY      ", "MDHPACK", "/SMHT-SP7"},
    {"HU TENGAI MAKYO ZERO ", "FEOEZPACK", "/FEOEZSP7"},
    {"JUMP TENGAIMAKYO ZERO", "SJNSPACK", "/SJUMPSP7"},
};

} // namespace

uint32_t (*host_time)() = [] { return static_cast<uint32_t>(std::time(nullptr)); };
bool (*MvxReadMousePosition)(unsigned, PointerState &) = [](unsigned, PointerState &) {
    return false;
};
bool (*MvxReadSuperScopePosition)(PointerState &) = [](PointerState &) { return true; };

void MvxMessage(std::string_view text)
{
    static std::array<char, INFO_TEXT_LENGTH + 1> info;
    std::printf("%.*s\n", static_cast<int>(text.size()), text.data());
    string_copy(info, text);
    MvxSetInfoString(info.data());
}

std::string_view MvxBasename(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return path.substr((slash != path.npos ? slash : path.rfind('\\')) + 1);
}

PathParts _splitpath(std::string_view path)
{
    const std::string_view file = MvxBasename(path);
    std::string_view dir = path.substr(0, path.size() - file.size());
    if (!dir.empty() && dir != "/")
        dir.remove_suffix(1);
    const size_t dot = file.rfind('.');
    return {std::string(dir), std::string(file.substr(0, dot)),
            std::string(dot != file.npos ? file.substr(dot + 1) : "")};
}

std::string _makepath(const PathParts &parts)
{
    const char *separator = parts.dir.empty() || parts.dir == "/" ? "" : "/";
    return parts.dir + separator + parts.name + (parts.ext.empty() ? "" : "." + parts.ext);
}

std::string GetBaseName()
{
    return _splitpath(Memory.RomPath).name;
}

std::string MvxGetFilename(std::string_view ext)
{
    PathParts parts = _splitpath(Memory.RomPath);
    parts.ext = ext;
    return _makepath(parts);
}

std::string osd_GetPackDir()
{
    const std::string beside_image = _makepath({.dir = _splitpath(Memory.RomPath).dir});
    const std::string_view title = CartridgeHeader{Memory.Rom + HIROM_HEADER}.title();
    for (const GraphicsPack &pack : GRAPHICS_PACKS) {
        if (!title.starts_with(pack.title))
            continue;
        const char *chosen = std::getenv(pack.variable);
        return chosen ? chosen : beside_image + pack.folder;
    }
    return beside_image + "/MISC-SP7";
}

} // namespace snes
