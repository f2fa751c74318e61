#include "cores/snes/system/battery.h"

#include <algorithm>
#include <vector>

#include "cores/snes/chips/spc7110_clock.h"
#include "cores/snes/chips/srtc.h"
#include "cores/snes/system/memory.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/file/vfile.h"

namespace snes {
namespace {

constexpr uint8_t FIRST_SUPERFX_TYPE_WITH_BATTERY = 0x15;
constexpr uint8_t SA1_TYPE_WITHOUT_BATTERY = 0x34;

bool ram_is_volatile()
{
    return (Settings.SuperFx && Memory.RomTypeByte < FIRST_SUPERFX_TYPE_WITH_BATTERY) ||
           (Settings.Sa1 && Memory.RomTypeByte == SA1_TYPE_WITHOUT_BATTERY);
}

uint32_t file_size()
{
    return save_ram_size() + (has_srtc_trailer() ? SRTC_TRAILER_SIZE : 0);
}

bool is_save_ram(const uint8_t *byte)
{
    return byte >= Memory.SaveRam && byte < Memory.SaveRam + SAVE_RAM_SIZE;
}

} // namespace

bool has_srtc_trailer()
{
    return Settings.Srtc && save_ram_size() + SRTC_TRAILER_SIZE <= SAVE_RAM_SIZE;
}

bool has_battery()
{
    return file_size() != 0 && !ram_is_volatile();
}

bool has_unflagged_ram_writes()
{
    for (uint32_t block = 0; block < BLOCK_COUNT; ++block) {
        const BlockEntry entry = Memory.BlockWrite[block];
        // An SA-1's BW-RAM, protected after power-on, becomes plain memory when opened.
        if (entry == BLOCK_SETA_DSP || entry == BLOCK_ST018 || entry == BLOCK_SA1_GUARDED)
            return true;
        if (is_host_memory(entry) && is_save_ram(host_byte(entry, block * BLOCK_SIZE)))
            return true;
    }
    return false;
}

bool LoadSRAM(const std::string &path)
{
    std::fill_n(Memory.SaveRam, SAVE_RAM_SIZE, SNESGameFixes.SaveRamFill);
    MvxHardResetSRTC();
    if (Settings.Spc7110Rtc)
        MvxLoadSPC7110RTC(rtc_f9);
    if (file_size() == 0)
        return true;
    // As much of the file as can matter.
    std::vector<uint8_t> contents;
    const saved_data found =
        zelto_read_saved_data(path, contents, SAVE_RAM_SIZE + COPIER_HEADER_SIZE + 1);
    if (found == saved_data::unreadable)
        return false;

    std::span<const uint8_t> image = contents;
    if (image.size() == save_ram_size() + COPIER_HEADER_SIZE)
        image = image.subspan(COPIER_HEADER_SIZE);
    std::copy_n(image.begin(), std::min<size_t>(image.size(), SAVE_RAM_SIZE), Memory.SaveRam);
    if (has_srtc_trailer() && image.size() == file_size()) {
        MvxSRTCPostLoadState();
        MvxResetSRTC();
    }
    return true;
}

bool SaveSRAM(const std::string &path, file_durability durability)
{
    if (ram_is_volatile())
        return true;
    if (file_size() == 0 || Memory.RomPath.empty())
        return false;
    if (has_srtc_trailer())
        MvxSRTCPreSaveState();
    if (!file_replace(path, {Memory.SaveRam, file_size()}, durability))
        return false;
    if (Settings.Spc7110Rtc)
        MvxSaveSPC7110RTC(rtc_f9, durability);
    return true;
}

} // namespace snes
