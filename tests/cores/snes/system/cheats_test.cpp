/*
 * Follows cheats from their text or file to the byte that the console reads. A code in RAM is laid
 * down again after each frame, so those tests run one before they look; a code in ROM shows at
 * once and must give back the byte that it covered. Codes are numbered by their place in a list,
 * and deleting one moves the later ones down. Work RAM that nothing has written reads 0x55 here.
 */
#include "api/ruzidaze.h"
#include "cores/snes/system/cheat_codes.h"
#include "cores/snes/system/cheat_search.h"
#include "cores/snes/system/cheats.h"
#include "support/snes_console.h"
#include "support/test_files.h"

namespace snes {
namespace {

using namespace test;
using Cheats = SnesConsole;

TEST(CheatCodes, AllThreeFormatsAreUnderstood)
{
    constexpr int64_t REFUSED = -1;
    const std::pair<const char *, int64_t> cases[] = {
        {"DDDD-DDDD", 0x00000000},      {"ffff-FFFF", 0x44141411},   {"7E1234ab", 0x7E1234AB},
        {"A2ED-DDDD", 0x00F000CD},      {"DDDE-DDDD", 0x0000F000},   {"DDDD-EDDD", 0xC0030000},
        {"DDDD-DEDD", 0x30000C00},      {"DDDD-DDED", 0x0C000300},   {"DDDD-DDDE", 0x030C0000},
        {"1234556XXXX000", 0x01234556}, {"12345XXXXXX000", REFUSED}, {"X234556XXXX000", REFUSED},
        {"DDDD-DDDG", REFUSED},         {"7E1234A", REFUSED},        {"", REFUSED},
    };
    for (const auto &[code, expected] : cases) {
        uint32_t address = 0;
        uint8_t byte = 0;
        // Address and byte are packed into one number, 7E1234ab as 0x7E1234AB. The address is
        // widened before the shift so that it loses no bits, and no accepted code can come out as
        // -1.
        EXPECT_EQ(parse_cheat_code(code, address, byte) ? int64_t{address} << 8 | byte : REFUSED,
                  expected)
            << code;
    }
}

TEST_F(Cheats, RamIsPatchedAgainAfterEveryFrame)
{
    load();
    zelto_cheat_set(0, true, "7E001009");
    zelto_cheat_set(2, true, "7E001109"); // would leave a gap
    write(0x10, 3);
    run();
    // 0x09 has replaced the 3 at $10, and $11 still holds 0x55: the code for place 2 was refused
    // while place 1 was empty.
    EXPECT_EQ(read_word(0x10), 0x5509);
}

TEST_F(Cheats, AnUnreadableCodeDoesNotStopTheOnesAfterIt)
{
    load();
    zelto_cheat_set(0, true, "7E00");
    zelto_cheat_set(1, true, "7E000109");
    run();
    EXPECT_EQ(read_word(0), 0x0955);
    zelto_cheat_reset();
    EXPECT_EQ(read_word(0), 0x5555);
}

TEST_F(Cheats, RomGetsItsOwnByteBack)
{
    load();
    const uint32_t address = 0x009001;
    zelto_cheat_set(0, true, "009001AA");
    zelto_cheat_set(1, true, "009001BB");
    zelto_cheat_set(0, true, "009001CC");
    EXPECT_EQ(read(address), 0xBB);
    // BB goes while CC is still on the same byte, so CC shows, not the ROM's 0x10.
    zelto_cheat_set(1, false, "009001BB");
    EXPECT_EQ(read(address), 0xCC);
    zelto_cheat_set(1, true, "809001DD"); // the same byte through a mirror
    zelto_cheat_reset();
    EXPECT_EQ(read(address), 0x10);

    MvxAddCheat(true, false, address, 0xAA);
    MvxAddCheat(true, false, address, 0xBB);
    MvxDeleteCheat(0);
    run();
    EXPECT_EQ(read(address), 0xBB);
    // The deletion moved BB to place 0. It was added over AA, yet switching it off gives the ROM's
    // byte.
    MvxDisableCheat(0);
    EXPECT_EQ(read(address), 0x10);
    MvxEnableCheat(0);
    EXPECT_EQ(read(address), 0xBB);
    MvxRemoveCheat(0);
    EXPECT_EQ(read(address), 0x10);
}

TEST_F(Cheats, TheFileBesideTheImageIsAppliedAndWrittenBack)
{
    const auto record = [](Bytes start) {
        start.resize(56);
        return start;
    };
    Bytes file = record({0x08, 0xAA, 0x01, 0x90, 0x00, 0x77, 0xFE, 0xFC, 'h', 'i'});
    std::ranges::copy(record({0x04, 0xBB, 0x02, 0x90, 0x00, 0, 0xFE, 0xFC}),
                      std::back_inserter(file));
    const std::string path = write_file(scratch_path("game.cht"), file);
    load();
    EXPECT_EQ(read_word(0x9001), 0x00AA);
    ASSERT_TRUE(MvxSaveCheatFile(scratch_path("copy.cht")));
    EXPECT_EQ(read_bytes(scratch_path("copy.cht")), file);

    // This spoils the second record's last mark byte. The load reports failure but keeps the
    // record read before it.
    file[56 + 7] = 0xFF;
    EXPECT_FALSE(MvxLoadCheatFile(write_file(path, file)));
    EXPECT_EQ(Cheat.Count, 1u);
    MvxDeleteCheats();
    EXPECT_EQ(read(0x9001), 0x77) << "the file's word for the original is trusted";
    EXPECT_TRUE(MvxSaveCheatFile(path));
    EXPECT_FALSE(exists(path));

    Bytes too_many;
    // One record more than the list holds: the load succeeds and drops the last.
    for (uint32_t i = 0; i <= MAX_CHEATS; ++i)
        too_many.insert(too_many.end(), file.begin(), file.begin() + 56);
    EXPECT_TRUE(MvxLoadCheatFile(write_file(path, too_many)));
    zelto_cheat_set(MAX_CHEATS, true, "7E001009");
    EXPECT_EQ(Cheat.Count, MAX_CHEATS);
}

TEST_F(Cheats, OneThatStartsATransferEveryFrameDoesNotNestThem)
{
    load_cartridge("snes-timing");
    run(2);
    fill(0x4310, {0x09, 0x18}); // once it has run, its count stands for more than a frame
    zelto_cheat_set(0, true, "00420B02");
    run(3);
    EXPECT_EQ(audio_batches.size(), 5u);
}

TEST_F(Cheats, TheSearchNarrowsDownToTheValue)
{
    load();
    fill(0x7F0010, {5, 0});
    fill(0x700020, {5, 0});
    CheatSearch search;
    MvxStartCheatSearch(search);
    const auto results = [&] {
        testing::internal::CaptureStdout();
        MvxOutputCheatSearchResults(search);
        return testing::internal::GetCapturedStdout();
    };

    write(0x7F0010, 3);
    fill(0x700020, {0xFF, 0xFF});
    MvxSearchForChange(search, LessThan, Bits8, true, true);
    EXPECT_EQ(results(), "WRAM: 10010: 03\nSRAM: 0020: ff\nSRAM: 0021: ff\n");
    MvxSearchForChange(search, Equal, Bits8, false, false);
    // Only the word at $20 is 0xFFFF, which is -1 when read as signed; the same search unsigned
    // finds nothing, as 65535 is not -1.
    MvxSearchForValue(search, Equal, Bits16, -1, true, false);
    EXPECT_EQ(results(), "SRAM: 0020: ff\n");
    MvxSearchForValue(search, Equal, Bits16, -1, false, false);
    EXPECT_EQ(results(), "");
}

} // namespace
} // namespace snes
