/*
 * Loads cartridge images into the core and checks the memory map, the settings and the printed log
 * that come of it. Images are built with SnesImage or by hand, often altered as a copier or a
 * patch would alter them, and go in through load(), or as raw bytes through load_bytes(), whose
 * file the log names as game.sfc. The results are read from globals such as Memory, Settings and
 * IAPU, which outlive a load, so tests that load several images in a row also show that one leaves
 * nothing behind for the next. Files that the loader finds by name, such as a patch or a second
 * part, have to be written before the load.
 */
#include <algorithm>
#include <numeric>
#include <random>

#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/dsp.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/host.h"
#include "cores/snes/system/settings.h"
#include "support/snes_console.h"
#include "support/test_files.h"

namespace snes {
namespace {

using namespace test;
using namespace std::string_literals;

constexpr uint32_t MB = MEGABYTE;
constexpr uint32_t HIGH = 0xFFB0;

class Loader : public SnesConsole {
protected:
    // What the load prints.
    std::string load_verbosely(const Bytes &file)
    {
        testing::internal::CaptureStdout();
        load_bytes(file);
        return testing::internal::GetCapturedStdout();
    }

    // Copies the loaded bytes out, so that == against an image compares the length as well as the
    // contents.
    static Bytes image_in_memory() { return {Memory.Rom, Memory.Rom + Memory.LoadedSize}; }
};

// `first` comes by value: interleaved() moves its buffer in and gets it back extended, while a
// caller that passes a plain image keeps it unchanged.
Bytes operator+(Bytes first, const Bytes &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes part_of(const Bytes &image, size_t start, size_t size)
{
    return {&image[start], &image[start] + size};
}

// Builds the layout that the loader has to undo: the upper 32 KiB of every 64 KiB bank first, then
// the lower halves. In an image of 0x180000 bytes, bank 0's upper half moves from 0x8000 to 0, and
// its lower half from 0 to 0xC0000. The size must be a whole number of banks, or part_of() reads
// past the end.
Bytes interleaved(const Bytes &image)
{
    Bytes upper, lower;
    for (size_t bank = 0; bank < image.size(); bank += BANK_SIZE) {
        lower = std::move(lower) + part_of(image, bank, 0x8000);
        upper = std::move(upper) + part_of(image, bank + 0x8000, 0x8000);
    }
    return upper + lower;
}

// One board and the places to probe on it. A LoROM bank shows 32 KiB, so in 3 MiB address 0xDF8000
// is bank 0x5F * 0x8000 = 0x2F8000, while 0x608000 would be 0x300000, past the end, and repeats
// the last megabyte at 0x200000. For HiROM save RAM, 0xB37FFF is the fourth 8 KiB window: 3 *
// 0x2000 + 0x1FFF = 0x7FFF.
struct MapCase {
    const char *board;
    SnesImage image;
    std::vector<std::pair<uint32_t, uint32_t>> rom; // an address, and its offset in the image
    std::vector<std::pair<uint32_t, BlockCode>> devices = {};
    std::vector<std::pair<uint32_t, uint32_t>> save_ram = {}; // and its offset in SaveRam
};

// clang-format off
const MapCase MAPS[] = {
    {"LoROM", {.size = 3 * MB},
     {{0x009000, 0x1000}, {0xDF8000, 0x2F8000}, {0x608000, 0x200000}, {0x680000, 0x140000}},
     {{0x002000, BLOCK_PPU}, {0x805000, BLOCK_CPU}, {0xFE0000, BLOCK_LOROM_SRAM}},
     {{0x700001, 1}, {0x712002, 2}}},
    {"odd-sized LoROM", {.size = 0x140000}, {{0x681000, 0x1000}, {0x688000, 0x100000}}},
    {"HiROM", {.size = 3 * MB, .header = HIGH, .map_mode = 0x31, .ram_size = 5},
     {{0x019000, 0x19000}, {0x411000, 0x11000}, {0xF21000, 0x221000}},
     {{0x206000, BLOCK_NONE}}, {{0x306001, 1}, {0xB37FFF, 0x7FFF}}},
    {"LoROM with a DSP", {.chip_type = 0x05}, {{0x2F8000, 0x78000}},
     {{0x006000, BLOCK_DSP}, {0xB08000, BLOCK_DSP}, {0xE00000, BLOCK_DSP}}},
    {"HiROM with a DSP", {.header = HIGH, .map_mode = 0x21, .chip_type = 0x05}, {},
     {{0x806000, BLOCK_DSP}, {0x306000, BLOCK_HIROM_SRAM}}},
    {"extended HiROM", {.size = 6 * MB, .header = 4 * MB + HIGH, .map_mode = 0x35},
     {{0xC11000, 0x11000}, {0x808000, 0x8000}, {0x008000, 0x408000}, {0x611000, 0x411000}}},
    {"the same, small part first", {.size = 6 * MB, .header = HIGH, .map_mode = 0x35},
     {{0xC11000, 0x211000}, {0x411000, 0x11000}}},
    {"the same, but too small", {.size = 4 * MB, .header = HIGH, .map_mode = 0x35},
     {{0x411000, 0x11000}, {0xFF0000, 0x3F0000}}},
    {"the same, too small and low", {.map_mode = 0x25}, {{0x411000, 0x11000}}},
    {"large LoROM", {.size = 5 * MB, .header = 0x407FB0},
     {{0x818000, 0x8000}, {0x018000, 0x408000}, {0x421000, 0x411000}, {0xC01000, 0x201000}}},
    {"S-DD1", {.size = 6 * MB, .map_mode = 0x32, .chip_type = 0x45}, {{0x018000, 0x8000}, {0x3F8000, 0x1F8000}}},
    {"64 KiB banks above a LoROM", {.size = MB, .map_mode = 0x22}, {{0x208000, 0}, {0x519000, 0x19000}}},
    {"SuperFX", {.size = MB, .chip_type = 0x15}, {{0x018000, 0x8000}, {0x519000, 0x19000}}, {},
     {{0x806001, 1}, {0x71FFFF, 0x1FFFF}}},
    {"SA-1", {.size = MB, .map_mode = 0x23, .chip_type = 0x35}, {{0x818000, 0x8000}, {0xD19000, 0x19000}},
     {{0x500000, BLOCK_NONE}, {0x7D0000, BLOCK_NONE}}, {{0x006001, 1}, {0x43FFFF, 0x1FFFF}, {0x4C0002, 2}}},
    {"SPC7110", {.size = 5 * MB, .header = HIGH, .map_mode = 0x3A, .chip_type = 0xF9}, {{0xC11000, 0x11000}},
     {{0x500000, BLOCK_SPC7110_PORT}, {0xD00000, BLOCK_SPC7110_ROM}, {0x806000, BLOCK_NONE}}},
    {"OBC1", {.chip_type = 0x25}, {}, {{0x007000, BLOCK_OBC1}}},
    {"C4", {.title = "MEGAMAN X2", .chip_type = 0xF3}, {}, {{0x007000, BLOCK_C4}, {0x003000, BLOCK_PPU}}},
    {"ST010", {.size = MB, .chip_type = 0xF6}, {}, {{0x600000, BLOCK_SETA_DSP}, {0x6F7000, BLOCK_SETA_DSP}}},
    {"ST018", {.chip_type = 0xF5}, {}, {{0x003000, BLOCK_ST018}}},
    {"24 Mbit", {.size = 3 * MB, .title = "DERBY STALLION 96"}, {{0x818000, 0x208000}, {0xA08000, 0x100000}}, {},
     {{0x718001, 0x10001}, {0x738001, 1}}},
    {"large battery RAM", {.title = "RPG-TCOOL 2"}, {{0x818000, 0x8000}}, {}, {{0x720001, 0x10001}}},
    {"base cassette", {.title = "ADD-ON BASE CASSETE"}, {{0x818000, 0x8000}}, {{0x678000, BLOCK_LOROM_SRAM}}},
    {"satellite receiver", {.chip_type = 0xE5}, {{0x118000, 0x8000}},
     {{0x105000, BLOCK_LOROM_SRAM}, {0x408000, BLOCK_PPU}}},
    {"a title's own map", {.title = "WANDERERS FROM YS"}, {}, {}, {{0x708001, 1}}},
    {"a nonsense RAM size", {.ram_size = 0x0C}, {}, {}, {{0x7D7FFF, 0xFFFF}}},
};
// clang-format on

TEST_F(Loader, MapsEachKindOfBoard)
{
    for (const MapCase &map : MAPS) {
        SCOPED_TRACE(map.board);
        load(map.image);
        if (Settings.Sa1)
            open_sa1_memories();
        // The write comes first to show that ROM ignores it; stamp_at() then tells which offset of
        // the image is mapped at the address.
        for (const auto &[address, offset] : map.rom) {
            write(address, 0xEE);
            EXPECT_EQ(stamp_at(address), offset) << std::hex << address;
        }
        // A block served by a device has a code in the table, so the entry itself is compared and
        // no device is read.
        for (const auto &[address, code] : map.devices)
            EXPECT_EQ(Memory.BlockRead[block_of(address)], code) << std::hex << address;
        // Clearing the byte first keeps a value left by an earlier board from passing for this
        // write.
        for (const auto &[address, offset] : map.save_ram) {
            Memory.SaveRam[offset] = 0;
            write(address, 0xA7);
            EXPECT_EQ(Memory.SaveRam[offset], 0xA7) << std::hex << address;
        }
        // Whatever the board, the first 8 KiB of bank 0x80 must remain a mirror of work RAM at
        // 0x7E0000.
        write(0x801234, 0x5A);
        EXPECT_EQ(read(0x7E1234), 0x5A);
    }
}

TEST_F(Loader, ASatelliteCartridgeCannotWriteOutsideItsMemories)
{
    load({.chip_type = 0xE5});
    write(0x40C000, 0x77); // a register block, beyond the register shadow
    EXPECT_EQ(Memory.RegisterShadow[0xC000], 0);
    // 0x2F5000 cut to 512 KiB, that is & 0x7FFFF, gives 0x75000.
    write(0x2F5000, 0x77);
    EXPECT_EQ(Memory.BsPackRam[0x75000], 0x77);
}

TEST_F(Loader, RecognisesABroadcast)
{
    Bytes image = SnesImage{.title = "SATELLITE SHOW  "}.bytes();
    // These bytes replace the end of the title field and the header fields behind it, among them
    // the map mode at 0x7FD5, so the usual reading of the header no longer fits.
    std::ranges::copy(Bytes{0xFF, 0, 0, 0, 0, 0x80, 0x30, 0x38, 0x20, 0x10}, &image[0x7FD0]);
    EXPECT_NE(load_verbosely(image).find("+BSX"), std::string::npos);
    EXPECT_FALSE(Settings.Pal);
    // The mask is the size less one, so this is 32 KiB.
    EXPECT_EQ(Memory.SaveRamMask, 0x7FFFu);
}

TEST_F(Loader, DescribesTheCartridge)
{
    // The chip's windows hide part of the ROM, which still counts.
    Bytes image = SnesImage{.size = 2 * MB,
                            .title = "CAF\xC9 RACER",
                            .map_mode = 0x30,
                            .chip_type = 0x05,
                            .region = 2}
                      .bytes();
    // The sum may be taken before the real checksum is stored: a 16-bit value and its complement
    // add 2 * 0xFF = 510 as bytes whatever the value, and SnesImage's 0 and 0xFFFF do so too.
    const uint16_t sum = std::accumulate(image.begin(), image.end(), 0);
    std::ranges::copy(Bytes{uint8_t(~sum), uint8_t(~sum >> 8), uint8_t(sum), uint8_t(sum >> 8)},
                      &image[0x7FDC]);
    // The common reflected CRC-32, bit by bit, inverted at both ends. It has to follow the
    // checksum's storing, because the header's bytes count in it.
    uint32_t crc = ~0u;
    for (const uint8_t byte : image) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    char crc_text[16];
    std::snprintf(crc_text, sizeof crc_text, "%08X\n", ~crc);

    // The byte outside ASCII is printed as a question mark, 2 MiB as 16 Mbits, and map mode 0x30
    // as 20, without its speed bit 0x10.
    EXPECT_EQ(load_verbosely(image),
              "No ROM file header found in " + scratch_path("game.sfc") +
                  ".\n\"CAF? RACER\" [checksum ok] LoROM, 16Mbits, Type: "
                  "ROM+RAM+BAT+DSP1, Mode: 20, TV: PAL, S-RAM: 8KB, ROMId: TEST Company: KV "
                  "CRC32: " +
                  crc_text);
    // Changing one ROM byte but not the header makes the stored checksum stale.
    ++image[0x1F0000];
    EXPECT_NE(load_verbosely(image).find("bad checksum"), std::string::npos);
}

// A ROM of 3 MiB fills a 4 MiB space by repeating its last megabyte, so the sum covers four. At
// most 4 MiB * 255, about 1.07 billion, it still fits an int before it is cut to 16 bits.
TEST_F(Loader, TheLastMegabyteOfThreeCountsTwiceInTheChecksum)
{
    for (const SnesImage &board : {SnesImage{.size = 3 * MB},
                                   {.size = 3 * MB, .header = HIGH, .map_mode = 0x21},
                                   {.size = 3 * MB, .map_mode = 0x23, .chip_type = 0x35}}) {
        const Bytes image = board.bytes();
        load_bytes(image);
        const int once = std::accumulate(image.begin(), image.end(), 0);
        EXPECT_EQ(Memory.ComputedChecksum,
                  uint16_t(std::accumulate(image.end() - MB, image.end(), once)));
    }
}

TEST_F(Loader, UndoesWhatCopiersDid)
{
    const Bytes header(512, 0xEE);
    const Bytes hirom = SnesImage{.size = 0x180000, .header = HIGH, .map_mode = 0x21}.bytes();
    EXPECT_TRUE(load_verbosely(header + hirom).starts_with("Found ROM file header"));
    EXPECT_TRUE(image_in_memory() == hirom);

    // No copier header this time, so the conversion is tested alone.
    EXPECT_NE(load_verbosely(interleaved(hirom)).find("converting"), std::string::npos);
    EXPECT_TRUE(image_in_memory() == hirom);
    EXPECT_TRUE(Memory.IsHiRom);

    // The parts are told apart by the extension's digit or by the letter before the dot. The
    // second part is written first, since loading the first must find it; 1 MiB and 0x80000 bytes
    // make up the 0x180000, and each part brings a header of its own to remove.
    for (const auto &[first, second] :
         {std::pair{"game.1", "game.2"}, {"SF12345A.078", "SF12345B.078"}}) {
        write_file(scratch_path(second), header + part_of(hirom, MB, 0x80000));
        ASSERT_TRUE(load_file(write_file(scratch_path(first), header + part_of(hirom, 0, MB))));
        EXPECT_TRUE(image_in_memory() == hirom);
        EXPECT_EQ(Memory.CopierHeaders, 2);
    }
}

TEST_F(Loader, ConvertsEachPartOfAnInterleavedExtendedImage)
{
    const Bytes image = SnesImage{.size = 5 * MB, .header = HIGH, .map_mode = 0x35}.bytes();
    // The parts are interleaved apart, 1 MiB and then 4 MiB. Converting the 5 MiB as a single run
    // would put the halves in the wrong banks.
    load_bytes(interleaved(part_of(image, 0, MB)) + interleaved(part_of(image, MB, 4 * MB)));
    EXPECT_TRUE(image_in_memory() == image);
    // With the small part first in the file, bank 0xC0 starts at the large part, 1 MiB in.
    EXPECT_EQ(stamp_at(0xC00000), MB);
}

TEST_F(Loader, TakesAnImageAsItIsWhenConvertingMakesNoSense)
{
    // A HiROM that calls itself LoROM.
    const Bytes image = SnesImage{.header = HIGH, .map_mode = 0x20}.bytes();
    EXPECT_NE(load_verbosely(image).find("ROM lied about its type!"), std::string::npos);
    EXPECT_TRUE(image_in_memory() == image);
    EXPECT_TRUE(Memory.IsHiRom);
    EXPECT_FALSE(Settings.InterleaveOff);
}

// A record is a three-byte offset, a two-byte length and the data, high bytes first; length 0
// means a run, with a two-byte count and one value. After EOF may come a size to cut the image to.
// The strings need their `s` suffix, as a plain literal would end at its first zero byte. "growth"
// writes at 0x821FF - 0x200 = 0x81FFF, hence the size 0x82000. A cut to 0x100 lies inside the
// header and changes nothing, and a record that runs beyond 8 MiB is dropped whole.
TEST_F(Loader, AppliesAnIpsPatch)
{
    struct PatchCase {
        const char *what;
        std::string records;
        uint32_t offset;
        Bytes expected;
        uint32_t size = 0x80000;
    };
    // The file has a copier header, so offsets in the patch are $200 too high.
    const PatchCase cases[] = {
        {"data", "\x00\x83\x00\x00\x02hiEOF"s, 0x8100, {'h', 'i', 0}},
        {"run", "\x00\x83\x00\x00\x00\x00\x02xEOF"s, 0x8100, {'x', 'x', 0}},
        {"from the header on", "\x00\x01\xFF\x00\x03xyzEOF"s, 0, {'y', 'z', 0}},
        {"growth", "\x08\x21\xFF\x00\x01xEOF"s, 0x80000, {0, 0, 0}, 0x82000},
        {"truncation", "EOF\x04\x02\x00"s, 0x41000, {0, 0, 0}, 0x40000},
        {"truncation within the header", "EOF\x00\x01\x00"s, 0, {}},
        {"past the largest image", "\x80\x01\xFF\x00\x02xyEOF"s, 0x7FFFFF, {0}},
    };
    Bytes image = SnesImage{}.bytes();
    std::fill(image.end() - 512, image.end(), 0xEE); // must not be left behind by the header
    for (const PatchCase &patch : cases) {
        // The loader finds the patch by the image's name, so it has to be there before the load.
        write_file(scratch_path("game.ips"), "PATCH" + patch.records);
        load_bytes(Bytes(512) + image);
        EXPECT_EQ(Memory.LoadedSize, patch.size) << patch.what;
        EXPECT_TRUE(
            std::equal(patch.expected.begin(), patch.expected.end(), Memory.Rom + patch.offset))
            << patch.what;
        // The record that starts at 0x1FF has its first byte in the copier header, at offset -1 of
        // the image, and that byte must not be written ahead of the ROM.
        EXPECT_EQ(Memory.Rom[-1], 0) << patch.what;
    }

    // Anywhere before its end marker, a patch is cut short, and not one byte of it is applied.
    for (const std::string &cut :
         {"\x00\x83\x00\x00\x02hi"s, "\x00\x83\x00\x00\x09hi"s,
          "\x00\x83\x00\x00\x02hi\x00\x84\x00\x00\x00\x00"s,
          "\x00\x83\x00\x00\x02hi\x00\x84\x00\x00\x00\x00\x05"s, "\x00\x83\x00\x00\x02hiEO"s}) {
        // In turn: no marker, data shorter than its length, half of a run's count, a run without
        // its value, and half a marker. Four of them begin with a complete record, whose "hi"
        // would show if records were applied as they are read.
        write_file(scratch_path("game.ips"), "PATCH" + cut);
        EXPECT_NE(load_verbosely(Bytes(512) + image)
                      .find("The IPS patch ends before its end marker, and is not applied."),
                  std::string::npos);
        EXPECT_TRUE(image_in_memory() == image) << cut.size();
    }
}

TEST_F(Loader, RefusesWhatCannotBeACartridge)
{
    // scratch_path() without a name is the directory itself, and 0x1FFF bytes is one short of 8
    // KiB. Each must print something, and running without a game must then draw nothing.
    for (const std::string &path :
         {scratch_path("missing.sfc"), scratch_path(), write_file(scratch_path("empty.sfc"), ""),
          write_file(scratch_path("small.sfc"), Bytes(0x1FFF))}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(load_file(path));
        EXPECT_NE(testing::internal::GetCapturedStdout(), "");
        run();
    }
    EXPECT_TRUE(picture.empty());
}

// A checksum and a complement that do not go together; SnesImage's are 0 and 0xFFFF.
Bytes with_wrong_checksum(Bytes image)
{
    // The complement is stored before the checksum, low bytes first, at the LoROM header's place.
    // A matching pair adds up to 0xFFFF; this one gives 0x2345.
    constexpr uint32_t place = 0x7FDC;
    constexpr uint16_t checksum = 0x1234;
    constexpr uint16_t complement = 0x1111;
    image[place] = complement & 0xFF;
    image[place + 1] = complement >> 8;
    image[place + 2] = checksum & 0xFF;
    image[place + 3] = checksum >> 8;
    return image;
}

TEST_F(Loader, NamesAFileThatIsNoCartridgeOrIsCutShortAndStartsIt)
{
    std::string text;
    // More than 64 KiB, so that text covers both header places, 0x7FB0 and 0xFFB0.
    while (text.size() < 74000)
        text += "A line of the player's notes, which is no game at all.\n";
    const Bytes notes(text.begin(), text.end());
    struct Case {
        Bytes image;
        const char *warning; // none when empty
    };
    // ROM size 0x0C claims 1 KiB << 12 = 4096 KiB. A 1 MiB file is cut short, but 3 MiB passes,
    // since the field can only name powers of two.
    const Case cases[] = {
        {notes, "does not look like a SNES cartridge"},
        {SnesImage{.size = MB, .rom_size = 0x0C}.bytes(), "holds 1024 KiB, and its header claims "
                                                          "a cartridge of 4096 KiB"},
        {SnesImage{.size = 3 * MB, .rom_size = 0x0C}.bytes(), ""},
        {SnesImage{}.bytes(), ""},
        // Homebrew's headers: a wrong checksum, and a size or a map mode left at zero.
        {with_wrong_checksum(SnesImage{.title = "HOMEBREW", .map_mode = 0, .rom_size = 0}.bytes()),
         ""},
        {with_wrong_checksum(SnesImage{.title = "HOMEBREW"}.bytes()), ""},
        {SnesImage{.title = "", .rom_size = 0}.bytes(), ""},
    };
    for (const auto &[image, warning] : cases) {
        const std::string log = load_verbosely(image);
        // A warning has a space after the path, whereas the usual header message has a full stop
        // there. An empty `warning` is found in any log, so the second check then holds by itself.
        const bool warned = log.find(scratch_path("game.sfc") + " ") != std::string::npos;
        EXPECT_EQ(warned, *warning != 0) << log;
        EXPECT_NE(log.find(warning), std::string::npos) << log;
        run();
        EXPECT_FALSE(picture.empty()) << "it plays all the same";
    }
}

TEST_F(Loader, TitleRulesApplyToTheirTitleOnly)
{
    load({.title = "HOME IMPROVEMENT", .game_code = "JG  "});
    EXPECT_EQ(Settings.LineCycles, 2736);
    EXPECT_EQ(IAPU.cycle_unit, 13);
    load({.title = "Madden '95"});
    EXPECT_FALSE(Settings.IdleLoopSkip);
    EXPECT_EQ(Settings.HBlankStart, 274 * 4);
    load({.title = "DUNGEON MASTER", .chip_type = 0x05});
    EXPECT_EQ(GetDSP, &DSP2GetByte);
    load({.title = "ROCKMAN X3", .chip_type = 0xF3, .ram_size = 0});
    EXPECT_EQ(Memory.SaveRamMask, 0u) << "a C4 is no Seta chip";

    // LoROM address 0x04FAE0 is offset 4 * 0x8000 + 0x7AE0 = 0x27AE0. The checks after this load
    // also show that the line length, the idle skipping and the DSP chosen for the earlier titles
    // are back at their defaults.
    Bytes image = SnesImage{.title = "Super Batter Up"}.bytes();
    image[0x27AE0] = 0xD0;
    load_bytes(image);
    EXPECT_EQ(read_word(0x04FAE0), 0x00EA) << "only the byte that is as expected";
    EXPECT_EQ(Settings.LineCycles, 1364);
    EXPECT_EQ(IAPU.cycle_unit, 21);
    EXPECT_TRUE(Settings.IdleLoopSkip);
    EXPECT_EQ(GetDSP, &DSP1GetByte);
}

TEST_F(Loader, NamesSideFilesAfterTheImage)
{
    // Only a dot in the last part of the path starts an extension, and only the last such dot. A
    // backslash separates too, and a name after # has no extension of its own, so the new one is
    // appended.
    const std::pair<const char *, const char *> cases[] = {
        {"game.sfc", "game.srm"},        {"/game.sfc", "/game.srm"},
        {"/a.b/rom", "/a.b/rom.srm"},    {"/r/v1.1.sfc", "/r/v1.1.srm"},
        {"C:\\r\\x.smc", "C:\\r/x.srm"}, {"/r/p.zip#game", "/r/p.zip#game.srm"}};
    for (const auto &[image, side_file] : cases) {
        Memory.RomPath = image;
        EXPECT_EQ(MvxGetFilename("srm"), side_file);
    }

    load({.header = HIGH, .title = "SUPER POWER LEAG 4", .map_mode = 0x21});
    Memory.RomPath = "/roms/spl4.sfc";
    EXPECT_EQ(osd_GetPackDir(), "/roms/SPL4-SP7");
    // The variable wins over the folder beside the image, and is looked up at the call, with no
    // new load.
    setenv("SPL4PACK", "/packs", 1);
    EXPECT_EQ(osd_GetPackDir(), "/packs");
}

// The sanitizers and the time limit are the judges.
TEST_F(Loader, RunsNoiseWithAnyHeader)
{
    std::mt19937 random(9);
    constexpr uint8_t map_modes[] = {0x20, 0x21, 0x22, 0x23, 0x25, 0x3A, 0x32};
    for (int round = 0; round < 30; ++round) {
        // From 8 to 192 KiB. An image too short to reach 0x7FD5 gets no map mode and stays pure
        // noise.
        Bytes image(0x2000 * (1 + random() % 24));
        // std::ref makes the algorithm advance `random` itself; a copy would leave it where it
        // was.
        std::ranges::generate(image, std::ref(random));
        for (size_t mode_byte = 0x7FD5; mode_byte < image.size(); mode_byte += 0x8000)
            image[mode_byte] = map_modes[round % std::size(map_modes)];
        load_bytes(image);
        run(2);
        // The mask limits offsets into SaveRam, so even a senseless size in the header must keep
        // it inside the array.
        EXPECT_LT(Memory.SaveRamMask, SAVE_RAM_SIZE);
    }
}

} // namespace
} // namespace snes
