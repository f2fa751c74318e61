#include "cores/snes/system/battery.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cores/snes/chips/spc7110_clock.h"
#include "cores/snes/chips/srtc.h"
#include "cores/snes/system/host.h"
#include "cores/snes/system/memory.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/file/vfile.h"

namespace snes {
namespace {

constexpr uint8_t FIRST_SUPERFX_TYPE_WITH_BATTERY = 0x15;
constexpr uint8_t SA1_TYPE_WITHOUT_BATTERY = 0x34;

// The battery file as it was found, so that what the cartridge does not use is written back as
// it is: a copier's header before the image, and whatever another program keeps behind it.
struct FoundFile {
    bool present = false;
    std::vector<uint8_t> bytes; // the file as it was last read or written
    size_t image_offset = 0;    // where the cartridge's bytes begin in it
    // The cartridge's bytes that the file was too short to give, as they were after the load. The
    // file keeps its length until the game changes one of them.
    std::vector<uint8_t> not_in_file;
} found;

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

bool has_clock()
{
    return Settings.Srtc || Settings.Spc7110Rtc;
}

void remember_found_file(const std::string &path, std::vector<uint8_t> &&contents, bool present)
{
    found = {.present = present, .bytes = std::move(contents)};
    if (found.bytes.size() == save_ram_size() + COPIER_HEADER_SIZE)
        found.image_offset = COPIER_HEADER_SIZE;
    const size_t in_file = found.bytes.size() - found.image_offset;
    if (in_file < file_size())
        found.not_in_file.assign(Memory.SaveRam + in_file, Memory.SaveRam + file_size());
    if (present && in_file != file_size())
        MvxMessage("The save file " + path + " holds " + std::to_string(in_file) +
                   " bytes and the game's save memory " + std::to_string(file_size()) +
                   (in_file > file_size() ? ": the bytes past it are kept as they are."
                                          : ": the file grows only when the game writes past it."));
}

// Whether the game has changed any byte of its save memory that the file does not hold.
bool changed_past_file()
{
    const uint8_t *past = Memory.SaveRam + file_size() - found.not_in_file.size();
    return !std::equal(found.not_in_file.begin(), found.not_in_file.end(), past);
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
    found = {};
    std::fill_n(Memory.SaveRam, SAVE_RAM_SIZE, SNESGameFixes.SaveRamFill);
    MvxHardResetSRTC();
    if (Settings.Spc7110Rtc)
        MvxLoadSPC7110RTC(rtc_f9);
    if (file_size() == 0)
        return true;
    std::vector<uint8_t> contents;
    const saved_data read = zelto_read_save_file(path, contents);
    if (read == saved_data::unreadable)
        return false;

    std::span<const uint8_t> image = contents;
    if (image.size() == save_ram_size() + COPIER_HEADER_SIZE)
        image = image.subspan(COPIER_HEADER_SIZE);
    std::copy_n(image.begin(), std::min<size_t>(image.size(), file_size()), Memory.SaveRam);
    if (has_srtc_trailer() && image.size() == file_size()) {
        MvxSRTCPostLoadState();
        MvxResetSRTC();
    }
    remember_found_file(path, std::move(contents), read == saved_data::read);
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
    // A file is made once the game has saved, not for anything that merely loaded as a game. A
    // clock's time is worth keeping from the start.
    const bool changed = changed_past_file();
    if (!found.present && !changed && !has_clock())
        return true;

    // Another program may have changed what lies past the cartridge's bytes since the load.
    std::vector<uint8_t> now;
    switch (zelto_read_save_file(path, now)) {
    case saved_data::unreadable:
        return false;
    case saved_data::read:
        found.bytes = std::move(now);
        break;
    case saved_data::absent:
        break;
    }
    // The file holds as much of the memory as it did when it was found, unless the game has
    // changed what lies past that.
    const size_t length = file_size() - (changed ? 0 : found.not_in_file.size());
    if (found.bytes.size() < found.image_offset + length)
        found.bytes.resize(found.image_offset + length);
    std::copy_n(Memory.SaveRam, length, found.bytes.begin() + found.image_offset);
    if (!file_replace(path, found.bytes, durability))
        return false;
    found.present = true;
    if (changed)
        found.not_in_file.clear();
    if (Settings.Spc7110Rtc)
        MvxSaveSPC7110RTC(rtc_f9, durability);
    return true;
}

} // namespace snes
