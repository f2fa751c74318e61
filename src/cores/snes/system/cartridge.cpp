// Identifies a cartridge from its header and sets the machine up for it.
#include <algorithm>
#include <bit>
#include <functional>
#include <numeric>

#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/dsp.h"
#include "cores/snes/chips/sa1.h"
#include "cores/snes/chips/seta.h"
#include "cores/snes/chips/spc7110.h"
#include "cores/snes/chips/spc7110_clock.h"
#include "cores/snes/system/cartridge_header.h"
#include "cores/snes/system/host.h"
#include "cores/snes/system/loader.h"
#include "cores/snes/system/memory_map.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/string/string_format.h"

namespace snes {
namespace {

// Whole chip type bytes
constexpr uint8_t TYPE_OBC1 = 0x25;
constexpr uint8_t TYPE_SATELLITE_RECEIVER = 0xE5;
constexpr uint8_t TYPE_SETA_DSP = 0xF6;
constexpr uint8_t TYPE_SPC7110_WITH_CLOCK = 0xF9;

bool has_family(ChipFamily family)
{
    return is_family(Memory.RomTypeByte, family);
}

// The low nibble of the chip type: 0-2 for ROM, with RAM, with a battery; 3 more with a chip.
unsigned contents_code()
{
    return Memory.RomTypeByte & 0x0F;
}

bool has_coprocessor()
{
    return contents_code() >= 3;
}

bool has_map_mode(MapMode mode)
{
    return is_map_mode(Memory.MapModeByte, mode);
}

// ---- The header

void forget_previous_cartridge()
{
    // Detection mostly raises flags without lowering them first. BsCartridge is or-ed in
    // detect_lorom_chips and SetaChip is written just for SETA boards, so a value left from the
    // last cartridge would choose the wrong map.
    Settings.Multitap = Settings.MultitapMaster;
    Settings.Mouse = Settings.MouseMaster;
    Settings.Scope = Settings.ScopeMaster;
    Settings.Dsp1 = Settings.SuperFx = Settings.Sa1 = Settings.C4 = Settings.Sdd1 = false;
    Settings.Srtc = Settings.Spc7110 = Settings.Spc7110Rtc = Settings.Obc1 = false;
    Settings.BsCartridge = false;
    Settings.SetaChip = SETA_NONE;
    Settings.IdleLoopSkip = Settings.IdleLoopSkipMaster;
    IAPU.cycle_unit = APU_DEFAULT_CYCLE_UNIT;
    GetDSP = DSP1GetByte;
    SetDSP = DSP1SetByte;
    SA1 = {};
    s7r = {};
    rtc_f9 = {};
    SuperFX.RomBankCount = Memory.LoadedSize / HALF_BANK_SIZE;
    // Zero stands for "not computed yet": InitROM sums the image if this is still zero after the
    // map is set up, so a value stored in between is kept.
    Memory.ComputedChecksum = 0;
}

std::string up_to_terminator(std::string_view field)
{
    // Without a NUL, find gives npos and substr takes the whole field.
    return std::string(field.substr(0, field.find('\0')));
}

void parse_header()
{
    // With the big part in front, the header sits in the small part behind it, so a HiROM header
    // is read at 4 MB + 0xFFB0. IsHiRom and LargeRomLayout must be decided before this runs.
    const uint32_t part = Memory.LargeRomLayout == RomLayout::BigPartFirst ? BIG_PART_SIZE : 0;
    const CartridgeHeader header{Memory.Rom + part +
                                 (Memory.IsHiRom ? HIROM_HEADER : LOROM_HEADER)};
    // Still 22 bytes at most, padding and map mode byte included, until trim_title runs. Until
    // then, compare prefixes, not whole titles.
    Memory.RomTitle = up_to_terminator(header.title());
    Memory.GameCode = up_to_terminator(header.game_code());
    // The two-character code counts only in an extended header. Otherwise the old one-byte code is
    // spelled as two hex digits, so 0x01 becomes "01".
    Memory.MakerCode = header.is_extended() ? up_to_terminator(header.maker_code())
                                            : string_format("%02X", header.old_maker_code());
    Memory.MapModeByte = header.map_mode();
    Memory.RomTypeByte = header.chip_type();
    Memory.RomSizeByte = header.rom_size();
    Memory.SaveRamSizeCode = header.ram_size();
    Memory.RegionByte = header.region();
    Memory.HeaderChecksum = header.checksum();
    Memory.HeaderComplement = header.complement();
}

void detect_broadcast()
{
    // The LoROM place is asked first and wins if both match. A match overrides the layout chosen
    // earlier, so this has to run before InitROM branches on IsHiRom.
    const bool low = is_bsx({Memory.Rom + LOROM_HEADER});
    if (low || is_bsx({Memory.Rom + HIROM_HEADER})) {
        Settings.BsCartridge = true;
        Memory.IsLoRom = low;
        Memory.IsHiRom = !low;
    }
}

// ---- Chips and the map

void set_up_hirom(bool small_part_first)
{
    Settings.Srtc = has_family(FAMILY_SRTC);
    // Custom chips share one family, so the map nibble has to decide: 0x3A & 0x0F is 0xA, an
    // SPC7110.
    Settings.Spc7110 = has_family(FAMILY_CUSTOM) && (Memory.MapModeByte & 0x0F) == MAP_SPC7110;
    Settings.Spc7110Rtc = Settings.Spc7110 && Memory.RomTypeByte == TYPE_SPC7110_WITH_CLOCK;
    // The first match wins. The extended test ignores the speed bit, so 0x25 and 0x35 both reach
    // TalesROMMap.
    if (Settings.BsCartridge)
        BSHiROMMap();
    else if (Settings.Spc7110)
        SPC7110HiROMMap();
    else if (has_map_mode(MAP_EXTENDED_HIROM))
        TalesROMMap(small_part_first);
    else
        HiROMMap();
}

void set_up_seta_chip()
{
    constexpr uint8_t st011_rom_size = 9;
    SNESGameFixes.SaveRamFill = 0;
    // Replaces the size code from the header, so it must happen before InitROM derives
    // SaveRamMask.
    Memory.SaveRamSizeCode = 2;
    // Type 0xF6 covers two chips, told apart by the ROM size byte: 9, a claim of 1 << (9 - 7) = 4
    // megabits, means ST-011. Any other type is taken for ST-018, which gets no accessors here and
    // goes on through the ordinary map choices in set_up_lorom.
    if (Memory.RomTypeByte != TYPE_SETA_DSP) {
        Settings.SetaChip = SETA_ST018;
    } else if (CartridgeHeader{Memory.Rom + LOROM_HEADER}.rom_size() == st011_rom_size) {
        Settings.SetaChip = SETA_ST011;
        GetSETA = MvxGetST011;
        SetSETA = MvxSetST011;
    } else {
        Settings.SetaChip = SETA_ST010;
        GetSETA = MvxGetST010;
        SetSETA = MvxSetST010;
    }
}

void detect_lorom_chips()
{
    Settings.Obc1 = Memory.RomTypeByte == TYPE_OBC1;
    // Or-ed, so that a broadcast found by detect_broadcast stays one.
    Settings.BsCartridge |= Memory.RomTypeByte == TYPE_SATELLITE_RECEIVER;
    Settings.SuperFx = has_family(FAMILY_SUPERFX);
    Settings.Sdd1 = has_family(FAMILY_SDD1);
    // All three must agree. With map mode 0x23, type 0x34 or 0x35 passes, while 0x33 fails for its
    // contents code of 3.
    Settings.Sa1 = has_family(FAMILY_SA1) && has_map_mode(MAP_SA1) && contents_code() > 3;
    if (!has_family(FAMILY_CUSTOM))
        return;
    Settings.C4 =
        Memory.RomTitle.starts_with("MEGAMAN X") || Memory.RomTitle.starts_with("ROCKMAN X");
    // What is left of the custom family, neither C4 by its title nor on an extended map, is
    // treated as a SETA board.
    if (!Settings.C4 && (Memory.MapModeByte & 0x0F) != MAP_EXTENDED_HIROM)
        set_up_seta_chip();
}

// Boards that only the title gives away. False for any other.
bool map_by_title()
{
    // Read from the image without a part offset, which fits because set_up_lorom has dealt with
    // two-part images before it asks.
    const std::string_view title = CartridgeHeader{Memory.Rom + LOROM_HEADER}.title();
    if (title.starts_with("SOUND NOVEL-TCOOL") || title.starts_with("DERBY STALLION 96")) {
        LoROM24MBSMap();
    } else if (title.starts_with("THOROUGHBRED BREEDER3") || title.starts_with("RPG-TCOOL 2")) {
        SRAM512KLoROMMap();
    } else if (title.starts_with("ADD-ON BASE CASSETE")) {
        Settings.Multitap = Settings.Mouse = Settings.Scope = false;
        Memory.SaveRamSizeCode = 3;
        SufamiTurboLoROMMap();
    } else {
        return false;
    }
    // Undoes what InitROM derived from the chip type, so InitROM must set Dsp1 before the map is
    // chosen.
    Settings.Dsp1 = false;
    return true;
}

void set_up_lorom(bool small_part_first)
{
    // Must come first, since the chain below reads the flags it sets.
    detect_lorom_chips();
    if (Settings.SuperFx)
        Settings.Multitap = false;

    // Order matters, as the first match wins. map_by_title installs a map while it is being
    // tested, hence the bare return in its branch; moving it up would let a title override a chip.
    // Mode bytes 0x22 and 0x32 lead to AlphaROMMap unless the title is exempt.
    if (Settings.SetaChip == SETA_ST010 || Settings.SetaChip == SETA_ST011)
        SetaDSPMap();
    else if (Settings.SuperFx)
        SuperFXROMMap();
    else if (Settings.Sa1)
        SA1ROMMap();
    else if (has_map_mode(MAP_EXTENDED_HIROM))
        TalesROMMap(small_part_first);
    else if (Memory.LargeRomLayout != RomLayout::Plain)
        JumboLoROMMap(small_part_first);
    else if (map_by_title())
        return;
    else if (has_map_mode(MAP_LARGE_LOROM) && !Memory.RomTitle.starts_with("Super Street Fighter"))
        AlphaROMMap();
    else if (Settings.BsCartridge)
        BSLoROMMap();
    else
        LoROMMap();
}

// ---- Derived facts

uint32_t sum_image(uint32_t start, uint32_t size)
{
    return std::accumulate(Memory.Rom + start, Memory.Rom + start + size, 0u);
}

// What lies beyond the largest power of two counts as often as it fits into that.
uint32_t image_checksum()
{
    constexpr uint32_t broadcast_header_size = 48;
    // For 3 MB, first is 2 MB and rest is 1 MB, which is added 2 / 1 = 2 times. An exact power of
    // two leaves no rest, and the test below then avoids dividing by zero.
    const uint32_t first = std::bit_floor(Memory.LoadedSize);
    const uint32_t rest = Memory.LoadedSize - first;
    uint32_t sum = sum_image(0, first);
    // A broadcast's own 48 header bytes stay out of its sum. Type 0xE5 also raises BsCartridge but
    // is summed in full.
    if (Settings.BsCartridge && Memory.RomTypeByte != TYPE_SATELLITE_RECEIVER)
        sum -= sum_image(Memory.IsHiRom ? HIROM_HEADER : LOROM_HEADER, broadcast_header_size);
    if (rest != 0)
        sum += sum_image(first, rest) * (first / rest);
    return sum & 0xFFFF;
}

void choose_region()
{
    constexpr uint8_t ntsc_regions[] = {0, 1, 13}; // Japan, North America, Korea
    // In a broadcast header this address holds the file type that is_bsx tests, not a region.
    if (Settings.BsCartridge)
        Memory.RegionByte = 0;
    // ForceNtsc beats ForcePal. With neither, a region outside the list means PAL, so region 2
    // runs at 50 frames.
    Settings.Pal = !Settings.ForceNtsc &&
                   (Settings.ForcePal || !std::ranges::count(ntsc_regions, Memory.RegionByte));
    Memory.FramesPerSecond = Settings.Pal ? 50 : 60;
}

// Drops the map mode byte and the padding. A title that ended early loses its own last character
// instead; the per-title rules are keyed on that result.
void trim_title()
{
    std::string &title = Memory.RomTitle;
    if (!title.empty())
        title.pop_back();
    // For an all-blank title the search gives npos, and npos + 1 wraps to 0, which erases
    // everything.
    title.erase(title.find_last_not_of(' ') + 1);
}

uint32_t save_ram_mask()
{
    // Size code 0 means no save RAM and a mask of 0. Larger sizes are capped so that the mask
    // stays inside the buffer.
    return Memory.SaveRamSizeCode == 0 ? 0 : std::min(save_ram_size() - 1, SAVE_RAM_SIZE - 1);
}

// ---- The information line

void make_safe(std::string &text)
{
    std::ranges::replace_if(text, std::not_fn(is_printable), '?');
}

std::string chip_name()
{
    // Indexed by SetaChip, so the order must follow that enumeration.
    constexpr const char *seta_chips[] = {"", "ST-010", "ST-011", "ST-018"};
    constexpr const char *CoPro[] = {"DSP1",     "SuperFX",  "OBC1",     "SA-1",
                                     "S-DD1",    "S-RTC",    "CoPro#6",  "CoPro#7",
                                     "CoPro#8",  "CoPro#9",  "CoPro#10", "CoPro#11",
                                     "CoPro#12", "CoPro#13", "CoPro#14", "CoPro-Custom"};
    if (Settings.BsCartridge)
        return "BSX";
    if (Settings.Spc7110)
        return Settings.Spc7110Rtc ? "SPC7110+RTC" : "SPC7110";
    if (Settings.SetaChip != SETA_NONE)
        return seta_chips[Settings.SetaChip];
    // The high nibble picks the name: 0x34 >> 4 is 3, "SA-1". An empty answer tells KartContents
    // that there is no chip.
    return has_coprocessor() ? CoPro[Memory.RomTypeByte >> 4] : "";
}

std::string KartContents()
{
    // Codes with a chip repeat the same three contents, hence the modulo: 0x35 gives 5 % 3 = 2 and
    // reads "ROM+RAM+BAT+SA-1".
    constexpr const char *Contents[] = {"ROM", "ROM+RAM", "ROM+RAM+BAT"};
    const std::string chip = chip_name();
    if (chip.empty())
        return Memory.RomTypeByte == 0 ? "ROM only" : Contents[contents_code() % 3];
    return Contents[contents_code() % 3] + ("+" + chip);
}

void report_cartridge()
{
    const bool checksum_ok = Memory.HeaderChecksum + Memory.HeaderComplement == 0xFFFF &&
                             Memory.HeaderChecksum == Memory.ComputedChecksum;
    // The range keeps the shift in claimed_megabits from wrapping: 10 gives 1 << 3, "8Mbits".
    const std::string rom_size =
        Memory.RomSizeByte >= 7 && Memory.RomSizeByte <= 30
            ? string_format("%dMbits", claimed_megabits(Memory.RomSizeByte))
            : "Corrupt";
    // A mask of 0x1FFF reads as 8KB; a mask of 0 rounds down to 0KB.
    const std::string ram_size = Memory.SaveRamSizeCode <= 16
                                     ? string_format("%uKB", (Memory.SaveRamMask + 1) / 1024)
                                     : "Corrupt";
    MvxMessage(string_format(
        "\"%s\" [%s] %s, %s, Type: %s, Mode: %02x, TV: %s, S-RAM: %s, ROMId: %s Company: %2.2s "
        "CRC32: %08X",
        Memory.RomTitle.c_str(), checksum_ok ? "checksum ok" : "bad checksum",
        Memory.IsHiRom ? "HiROM" : "LoROM", rom_size.c_str(), KartContents().c_str(),
        Memory.MapModeByte & ~MAP_FAST_ROM, Settings.Pal ? "PAL" : "NTSC", ram_size.c_str(),
        Memory.GameCode.c_str(), Memory.MakerCode.c_str(), Memory.RomCrc32));
}

} // namespace

// Expects the image, its size and its layout in Memory. The order of steps is binding: reset, read
// the header, pick chips and map, then derive the facts that depend on them.
void InitROM(bool small_part_first)
{
    forget_previous_cartridge();
    parse_header();
    detect_broadcast();
    // The family number is 0, which plain cartridges of type 0x00 to 0x02 share, so the contents
    // code has to show a chip too.
    Settings.Dsp1 = has_family(FAMILY_DSP) && has_coprocessor();
    if (Memory.IsHiRom)
        set_up_hirom(small_part_first);
    else
        set_up_lorom(small_part_first);

    if (Memory.ComputedChecksum == 0)
        Memory.ComputedChecksum = image_checksum();
    Memory.RomCrc32 = crc32_calculate(0, {Memory.Rom, Memory.LoadedSize});
    Memory.SaveRamMask = save_ram_mask();
    choose_region();
    // Goes before ApplyROMFixes, whose title rules expect the trimmed form.
    trim_title();
    ResetSpeedMap();
    ApplyROMFixes();

    // Waits until the fixes are applied, so that they compare the title's own bytes and not
    // question marks.
    for (std::string *text : {&Memory.RomTitle, &Memory.GameCode, &Memory.MakerCode})
        make_safe(*text);
    report_cartridge();
}

} // namespace snes
