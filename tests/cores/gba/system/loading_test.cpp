// Images, archives, paging, the BIOS and the per-game settings.
#include "cores/gba/system/backup.h"
#include "cores/gba/system/bios_image.h"
#include "cores/gba/system/game_config.h"
#include "cores/gba/system/gamepak.h"
#include "cores/gba/system/port.h"
#include "ruzidaze-common/utils/byte_order.h"
#include "support/gba_console.h"

#include <cstdlib>
#include <unistd.h>

namespace {

using namespace gba;
using test::bytes;

// Loads images, archives, BIOS files and settings through the emulator's own loader, then checks
// the result on the emulated bus, in the log, on stdout and in the message shown. The fixture
// writes the files a test needs, builds archives with a short Python script and can cap what the
// ROM allocator hands out. That allocator is a global hook shared by every load, so a cap stays in
// force between loads until it is changed or the test ends. Several tests load one game after
// another on purpose, to see what carries over and what is reset.
constexpr size_t MIB = 1 << 20;

class GbaLoading : public test::GbaConsole {
protected:
    // The hook is global, so a cap left in place would reach later tests. Restoring it here also
    // covers a test that an ASSERT ends early.
    ~GbaLoading() override { Ombrel_AllocateROM = unlimited_allocation; }

    // Reads through the cartridge's second mirror, a word at a time, so `size` must be a multiple
    // of 4: the last store would otherwise run past the vector. The walk touches each page in
    // turn, which a paged image needs in order to have its first page replaced.
    static bytes rom_as_read(size_t size)
    {
        bytes rom(size);
        for (size_t place = 0; place < size; place += 4)
            store_le32(&rom[place], read_memory32(0x0A000000 + place));
        return rom;
    }

    // Runs a line of Python that makes game.gbz, with `image` and `zipfile` at hand.
    static void make_archive(const bytes &image, const std::string &line)
    {
        test::write_file("image", image);
        // `line` is a Python expression that becomes the argument of the final write(). Pipe
        // cannot seek, so zipfile leaves the sizes out of the local header and puts them after the
        // data. stating() overwrites bytes 22 to 25, the uncompressed size in the first local
        // header. The second member shows whether a loader takes the wrong one.
        test::write_file("make.py", R"(
import io, zipfile
image = open("image", "rb").read()
class Pipe(io.BytesIO):
    def seek(self, *_): raise OSError
def pack(method=zipfile.ZIP_DEFLATED, name="dir/Game.GBA", stream=io.BytesIO):
    target = stream()
    with zipfile.ZipFile(target, "w", method) as archive:
        archive.writestr(name, image)
        archive.writestr("second.gba", image[:100])
    return target.getvalue()
def stating(size): return pack()[:22] + size.to_bytes(4, "little") + pack()[26:]
open("game.gbz", "wb").write()" + line + ")");
        // A failure returns from this helper alone; the calling test goes on.
        ASSERT_EQ(std::system("python3 make.py"), 0);
    }

    // Until the end of the test.
    static void limit_memory(size_t size)
    {
        // Static, because the lambda below captures nothing and still has to see the current
        // limit.
        static size_t limit;
        limit = size;
        // Each request is judged by itself, not by the sum of what is already held.
        Ombrel_AllocateROM = [](size_t wanted) {
            return wanted <= limit ? unlimited_allocation(wanted) : nullptr;
        };
    }

    // Copied during static initialization, before a test body can replace the hook, so it keeps
    // the original allocator.
    static inline const auto unlimited_allocation = Ombrel_AllocateROM;
};

TEST_F(GbaLoading, RefusalsSayWhatIsWrong)
{
    // Returns stdout followed by the log, whatever order they were written in. The log is cleared
    // first, so each expected text holds one load's messages.
    const auto refusal = [](const std::string &path) {
        log.clear();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(load(path));
        return testing::internal::GetCapturedStdout() + log;
    };
    test::write_file("game.gba", make_image());
    // Shares the first two bytes of a ZIP signature but not the next two, so it must not be taken
    // for an archive.
    test::write_file("text.gba", "PKzz");
    EXPECT_EQ(refusal("none.gba"), "E: Failed to open none.gba: No such file or directory\r\n"
                                   "Could not load the game file.\n");
    EXPECT_EQ(refusal("text.gba"),
              "E: Unsupported file type of text.gba; first 4 bytes are <50 4B 7A 7A>\r\n"
              "Could not load the game file.\n");
    // One byte over the limit: 32 * 1048576 + 1 = 33554433.
    make_archive(make_image(32 * MIB + 1), "pack()");
    limit_memory(MIB); // nothing so large is ever unpacked
    EXPECT_EQ(refusal("game.gbz"),
              "E: Failed to extract content from zipped file: its image is 33554433 bytes, more "
              "than the largest cartridge's 33554432\r\n"
              "E: Failed to unpack a .gba or .bin file from the start of game.gbz\r\n"
              "Could not load the game file.\n");
    EXPECT_FALSE(test::exists("ZIPTMP.GBA"));
    // Lifts the cap, since a later load in this test has to succeed.
    limit_memory(SIZE_MAX);

    // The first word is 0xEA000000, an ARM branch as at a cartridge's entry, so the file passes
    // the type check and fails on its length.
    test::write_file("short.gba", bytes{0, 0, 0, 0xEA, 1});
    EXPECT_EQ(refusal("short.gba"),
              "E: The image is 5 bytes, shorter than a cartridge's 192-byte header\n\r\n"
              "E: Failed to read short.gba\r\nCould not load the game file.\n");

    // Missing, of any size but that of a BIOS, or a blank dump.
    const std::string bios_refusal = "Could not load BIOS image file.\nNeeded: gba_bios.bin, the "
                                     "16 KiB BIOS image, looked for in bios.\n";
    system_directory = "bios";
    EXPECT_EQ(refusal("game.gba"), bios_refusal);
    EXPECT_EQ(shown, bios_refusal.substr(0, bios_refusal.size() - 1));
    // An empty file counts as a wrong size, not as a missing one. 0x3FFF and 0x4001 lie one byte
    // either side of the 16384 that is accepted.
    for (const size_t size : {0, 1, 0x3FFF, 0x4001, 0x8000}) {
        test::write_file("bios/gba_bios.bin", bytes(size));
        const std::string wrong_size = "Could not load BIOS image file.\nbios/gba_bios.bin is " +
                                       std::to_string(size) +
                                       " bytes, not the 16 KiB (16384 bytes) of a BIOS image.\n";
        EXPECT_EQ(refusal("game.gba"), wrong_size);
        EXPECT_EQ(shown, wrong_size.substr(0, wrong_size.size() - 1));
    }
    for (const uint8_t fill : {0x00, 0xFF}) {
        test::write_file("bios/gba_bios.bin", bytes(0x4000, fill));
        const std::string blank = "Could not load BIOS image file.\nbios/gba_bios.bin is one byte "
                                  "repeated, a blank dump, not a BIOS image.\n";
        EXPECT_EQ(refusal("game.gba"), blank) << int{fill};
        EXPECT_EQ(shown, blank.substr(0, blank.size() - 1));
    }
    // Differs from a blank dump in its last byte alone, so the check has to look at the whole
    // image before refusing it.
    bytes almost_blank(0x4000, 0xFF);
    almost_blank.back() = 0;
    test::write_file("bios/gba_bios.bin", almost_blank);
    EXPECT_TRUE(load("game.gba")) << log;
#ifndef __mips__
    use_real_processor();
    EXPECT_NE(refusal("game.gba").find("need the MIPS build"), std::string::npos);
#endif
    // The processor refused above is still selected, yet this message stands alone: the pixel
    // format is checked first.
    accepts_rgb565 = false;
    EXPECT_EQ(refusal("game.gba"), "[Sorvik]: RGB565 is not supported.\n");
}

TEST_F(GbaLoading, AnImageIsPaddedToAPageAndCutAt32MiB)
{
    bytes huge = make_image();
    // Fills everything after the small image with 0x77 and adds 5 bytes that no cartridge address
    // can reach.
    huge.resize(32 * MIB + 5, 0x77);
    start(huge);
    // Offset 0x01FFFF00 in the third mirror, 256 bytes below 32 MiB. It reads as ROM until the
    // game writes there.
    EXPECT_EQ(read_memory8(0x0DFFFF00), 0x77u);
    write_memory16(0x0DFFFF00, 0);
    zelto_reset();
    EXPECT_EQ(read_memory16(0x0DFFFF00), 1u); // the EEPROM now
    // The same area seen from the first mirror, one byte below that offset, is still ROM.
    EXPECT_EQ(read_memory8(0x09FFFEFF), 0x77u);

    // 0xC0 is 192 bytes, the shortest image accepted. The rest of its first 32 KiB reads as zeros,
    // and the next 32 KiB has no entry in the read map.
    bytes header_only(0xC0);
    header_only[3] = 0xEA;
    header_only[4] = 1;
    start(header_only);
    EXPECT_EQ(read_memory32(0x08000004), 1u);
    EXPECT_EQ(read_memory32(0x08007FFC), 0u);
    EXPECT_EQ(memory_map_read[0x08008000 / READ_PAGE_SIZE], nullptr);
}

TEST_F(GbaLoading, AFileThatIsNoCartridgeOrIsCutShortIsNamedAndStarted)
{
    // Reads the image's last word, which must not warn, and then two places well past its end, so
    // that a warning given for each read would show up twice.
    const auto started = [this](const bytes &image) {
        testing::internal::CaptureStdout();
        start(image);
        read_memory32(0x08000000 + uint32_t(image.size()) - 4);
        read_memory32(0x08000000 + uint32_t(image.size()) + 4 * READ_PAGE_SIZE);
        read_memory32(0x08000000 + uint32_t(image.size()) + 8 * READ_PAGE_SIZE);
        return testing::internal::GetCapturedStdout();
    };
    const std::string name = test::scratch_path("game.gba");

    bytes unsealed = make_image();
    // Changes the title without renewing the header checksum that covers it. The game still
    // starts, with a warning.
    ++unsealed[0xA0];
    const std::string doubtful = started(unsealed);
    EXPECT_NE(doubtful.find("W: " + name + " does not look like a GBA cartridge"),
              std::string::npos)
        << doubtful;

    // A whole image has the size of its chips, and may be read past its end, as test programs do.
    bytes cut_short = make_image();
    cut_short.resize(0x5123);
    const std::string cut = started(cut_short);
    EXPECT_EQ(cut.find("does not look like"), std::string::npos) << cut;
    const std::string past_end =
        "W: The game reads past the end of " + name + ", which holds 20771 bytes";
    EXPECT_NE(cut.find(past_end), std::string::npos) << cut;
    // The first and the last match are the same one, so the text occurs once although two reads
    // went past the end.
    EXPECT_EQ(cut.find(past_end), cut.rfind(past_end)) << "once for each game";
    EXPECT_EQ(started(make_image()), "");
}

TEST_F(GbaLoading, ArchivesGiveTheirFirstMember)
{
    const bytes image = make_image(200000);
    // Deflated, stored under a .bin name, and written without seeking. The default name also has a
    // folder and an upper-case extension.
    for (const char *line : {"pack()", "pack(zipfile.ZIP_STORED, 'a.bin')", "pack(stream=Pipe)"}) {
        make_archive(image, line);
        ASSERT_TRUE(load("game.gbz")) << line;
        EXPECT_TRUE(rom_as_read(image.size()) == image) << line;
    }
}

TEST_F(GbaLoading, DamagedAndForeignArchivesAreRefused)
{
    // In order: a cut inside the 30-byte local header, cuts further in, a lost end record, a
    // stated size one too small and one too large, a wrong extension, an overlong name, and
    // compression method 12, which is neither stored nor deflated.
    for (const char *line :
         {"pack()[:20]", "pack()[:3000]", "pack(zipfile.ZIP_STORED)[:3000]",
          "pack(stream=Pipe)[:-30]", "stating(len(image) - 1)", "stating(len(image) + 1)",
          "pack(name='readme.txt')", "pack(name='x' * 5000 + '.gba')",
          "pack()[:8] + b'\\x0c' + pack()[9:]"}) {
        make_archive(make_image(200000), line);
        EXPECT_FALSE(load("game.gbz")) << line;
    }
}

TEST_F(GbaLoading, AnImageThatDoesNotFitIsPagedFromItsFile)
{
    const bytes image = make_image(3 * MIB + 1000);
    make_archive(image, "pack()");
    // 1000 bytes less than the image, so it cannot be held whole.
    limit_memory(3 * MIB);
    for (const char *path : {"image", "game.gbz"}) {
        ASSERT_TRUE(load(path));
        EXPECT_TRUE(rom_as_read(image.size()) == image);
        EXPECT_EQ(read_memory32(0x08000000 + image.size()), 0u);
    }
    EXPECT_NE(access("ZIPTMP.GBA", F_OK), 0); // nameless, so that no kill can leave it behind

    // The clock's ports survive the first page's absence.
    write_memory16(0x080000C8, 1);
    write_memory16(0x080000C4, 1);
    // A count of 0 means 0x10000 units on channel 3. At 4 bytes each that is 256 KiB, all of
    // EWRAM, read from 1 MiB into the image.
    start_dma(3, 0x08100000, 0x02000000, 0, 0x0400);
    EXPECT_TRUE(std::equal(ewram_data, ewram_data + EWRAM_SIZE, image.begin() + MIB));
    // Reading the whole image pushes out the first page, where the ports lie.
    rom_as_read(image.size());
    EXPECT_EQ(read_memory16(0x080000C8), 1u);

    // A transfer into the registers goes from the end of a page to the next, wherever it lies:
    // here the next page is read first, so that it lies before the other in memory.
    constexpr uint32_t PAGE_END = 0x08048000, UNITS = 16;
    read_memory16(PAGE_END);
    read_memory16(PAGE_END - 2);
    // UNITS is subtracted as bytes but counts halfwords: the transfer starts at 0x08047FF0, with 8
    // units before the page's end and 8 after it.
    start_dma(3, PAGE_END - UNITS, 0x04000000 + REG_BG0HOFS, UNITS);
    for (uint32_t unit = 0; unit < UNITS; ++unit)
        EXPECT_EQ(io16(REG_BG0HOFS + 2 * unit), read_memory16(PAGE_END - UNITS + 2 * unit));

    // Paging needs memory too: 3 MiB was enough above, 2 MiB is not.
    limit_memory(2 * MIB);
    EXPECT_FALSE(load("image"));
}

TEST_F(GbaLoading, TheMatchingSectionOfTheSettingsApplies)
{
    // The first section has another code, and the second has a blank line inside its heading, so
    // neither applies. The third matches despite its case and spacing. Blank lines are harmless in
    // its body, and `save_type= sram`, with no space before the sign, does not replace EEPROM.
    std::string text = "game_name = TWELVE CHARS\r\ngame_code = ELSE\r\nvender_code = 01\r\n"
                       "flash_rom_type = 128KB\r\n"
                       "game_name = TWELVE CHARS\r\n\r\ngame_code = CODE\r\nvender_code = 01\r\n"
                       "flash_rom_type = 128KB\r\n"
                       "GAME_NAME   =twelve chars\r\ngame_code = CODE\r\nvender_code = 01\r\n"
                       "# save_type = flash\r\n\r\nsave_type = EEPROM\r\nsave_type= sram\r\n"
                       "iwram_stack_optimize = no\r\n";
    // Nine targets, 0x80000A1 to 0x80000A9. The eighth is kept and the ninth is not.
    for (char digit = '1'; digit <= '9'; ++digit)
        text += std::string("idle_loop_eliminate_target = 0x80000A") + digit + "\r\n";
    test::write_file("game_config.txt", text + "game_name = NEXT\r\nflash_rom_type = 128KB\r\n");
    start();
    EXPECT_EQ(backup.backup_type, BACKUP_EEPROM);
    // The other sections all ask for 128KB, so 64KB shows that none of them leaked in.
    EXPECT_EQ(backup.flash_device_id, FLASH_DEVICE_64KB);
    EXPECT_FALSE(iwram_stack_optimize);
    EXPECT_TRUE(is_idle_loop_branch(0x080000A8));
    EXPECT_FALSE(is_idle_loop_branch(0x080000A9));

    // This header matches no section, so what the previous game set must return to the defaults.
    bytes header_only(0xC0);
    header_only[3] = 0xEA;
    start(header_only);
    EXPECT_EQ(backup.backup_type, BACKUP_NONE);
    EXPECT_TRUE(iwram_stack_optimize);
    EXPECT_FALSE(is_idle_loop_branch(0x080000A8));
}

TEST_F(GbaLoading, TheLinesOfItsSectionThatAreNotUnderstoodAreReportedOnce)
{
    const std::string text = "game_name = TWELVE CHARS\ngame_code = ELSE\nvender_code = 01\n"
                             "whatever\n" // another game's, and so not reported
                             "game_name = TWELVE CHARS\r\ngame_code = CODE\r\nvender_code = 01\r\n"
                             "save_type = floppy\r\n"
                             "# a comment\r\n"
                             "save_type= sram\r\n"
                             "flash_rom_type = 128KB\r\n"
                             "flash_rom_type = 1MB\r\n"
                             "idle_loop_eliminate_target = 80000A8\r\n"
                             "idle_loop_eliminate_target = 0x8000zz\r\n"
                             "iwram_stack_optimize = maybe\r\n"
                             "bios_rom_hack_39 = YES\r\n"
                             "cheat = 1\r\n"
                             "\r\n";
    test::write_file("game_config.txt", text);
    const auto reported = [this] {
        testing::internal::CaptureStdout();
        start();
        return testing::internal::GetCapturedStdout();
    };
    const std::string at = "W: " + test::scratch_path("game_config.txt") + ":";
    EXPECT_EQ(reported(),
              at + "8: save_type does not take \"floppy\"; the line is left out.\r\n" + at +
                  "10: \"save_type= sram\" is no line of the form key = value; the line is left "
                  "out.\r\n" +
                  at + "12: flash_rom_type does not take \"1MB\"; the line is left out.\r\n" + at +
                  "14: idle_loop_eliminate_target does not take \"0x8000zz\"; the line is left "
                  "out.\r\n" +
                  at +
                  "15: iwram_stack_optimize does not take \"maybe\"; the line is left out.\r\n" +
                  at + "17: cheat is not a setting; the line is left out.\r\n");
    EXPECT_EQ(backup.backup_type, BACKUP_NONE);
    // The refused `1MB` leaves the earlier valid value in force.
    EXPECT_EQ(backup.flash_device_id, FLASH_DEVICE_128KB);
    EXPECT_TRUE(iwram_stack_optimize);
    // Starting the same game again with the same file repeats none of the messages.
    EXPECT_EQ(reported(), "");
}

TEST_F(GbaLoading, OnlyTheConsolesOwnBiosIsPatched)
{
    configure("bios_rom_hack_39 = yes\nbios_rom_hack_2C = yes\n");
    start();
    // The settings ask for both patches, but the image's SHA-1 is not the expected one, so the
    // byte stays as it was.
    EXPECT_EQ(bios[0x39], 0);

    // Makes the fixture's image count as the console's own. If that image changes, this hash has
    // to be computed again.
    nintendo_bios_sha1 =
        "322049a4bf2b2e179f822d27d197ed59f5904113"; // of the fixture's image, by sha1sum
    // The patches go in as the game starts, so the new hash takes effect with this second start.
    start();
    EXPECT_EQ(bios[0x39], 0xC0);
    EXPECT_EQ(bios[0x2C], 0x02);
}

} // namespace
