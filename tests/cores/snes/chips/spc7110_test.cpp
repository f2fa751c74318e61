/*
 * Drives a cartridge chip through its ports, its memory banks, DMA and the files that it reads and
 * leaves behind. The tests put a board together, load it, write registers and compare what comes
 * back. Those about packs first write an index and a data file of noise, then check the stream
 * byte by byte. Reading the stream moves it on, so the order of the expectations matters: each one
 * starts where the last one stopped, until a new request.
 */
#include <filesystem>

#include "api/ruzidaze.h"
#include "chip_console.h"
#include "cores/snes/system/bus.h"

namespace snes {
namespace {

using namespace test;

constexpr uint32_t DATA_SIZE = 0x200000;
constexpr uint32_t TABLE = 0x01A0B0;

// Low byte first: 0x01A0B0 with a size of 3 adds B0 A0 01.
void append(Bytes &bytes, uint32_t number, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(number >> 8 * i);
}

class Spc7110 : public ChipConsole {
protected:
    // Entry 0 is short, 5 lies within the file, and 6 and 7 do not.
    void write_pack(const std::string &folder)
    {
        // A record is entry, location and length. Entry 5 comes twice and the tests expect its
        // data at 0x100, so the later record has to win. Entry 7 overflows: 0xFFFFFF00 + 0x200 is
        // 0x100 in 32 bits, which would pass for an end inside the file.
        const std::array<uint32_t, 3> entries[] = {{5, 0, 1},
                                                   {0, 0, 4},
                                                   {5, 0x100, 0x200},
                                                   {6, 0x800, 0xFFFFFFFF},
                                                   {7, 0xFFFFFF00, 0x200}};
        Bytes index;
        for (const auto &[entry, location, length] : entries) {
            // The entry is the low byte here, so entry 5 is written as 05 B0 A0 01. In the log it
            // is the high byte.
            append(index, TABLE << 8 | entry, 4);
            append(index, location, 4);
            append(index, length, 4);
        }
        index.push_back(0xFF);
        write_file(scratch_path(folder + "/index.bin"), index);
        write_file(scratch_path(folder + "/01A0B0.bin"), pack);
    }

    static void request(uint8_t entry, uint16_t offset = 0, uint32_t table = TABLE)
    {
        // The table fills 0x4801 to 0x4803 and the entry lands in 0x4804.
        put(0x4801, entry << 24 | table, 4);
        put(0x4805, offset, 2);
    }

    static uint8_t *data_rom() { return Memory.Rom + MEGABYTE; }

    // Must reach past 0x10800, where the longest read, 0x10000 bytes from 0x800, ends.
    const Bytes pack = noise(0x11000);
};

TEST_F(Spc7110, ServesAPackThroughThePortTheBankAndDma)
{
    write_pack("MISC-SP7");
    write_file("game.sfc", spc7110_board().bytes());
    ASSERT_TRUE(load_file("game.sfc")); // a name without a folder
    put(0x4809, 2, 2);
    request(5, 3);
    // A step of 0 reads the same port again. After a request the second read shows 0x80, and that
    // read clears it.
    EXPECT_EQ(bytes_at(0x480C, 3, 0), (Bytes{0, 0x80, 0}));
    EXPECT_EQ(bytes_at(0x4800, 3, 0), slice(pack, 0x100, 3)) << "offsets are off";
    EXPECT_EQ(bytes_at(0x501234, 3), slice(pack, 0x103, 3));
    travel_by_state(spc7110_board());
    EXPECT_EQ(dma(0x004800, 0x20, true), slice(pack, 0x106, 0x20));
    EXPECT_EQ(dma(0x500000, 0x20), slice(pack, 0x126, 0x20));
    // 3 + 3 + 0x20 + 0x20 = 0x46 bytes were read over all the routes, which takes the 16-bit
    // counter from 2 through zero to 0xFFBC.
    EXPECT_EQ(read_word(0x4809), uint16_t(2 - 0x46));

    write(0x480B, 2);
    for (const auto &[mode, unit] : {std::pair{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 1}}) {
        // A table entry is four bytes long and starts with its mode, which sets the unit of the
        // offset. In mode 2 the unit is 4, so an offset of 3 starts the stream at 0x100 + 12.
        data_rom()[TABLE + 4 * 5] = mode;
        request(5, 3);
        EXPECT_EQ(bytes_at(0x4800, 4, 0), slice(pack, 0x100 + 3 * unit, 4)) << mode;
    }
}

TEST_F(Spc7110, TakesWhatItCanFromAnIncompletePack)
{
    write_pack("."); // there is no folder of the right name
    load(spc7110_board());
    request(6);
    EXPECT_TRUE(dma(0x500000, 0x10000) == slice(pack, 0x800, 0x10000));
    // Entry 7 starts outside the file, so the stream goes back to the first byte of entry 6. No
    // error file comes of that, while a table that the index lacks has the same result and does
    // leave one.
    request(7);
    EXPECT_EQ(bytes_at(0x4800, 4, 0), slice(pack, 0x800, 4));
    EXPECT_FALSE(exists("sp7err.out"));
    request(0, 0, TABLE + 1);
    EXPECT_EQ(bytes_at(0x4800, 4, 0), slice(pack, 0x800, 4));
    EXPECT_TRUE(exists("sp7err.out"));

    // Two bytes of entry 5 remain, and the read after them gives 0.
    std::filesystem::resize_file("01A0B0.bin", 0x102);
    load(spc7110_board());
    request(5);
    EXPECT_EQ(bytes_at(0x4800, 3, 0), (Bytes{pack[0x100], pack[0x101], 0}));
}

TEST_F(Spc7110, LogsTheFurthestUseOfEachStreamOverAllRuns)
{
    const auto log_of = [](std::initializer_list<std::array<uint32_t, 4>> records) {
        // The header has 35 bytes and starts with the number of records. Eight zero bytes follow
        // the last record, so a log of one record is 35 + 2 * 8 bytes long.
        Bytes log(35);
        log[0] = records.size();
        for (const auto &[table, entry, length, offset] : records) {
            append(log, entry << 24 | table, 4);
            append(log, offset << 16 | length, 4);
        }
        log.resize(log.size() + 8);
        return log;
    };
    write_file("smht-sp7.dat", log_of({{0x777777, 1, 9, 9}, {TABLE, 0, 3, 0}, {TABLE, 9, 7, 1}}));
    write_pack("SMHT-SP7");
    SnesImage board = spc7110_board();
    board.title = "MOMOTETSU HAPPY";
    load(board);
    write(0x480B, 1);
    // Offset plus count tells which use went furthest: for entry 5, 0x10 + 6 = 22 beats 0 + 20.
    // Entry 0 is read for 2 bytes, so the 3 of the old log stays.
    for (const auto &[entry, offset, count] :
         {std::array{5, 0x10, 6}, {5, 0, 20}, {0, 0, 2}, {6, 2, 1}}) {
        request(entry, offset);
        bytes_at(0x4800, count, 0);
    }
    restart();
    EXPECT_EQ(read_bytes("smht-sp7.dat"),
              log_of({{TABLE, 0, 3, 0}, {TABLE, 5, 6, 0x10}, {TABLE, 6, 1, 2}, {TABLE, 9, 7, 1}}));
}

// What the maker of a pack is told goes where the game's saves go, never into the folder that the
// program was started from, and takes the place of nothing but what it wrote itself.
TEST_F(Spc7110, TellsThePacksMakerBesideTheSavesOverNothingElse)
{
    const std::string games = scratch_path("games"), saves = scratch_path("saves");
    std::filesystem::create_directories(saves);
    write_pack("games/MISC-SP7");
    const std::string game = write_file(games + "/game.sfc", spc7110_board().bytes());
    const auto play = [&] {
        // A failure here leaves the lambda but not the test.
        ASSERT_TRUE(load_file(game));
        write(0x480B, 1);
        request(5);
        bytes_at(0x4800, 2, 0);
        request(0, 0, TABLE + 1); // a table that the pack lacks
        restart();
    };
    for (const std::string &folder : {games, saves}) {
        save_directory = folder == saves ? std::optional(saves) : std::nullopt;
        play();
        EXPECT_EQ(read_bytes(folder + "/misc-sp7.dat").size(), 35u + 2 * 8) << folder;
        EXPECT_TRUE(exists(folder + "/sp7err.out")) << folder;
    }
    EXPECT_FALSE(exists("misc-sp7.dat") || exists("sp7err.out")) << "in the current folder";

    Bytes miscounted(35 + 2 * 8);
    miscounted[0] = 2; // where there is one record
    // save_directory still names saves after the loop above. The first content is shorter than a
    // header, the second counts one record too many, and the third counts 0 in a file with room
    // for 8.
    for (const Bytes &others : {Bytes{'n', 'o', 't', 'e', 's'}, miscounted, Bytes(35 + 9 * 8)}) {
        for (const char *name : {"/misc-sp7.dat", "/sp7err.out"})
            write_file(saves + name, others);
        play();
        for (const char *name : {"/misc-sp7.dat", "/sp7err.out"})
            EXPECT_EQ(read_bytes(saves + name), others) << name;
    }
}

TEST_F(Spc7110, TheDataPortMovesItsPointerOrItsOffsetByMode)
{
    load(spc7110_board());
    std::ranges::copy(noise(DATA_SIZE), data_rom());
    put(0x4811, 0x1234, 2);
    write(0x4818, 1);
    EXPECT_EQ(bytes_at(0x4810, 9), (Bytes{0, 0x34, 0x12, 0, 0, 0, 0, 0, 0}))
        << "nothing works before it has been set up";

    constexpr int P = 0x1FFFFF, O = 0xFFF0, S = 0xFFFE; // the last byte, -16 and -2
    // Mode 0x01 adds the step unsigned: 0x1FFFFF + 0xFFFE wraps at 0x200000 to 0xFFFD, which is S
    // - 1. Mode 0x05 takes the same step as -2.
    const struct {
        uint8_t mode;
        uint16_t port;
        uint32_t source, pointer, offset;
    } cases[] = {
        {0x00, 0x4810, P, 0, O},          {0x01, 0x4810, P, S - 1, O},
        {0x05, 0x4810, P, P - 2, O},      {0x10, 0x4810, P, P, O + 1},
        {0x11, 0x4810, P, P, O - 2},      {0x0B, 0x4810, P - 16, P, O + 1},
        {0x02, 0x4810, P + O, P, O + 1}, // beyond the image, which is 0
        {0x00, 0x481A, O - 1, P, O},      {0x68, 0x481A, P - 16, P - 16, O},
        {0x70, 0x481A, O - 1, P, O - 16},
    };
    for (const auto &[mode, port, source, pointer, offset] : cases) {
        // Under mode 0 the writes that follow leave the pointer alone; the loop below shows modes
        // in which writing the offset moves it.
        write(0x4818, 0);
        put(0x4811, P, 3);
        put(0x4814, O | uint32_t{S} << 16, 4);
        write(0x4818, mode);
        EXPECT_EQ(read(port), data_rom()[source]) << +mode;
        EXPECT_EQ(get(0x4811, 3), pointer) << +mode;
        EXPECT_EQ(get(0x4814, 2), offset) << +mode;
    }

    // From the offset 0x81F0, mode 0x22 adds the low byte and 0x2A adds it as -16; 0x42 adds the
    // whole word and 0x4A adds it as -0x7E10.
    const std::pair<uint8_t, int> moves_on_writing[] = {
        {0x22, 0xF0}, {0x2A, -16}, {0x42, 0x81F0}, {0x4A, -0x7E10},
        {0x52, 0},    {0x62, 0},   {0x40, 0}};
    for (const auto &[mode, move] : moves_on_writing) {
        write(0x4818, mode);
        put(0x4811, 0x10000, 3);
        put(0x4814, 0x81F0, 2);
        EXPECT_EQ(get(0x4811, 3), 0x10000u + move) << +mode;
    }
}

TEST_F(Spc7110, MultipliesAndDivides)
{
    load(spc7110_board());
    constexpr uint16_t TIMES = 0x4824, OVER = 0x4826;
    // A product takes the low 16 bits of left, so the 0x7777 above them must not matter. Division
    // rounds toward zero: -7 / 2 is -3 with -1 left over. 0x80000000 / -1 does not fit and gives
    // itself back. Division by zero gives 0 and leaves the low word of left.
    const struct {
        bool is_signed;
        uint32_t left;
        uint16_t operation, right;
        uint32_t result;
        uint16_t remainder;
    } cases[] = {
        {false, 0x7777FFFF, TIMES, 0xFFFF, 0xFFFE0001, 0},  {true, 0xFFFF, TIMES, 2, -2u, 0},
        {false, 0xFFFFFFF9, OVER, 0x8000, 0x1FFFF, 0x7FF9}, {true, -7u, OVER, 2, -3u, 0xFFFF},
        {true, 0x80000000, OVER, 0xFFFF, 0x80000000, 0},    {false, 0x12345678, OVER, 0, 0, 0x5678},
    };
    for (const auto &[is_signed, left, operation, right, result, remainder] : cases) {
        write(0x482E, is_signed);
        put(0x4820, left, 4);
        // This write comes last because it starts the operation with the sign and the left operand
        // already in place.
        put(operation, right, 2);
        EXPECT_EQ(get(0x4828, 4), result) << left;
        EXPECT_EQ(get(0x482C, 2), remainder) << left;
        EXPECT_EQ(bytes_at(0x482F, 2, 0), (Bytes{0x80, 0}));
    }
}

TEST_F(Spc7110, ItsBanksLookTheSameToReadsDmaAndCode)
{
    const auto expect_stamp = [](uint32_t address, uint32_t offset) {
        Bytes stamp;
        append(stamp, offset, 3);
        EXPECT_EQ(bytes_at(address, 3), stamp) << address;
        EXPECT_EQ(dma(address, 3), stamp) << address;
        MvxSetPCBase(address);
        EXPECT_EQ(Bytes(CPU.PCBase + CPU.PC, CPU.PCBase + CPU.PC + 3), stamp) << address;
    };
    load(spc7110_board(0x500000));
    expect_stamp(0xD12000, 0x112000);
    expect_stamp(0xFFF000, 0x3FF000);
    // Each register picks the MiB, counted after the first, that its sixteen banks show. With 3,
    // 0xDFF000 is 0x100000 + 3 * 0x100000 + 0xFF000 = 0x4FF000. The 0xFF points past the image,
    // which reads as 0.
    fill(0x4831, {3, 0, 0xFF});
    expect_stamp(0xDFF000, 0x4FF000);
    expect_stamp(0xE34000, 0x134000);
    expect_stamp(0xF34000, 0);
    zelto_reset();
    expect_stamp(0xE34000, 0x234000);
}

TEST_F(Spc7110, BatteryRamTakesWritesOnlyWhileEnabled)
{
    load(spc7110_board());
    write(0x4830, 0x80);
    write(0x006000, 1);
    // The second write meets a closed RAM, so the saved file has to keep the 1.
    write(0x4830, 0);
    write(0x006000, 2);
    run();
    EXPECT_EQ(read_bytes("game.srm").at(0), 1);
}

} // namespace
} // namespace snes
