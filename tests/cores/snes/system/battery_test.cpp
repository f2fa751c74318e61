/*
 * Checks when a cartridge's battery RAM reaches its file on disk, and what the file holds then.
 * The usual path is to put a file in the scratch directory or leave it out, load a cartridge,
 * change its save memory, run frames or restart, and read the file back. A restart ends the game
 * and writes what is still pending, so a check that runs no frame in between tests that last write
 * alone.
 */
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "cores/snes/chips/sa1_bus.h"
#include "cores/snes/system/battery_watch.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/memory.h"
#include "support/snes_console.h"
#include "support/test_files.h"

namespace snes {
namespace {

using namespace test;
using Battery = SnesConsole;

TEST_F(Battery, OneFileIsReadAndWrittenAfterEachFrameThatChangedIt)
{
    for (const auto &[directory, file] : {std::pair<std::optional<std::string>, std::string>{
                                              scratch_path("saves"), "saves/game.srm"},
                                          {"", "game.srm"},
                                          {std::nullopt, "game.srm"}}) {
        save_directory = directory;
        write_file(scratch_path(file), Bytes(0x2000, 7));
        load();
        EXPECT_EQ(read(0x701FFF), 7);
        write(0x700000, 42);
        run();
        Bytes expected(0x2000, 7);
        expected[0] = 42;
        EXPECT_EQ(read_bytes(scratch_path(file)), expected);

        std::filesystem::remove(scratch_path(file));
        run();
        EXPECT_FALSE(exists(scratch_path(file)));
        EXPECT_FALSE(exists(scratch_path("game.srm")));
        restart();
    }
}

constexpr int SECOND = 60;

// Whether the file has been written since the last call.
bool take_battery_file()
{
    // remove() returns true only where it deleted something, so one call both asks and resets: a
    // second call gives false until the file is written again.
    return std::filesystem::remove(scratch_path("game.srm"));
}

TEST_F(Battery, RamThatTheBusDoesNotFlagIsSavedWithinSeconds)
{
    struct Case {
        SnesImage board;
        void (*store)(uint8_t byte, uint32_t address);
        uint32_t address;
    };
    const Case cases[] = {
        {{.map_mode = 0x23, .chip_type = 0x35}, MvxSA1SetByte, 0x006123},
        {{.map_mode = 0x23, .chip_type = 0x35}, MvxSetByte, 0x400123},
        {{.chip_type = 0x15}, MvxSetByte, 0x700123},
        {{.chip_type = 0xF6}, MvxSetByte, 0x680123},
        {{.title = "RPG-TCOOL 2"}, MvxSetByte, 0x700123},
    };
    for (const auto &[board, store, address] : cases) {
        SCOPED_TRACE(int{board.chip_type});
        Bytes image = board.bytes();
        image[0x7FBD] = 5; // a SuperFX's RAM size
        load_bytes(image);
        if (board.map_mode == 0x23)
            open_sa1_memories();
        run(4 * SECOND);
        EXPECT_FALSE(take_battery_file()) << "nothing has changed";
        store(42, address);
        run(3 * SECOND);
        ASSERT_TRUE(exists(scratch_path("game.srm")));
        EXPECT_EQ(read_bytes(scratch_path("game.srm")).at(0x123), 42);
        restart();
        // Removed after the restart, since the write at the game's end could make the file again
        // and the next case would load it.
        take_battery_file();
    }
}

TEST_F(Battery, AChipsBusyRamIsNotWrittenEveryFrame)
{
    load({.map_mode = 0x23, .chip_type = 0x35});
    open_sa1_memories();
    write(0x006000, 1);
    run();
    EXPECT_TRUE(take_battery_file());

    int writes = 0;
    // Each of the 360 frames stores a value other than the one before, the 1 from above included,
    // yet the file is written once.
    for (int frame = 0; frame < 6 * SECOND; ++frame) {
        write(0x006000, frame);
        run();
        writes += take_battery_file();
    }
    EXPECT_EQ(writes, 1);
}

TEST(BatteryWatch, TellsASaveFromAPictureThatChangesAllTheTime)
{
    Bytes ram(0x8000);
    BatteryWatch watch(ram);
    const auto writes_while_drawing = [&](int seconds) {
        int writes = 0;
        for (int frame = 0; frame < seconds * SECOND; ++frame) {
            // The sum is a temporary made before the fill begins, so the whole half gets one
            // value, one more than in the last frame and 0 after 255. The upper half stays still.
            std::fill_n(ram.begin(), 0x4000, ram[0] + 1);
            writes += watch.end_frame();
        }
        return writes;
    };
    EXPECT_EQ(writes_while_drawing(3), 1);
    // 7200 frames of drawing cost 4 writes, one in 30 seconds on average, while a change in the
    // still half is written within 3 seconds below.
    EXPECT_EQ(writes_while_drawing(120), 4);

    ram.back() = 1;
    EXPECT_EQ(writes_while_drawing(3), 1);
    EXPECT_EQ(writes_while_drawing(29), 0);

    ram.back() = 2; // a save that has just begun when the picture's turn comes
    EXPECT_EQ(writes_while_drawing(1), 1);
    ram.back() = 3;
    EXPECT_EQ(writes_while_drawing(2), 1);
}

TEST_F(Battery, RamThatIsPlainMemoryIsSavedWhenTheGameEnds)
{
    const SnesImage sa1{.map_mode = 0x23, .chip_type = 0x35};
    load(sa1);
    open_sa1_memories();
    write(0x400000, 1);
    // No frame is run after the store, so only the end of the game can have saved it. Below, a
    // load that fails ends the game just the same.
    restart();
    EXPECT_EQ(read_bytes(scratch_path("game.srm")).at(0), 1);

    load(sa1);
    open_sa1_memories();
    write(0x400000, 2);
    EXPECT_FALSE(load_file("missing.sfc"));
    EXPECT_EQ(read_bytes(scratch_path("game.srm")).at(0), 2);
}

TEST_F(Battery, AFailedLoadLeavesThePreviousGamesSaveAlone)
{
    load();
    write(0x700000, 42);
    restart();
    write_file(scratch_path("game.sfc"), "too small");
    EXPECT_FALSE(load_file(scratch_path("game.sfc")));
    restart();
    EXPECT_EQ(read_bytes(scratch_path("game.srm")).at(0), 42);
}

TEST_F(Battery, AFullCardKeepsTheOldSaveAndIsReportedOnce)
{
    const Bytes old(0x2000, 7);
    write_file(scratch_path("game.srm"), old);
    load();

    // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignored, it
    // lets the write fail with an error, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit plenty;
    getrlimit(RLIMIT_FSIZE, &plenty);
    // The soft limit of 0x1000 bytes is half of the save's 0x2000. The hard limit stays as it was,
    // or an ordinary process could not raise the soft one again afterwards.
    const rlimit little{0x1000, plenty.rlim_max};
    setrlimit(RLIMIT_FSIZE, &little);
    for (int frame = 0; frame < 3; ++frame) {
        write(0x700000, 42);
        run();
    }
    setrlimit(RLIMIT_FSIZE, &plenty);
    EXPECT_EQ(read_bytes(scratch_path("game.srm")), old);
    EXPECT_EQ(notices.size(), 1u);

    restart();
    EXPECT_EQ(read_bytes(scratch_path("game.srm")).at(0), 42);
}

TEST_F(Battery, ASaveThatCannotBeReadIsNotReplaced)
{
    std::filesystem::create_directory(scratch_path("game.srm"));
    load();
    EXPECT_EQ(notices.size(), 1u);

    std::filesystem::remove(scratch_path("game.srm"));
    // Even a readable file is left alone now: the failed read at load rules out writing for the
    // rest of that game.
    write_file(scratch_path("game.srm"), "readable again");
    write(0x700000, 42);
    run();
    restart();
    EXPECT_EQ(read_text(scratch_path("game.srm")), "readable again");
}

TEST_F(Battery, TheFileFitsTheCartridge)
{
    const auto with_clock = [](uint8_t ram_size) {
        return SnesImage{
            .header = 0xFFB0, .map_mode = 0x21, .chip_type = 0x55, .ram_size = ram_size};
    };
    // A size code n stands for 1024 << n bytes, at most 0x20000: code 1 gives 0x800, and 9 would
    // give 0x80000. A clock adds 25 bytes within the same limit, so code 3 gives 0x2000 + 25 =
    // 0x2019 and code 7 stays at 0x20000. A size of 0 expects no file.
    const std::pair<SnesImage, size_t> cases[] = {
        {{.ram_size = 1}, 0x800}, {{.ram_size = 9}, 0x20000},
        {{.ram_size = 0}, 0},     {{.chip_type = 0x14}, 0},
        {with_clock(3), 0x2019},  {with_clock(0), 25},
        {with_clock(7), 0x20000}, {{.map_mode = 0x23, .chip_type = 0x34}, 0},
    };
    const std::string path = scratch_path("game.srm");
    for (const auto &[image, size] : cases) {
        load(image);
        Memory.SaveRam[0] = 1; // without a change only a clock's file is made
        restart();
        EXPECT_EQ(exists(path) ? read_bytes(path).size() : 0, size);
        std::filesystem::remove(path);
    }
    EXPECT_TRUE(notices.empty());

    write_file(path, Bytes(25, 1));
    load(with_clock(0));
    EXPECT_EQ(Memory.SaveRam[24], 1) << "a clock without RAM is read too";
}

TEST_F(Battery, ReadsShortFilesAndOnesWithACopierHeader)
{
    write_file(scratch_path("game.srm"), Bytes{1, 2});
    load();
    // The low byte is the file's second, 2; the high byte lies past the file's end and reads 0x60,
    // as the file gave nothing for it.
    EXPECT_EQ(read_word(0x700001), 0x6002);

    for (const uint8_t size_code : {3, 7}) {
        restart();
        Bytes file(512 + (1024 << size_code));
        file[512] = 42;
        write_file(scratch_path("game.srm"), file);
        load({.ram_size = size_code});
        EXPECT_EQ(read(0x700000), 42);
    }
}

TEST_F(Battery, AFileOfAnotherSizeKeepsEveryByteThatTheGameDoesNotUse)
{
    load();
    const uint8_t unwritten = read(0x700000);
    restart();
    const std::string path = scratch_path("game.srm");
    Bytes header(512, 0xCC);
    header.resize(512 + 0x2000, 7);
    struct Case {
        Bytes file;
        uint32_t written; // the bus address of a byte that the game changes
        Bytes after;      // the file after that
    };
    Bytes large(0x8000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = uint8_t(i * 7 + i / 251);
    Bytes large_after = large;
    large_after[0x1FFF] = 42;
    Bytes short_after(0x2000, unwritten);
    std::fill_n(short_after.begin(), 0x800, 5);
    short_after[0x1800] = 42;
    Bytes header_after = header;
    header_after[512] = 42;
    const Case cases[] = {
        {large, 0x701FFF, large_after},
        {Bytes(0x800, 5), 0x701800, short_after},
        {header, 0x700000, header_after},
    };
    for (const auto &[file, written, after] : cases) {
        SCOPED_TRACE(file.size());
        write_file(path, file);
        testing::internal::CaptureStdout();
        load();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find(path) != log.npos, file.size() != header.size()) << log;
        // The second search starts one past the first hit. Without a hit, npos + 1 is 0, and it
        // searches from the start again and finds nothing.
        EXPECT_EQ(log.find("game's save memory", log.find("game's save memory") + 1), log.npos);

        run(); // a frame that changes nothing leaves the file as it is
        restart();
        EXPECT_EQ(read_bytes(path), file);

        load();
        write(written, 42);
        restart();
        EXPECT_EQ(read_bytes(path), after);
    }
}

// Another program may keep its own data past the cartridge's bytes and change it while the game
// runs: the file is read again when it is written.
TEST_F(Battery, WhatAnotherProgramChangesPastTheMemoryWhileTheGameRunsIsKept)
{
    const std::string path = scratch_path("game.srm");
    Bytes file(0x8000, 7);
    write_file(path, file);
    load();
    // Offset 0x7000 lies past the cartridge's 0x2000 bytes, and the file changes after it was
    // loaded, so the 9 survives only if the write starts from the file as it is now.
    file[0x7000] = 9;
    write_file(path, file);
    write(0x700000, 42);
    run();
    file[0] = 42;
    EXPECT_EQ(read_bytes(path), file);
}

TEST_F(Battery, NoFileIsMadeUntilTheGameWritesItsSaveMemory)
{
    load();
    run(3);
    restart();
    EXPECT_FALSE(exists(scratch_path("game.srm")));

    load();
    write(0x700010, 42);
    restart();
    EXPECT_EQ(read_bytes(scratch_path("game.srm")).at(0x10), 42);
}

} // namespace
} // namespace snes
