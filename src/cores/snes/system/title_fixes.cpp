// What single titles need done differently, keyed on the trimmed title and the game code.
#include <algorithm>
#include <initializer_list>

#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/dsp.h"
#include "cores/snes/chips/sa1.h"
#include "cores/snes/system/loader.h"
#include "cores/snes/system/memory_map.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/string/stdstring.h"

namespace snes {
namespace {

using Names = std::initializer_list<std::string_view>;

bool starts_with_any(std::string_view text, Names prefixes)
{
    return std::ranges::any_of(prefixes, [text](auto prefix) { return text.starts_with(prefix); });
}

// Compares the whole title, case included, so "LEGEND" does not catch a longer title that begins
// with it.
bool title_is(Names titles)
{
    return std::ranges::count(titles, Memory.RomTitle) != 0;
}

bool title_starts(Names prefixes)
{
    return starts_with_any(Memory.RomTitle, prefixes);
}

// A prefix leaves the rest of the code open: "A3M" catches A3MJ and A3ME alike, while "ASRJ" names
// one full code. Blanks count, so "CQ  " needs both of them.
bool code_starts(Names prefixes)
{
    return starts_with_any(Memory.GameCode, prefixes);
}

// The two handlers change together, since reads and writes must reach the same chip. Titles
// outside the list leave both pointers as they were, so a default has to be in place beforehand.
void choose_dsp()
{
    if (title_starts({"DUNGEON MASTER"})) {
        GetDSP = DSP2GetByte;
        SetDSP = DSP2SetByte;
    } else if (title_starts({"TOP GEAR 3000", "PLANETS CHAMP TG3000"})) {
        GetDSP = DSP4GetByte;
        SetDSP = DSP4SetByte;
    }
}

// Broadcast games that expect the receiver's RAM; the space behind their image stands in for it.
void map_receiver_ram_into_image()
{
    // The lambda lays the eight banks end to end: bank 0x72 starts 2 * BANK_SIZE into the area.
    // The image must not exceed 2 MB, or writes to this RAM would land in it.
    map_memory({0x70, 0x77}, WHOLE_BANK, Memory.Rom + 2 * MEGABYTE, RAM_BLOCK,
               [](uint32_t bank, uint32_t offset) { return (bank - 0x70) * BANK_SIZE + offset; });
    map_in_each_bank(SYSTEM_BANKS, SATELLITE_WINDOW,
                     Memory.Rom + 3 * MEGABYTE + SATELLITE_WINDOW.first, RAM_BLOCK);
}

void repair_map()
{
    if (title_starts({"XBAND"})) {
        map_device({0xE0, 0xE0}, WHOLE_BANK, BLOCK_LOROM_SRAM, RAM_BLOCK);
    } else if (title_is({"WANDERERS FROM YS"})) {
        map_device({0x70, 0x7D}, WHOLE_BANK, BLOCK_LOROM_SRAM, RAM_BLOCK);
    } else if (title_is({"GOGO ACKMAN3", "HOME ALONE"})) {
        map_in_each_bank(SYSTEM_BANKS, CHIP_WINDOW, Memory.SaveRam + CHIP_WINDOW.first, RAM_BLOCK);
    } else if (title_is({"RADICAL DREAMERS", "TREASURE CONFLIX"})) {
        map_receiver_ram_into_image();
    } else if (title_is({"BATMAN--REVENGE JOKER"})) {
        Memory.IsHiRom = false;
        Memory.IsLoRom = true;
        LoROMMap();
    }
    // Comes after the remapping above, so that the protection covers the final layout. The mapping
    // for WAR 2410 has to stay below this call to remain one for reads only.
    WriteProtectROM();

    if (title_starts({"WAR 2410"})) // for reads only
        map_in_each_bank({0, 0}, SATELLITE_WINDOW, Memory.WorkRam + SATELLITE_WINDOW.first,
                         RAM_BLOCK);
}

bool breaks_when_idle_time_is_skipped()
{
    return title_is(
               {"EARTHWORM JIM 2", "PRIMAL RAGE", "CLAY FIGHTER", "ClayFighter 2", "WeaponLord"}) ||
           title_starts({"NHL", "WAR 2410"}) ||
           string_starts_with_noncase(Memory.RomTitle, "MADDEN");
}

// Master cycles for each cycle of the sound processor.
int32_t sound_cycle_unit()
{
    // The larger the unit, the slower the sound processor runs against the master clock: a
    // standard line of 1364 cycles holds about 90 sound cycles at 15 and about 104 at 13.
    if (code_starts({"AVCJ", "ARF", "ATV", "AQT", "E9 ", "APR", "A4B", "Y7 ", "Y9 ", "APB"}) ||
        title_starts(
            {"THE FISHING MASTER", "TokyoDome '95Battle 7", "SWORD WORLD SFC", "LETs PACHINKO("}) ||
        string_starts_with_noncase(Memory.RomTitle, "ActRaiser") ||
        title_is({"SOULBLAZER - 1 USA", "SOULBLADER - 1", "SLAP STICK 1 JPN", "DARK KINGDOM",
                  "ZAN3 SFC", "HIOUDEN", "FORTUNE QUEST", "FISHING TO BASSING", "OHMONO BLACKBASS",
                  "MASTERS"}) ||
        (Memory.MakerCode == "A0" &&
         (title_starts({"Parlor"}) || title_is({"HEIWA Parlor!Mini8"}))))
        return 15;
    if (code_starts({"CQ  ", "JG"}) || title_is({"GAIA GENSOUKI 1 JPN"}))
        return 13;
    return APU_DEFAULT_CYCLE_UNIT;
}

int32_t line_cycles()
{
    if (code_starts({"A9D"}))
        return 1504;
    if (title_is({"\xBD\xDA\xB2\xD4\xB0\xBD\xDE"})) // half-width katakana
        return 1381;
    if (code_starts({"A3M"}))
        return 1504;
    if (code_starts({"A3R", "AJE"}))
        return 1409;
    if (code_starts({"ASRJ"}))
        return 1299;
    if (title_is({"HOME IMPROVEMENT"}))
        return 2736;
    if (title_is(
            {"SFX SUPERBUTOUDEN2", "ALIEN vs. PREDATOR", "STONE PROTECTORS", "SUPER BATTLETANK 2"}))
        return 1778;
    // Reached only when no title above matched, so a title's own length is not scaled. Multiplying
    // before dividing keeps the fraction: 110 percent gives 150040 / 100 = 1500, where 110 / 100
    // would already be cut to 1.
    return Settings.CyclesPercent * STANDARD_LINE_CYCLES / 100;
}

void set_timing()
{
    CPU.NmiDelay = title_is({"CACOMA KNIGHT"}) ? 25 : STANDARD_NMI_DELAY;
    IAPU.cycle_unit = sound_cycle_unit();
    Settings.LineCycles = line_cycles();
    // H-blank stays at cycle 1096 whatever the line length, so extra cycles all fall behind it: a
    // line of 1504 leaves 408 after that point, against 268 in a standard one.
    Settings.HBlankStart = STANDARD_HBLANK_START;
    // The flag is only cleared here; for other titles the value set before this call stands.
    if (breaks_when_idle_time_is_skipped())
        Settings.IdleLoopSkip = false;
    Settings.FxTitleFix = title_is({"STAR FOX", "STAR WING"});
    Settings.FxCapped = Settings.FxTitleFix || title_is({"FX SKIING NINTENDO 96", "DIRT RACER"});
    Settings.KeepTimerIrq =
        title_is({"DAFFY DUCK: MARV MISS", "ROBOCOP VS THE TERMIN", "ROBOCOP VS TERMINATOR"});
}

// The four flags are assigned on every call, but SaveRamFill and the save RAM size only for a
// match, so those two depend on what was set beforehand.
void set_game_fixes()
{
    SNESGameFixes.RandomSoundPorts = title_is({"ZENKI TENCHIMEIDOU", "GANBA LEAGUE"});
    SNESGameFixes.EnvelopeReadable = title_is({"FURAI NO SIREN"});
    SNESGameFixes.HdmaResetsOam = title_starts({"UNIRACERS"});
    SNESGameFixes.ForceMasterVolume =
        (title_is({"LEGEND"}) && !Settings.Pal) || title_is({"King Arthurs World"});
    if (title_is({"SUPER DRIFT OUT", "SATAN IS OUR FATHER!", "goemon 4"}))
        SNESGameFixes.SaveRamFill = 0;
    if (title_is({"HITOMI3"})) {
        Memory.SaveRamSizeCode = 1;
        // Must follow the size code, so that save_ram_size() sees the change. Size minus one works
        // as a mask only for a power of two: 2048 bytes would give 0x7FF.
        Memory.SaveRamMask = save_ram_size() - 1;
    }
}

// ---- SA-1 idle loops

constexpr auto IRAM = &CartridgeMemory::RegisterShadow;
// Pointers to members, not addresses, let the table below be constexpr; the buffer itself is
// looked up in Memory when a hint is applied.
constexpr auto BWRAM = &CartridgeMemory::SaveRam;

struct IdleHint {
    std::string_view game_code;
    uint32_t loop;                               // on the SA-1's bus
    uint8_t *CartridgeMemory::*memory = nullptr; // where the bytes that it waits on lie
    uint16_t first_byte = 0;                     // 0 for none
    uint16_t second_byte = 0;
};

constexpr IdleHint IDLE_HINTS[] = {
    {"ZBPJ", 0x0093F1, IRAM, 0x304A},
    {"AEVJ", 0x0ED18D, IRAM, 0x3000},
    {"A2DJ", 0x008B62},
    {"AZIJ", 0x008083, IRAM, 0x3020},
    {"ZX3J", 0x0087F2, IRAM, 0x30C4},
    {"AARJ", 0xC1F85A, BWRAM, 0x0C64, 0x0C66},
    {"A23J", 0xC25037, BWRAM, 0x0C06, 0x0C08},
    {"AIIJ", 0xC100BE, BWRAM, 0x1002, 0x1004},
    {"AITJ", 0x0080B7},
    {"AJ6J", 0xC0F74A},
    {"AJUJ", 0x00D926},
    {"AKAJ", 0x00F070},
    {"AFJJ", 0x0082D4, BWRAM, 0x72A4},
    {"AFJE", 0x0082D4, BWRAM, 0x72A4},
    {"AKFJ", 0x008C93, IRAM, 0x300A, 0x300E},
    {"AKFE", 0x008CB8, IRAM, 0x300A, 0x300E},
    {"ARWJ", 0xC0816F, IRAM, 0x3000},
    {"ARWE", 0xC0816F, IRAM, 0x3000},
    {"AVRJ", 0x0085F2, IRAM, 0x3024},
    {"AO3J", 0x00DDDB, IRAM, 0x37B4},
    {"AJOJ", 0x8084E5},
    {"APBJ", 0x00857A},
    {"AONJ", 0x00DF33, IRAM, 0x37B4},
    {"AEPE", 0x003700, IRAM, 0x3102},
    {"A3GE", 0x003700, IRAM, 0x3102},
    {"A4RE", 0x009899, IRAM, 0x3000},
    {"AGFJ", 0x0181BC},
    {"ASYJ", 0x00F2CC, BWRAM, 0x7FFE, 0x7FFC},
    {"AX2J", 0x00D675},
    {"A4WJ", 0xC048BE},
    {"AHJJ", 0xC1002A, BWRAM, 0x0806, 0x0808},
};

void set_sa1_idle_hint()
{
    const auto *hint = std::ranges::find(IDLE_HINTS, Memory.GameCode, &IdleHint::game_code);
    if (!Settings.Sa1 || hint == std::end(IDLE_HINTS))
        return;
    // Entries without a buffer have both offsets at 0, and this test keeps their null member
    // pointer from being followed. A new entry with an offset must therefore name its buffer.
    const auto wake_byte = [hint](uint16_t offset) {
        return offset != 0 ? Memory.*hint->memory + offset : nullptr;
    };
    // Turns the bus address into a host pointer through the SA-1's read map, which must be built
    // by now.
    SA1.idle_loop_hint = host_byte(SA1.read_map[block_of(hint->loop)], hint->loop);
    SA1.idle_loop_address = SA1.idle_loop_hint;
    update_sa1_watch();
    SA1.wake_address_1 = wake_byte(hint->first_byte);
    SA1.wake_address_2 = wake_byte(hint->second_byte);
}

// ---- Repairs of game code

struct CodeRepair {
    std::string_view title;
    uint32_t offset;
    uint8_t expected;
    uint8_t replacement;
};

constexpr uint8_t NOP = 0xEA;
constexpr uint8_t RTL = 0x6B;

constexpr CodeRepair CODE_REPAIRS[] = {
    {"LOVE QUEST", 0x1385EC, 0xD0, NOP},          {"LOVE QUEST", 0x1385ED, 0xB2, NOP},
    {"NANGOKUSYONEN PAPUWA", 0x1F0D1, 0xA0, RTL}, {"Super Batter Up", 0x27AE0, 0xD0, NOP},
    {"Super Batter Up", 0x27AE1, 0xFA, NOP},
};

void repair_code()
{
    for (const CodeRepair &repair : CODE_REPAIRS) {
        // The test of the old byte leaves an image with other contents at that offset alone, and a
        // second run changes nothing: once 0xD0 has become 0xEA it no longer matches.
        if (Memory.RomTitle == repair.title && Memory.Rom[repair.offset] == repair.expected)
            Memory.Rom[repair.offset] = repair.replacement;
    }
}

} // namespace

// Needs the title, codes, checksum and the Pal and Sa1 settings filled in already, as the steps
// select by them. The title is replaced first because the later tests must see the new one.
void ApplyROMFixes()
{
    if (Memory.RomCrc32 == 0x1B4A5616 && title_starts({"RUDORA NO HIHOU"}))
        Memory.RomTitle = "THIS SCRIPT WAS STOLEN";
    choose_dsp();
    repair_map();
    set_timing();
    set_game_fixes();
    set_sa1_idle_hint();
    repair_code();
}

} // namespace snes
