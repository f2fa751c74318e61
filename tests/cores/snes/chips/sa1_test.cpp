#include "api/ruzidaze.h"
#include "chip_console.h"
#include "cores/snes/chips/sa1_bus.h"

namespace snes {
namespace {

using namespace test;

class Sa1 : public ChipConsole {
protected:
    void SetUp() override
    {
        ChipConsole::SetUp();
        load(sa1_board());
        open_sa1_memories();
    }

    static uint32_t sa1_stamp_at(uint32_t address)
    {
        return MvxSA1GetWord(address) | MvxSA1GetByte(address + 2) << 16;
    }

    // Releases the processor into `inx; bra` back.
    static void start_counting()
    {
        fill(0x3100, {0xE8, 0x80, 0xFD});
        put(0x2203, 0x3100, 2);
        write(0x2200, 0);
    }

    static void copy(uint8_t control, uint32_t source, uint32_t destination, uint16_t length)
    {
        write(0x2230, control);
        put(0x2232, source, 3);
        put(0x2238, length, 2);
        put(0x2235, destination, 3);
    }
};

TEST_F(Sa1, TheProcessorsInterruptEachOtherOnceForEachSignal)
{
    const auto expect_whole_dialogue = [] {
        EXPECT_EQ(bytes_at(0x0100, 7), (Bytes{5, 1, 2, 3, 4, 5, 0}));
        EXPECT_EQ(read(0x3000), 10) << "a number and a DMA each time";
        EXPECT_EQ(bytes_at(0x3500, 5), (Bytes{'A', 'B', 'C', 'D', 'E'}));
        EXPECT_NE(read(0x3505), 'F');
    };
    load_cartridge("snes-sa1-dialogue");
    run(3);
    const Bytes midway = save_state();
    ASSERT_LT(Memory.WorkRam[0x0100], 4); // as a look through the bus would take time
    run(6);
    expect_whole_dialogue();
    const Bytes at_the_end = save_state();

    restart();
    EXPECT_EQ(slice(read_bytes("game.srm"), 1, 5), (Bytes{1, 4, 9, 16, 25}));
    load_cartridge("snes-sa1-dialogue");
    EXPECT_EQ(read(0x6005), 25);
    load_state(midway);
    run(6);
    expect_whole_dialogue();
    EXPECT_TRUE(save_state() == at_the_end);
}

// Pixels of 4 bits, row by row, as the console's tiles: eight rows of planes 0 and 1, then eight of
// planes 2 and 3, the left pixel in bit 7.
Bytes planar_tiles(const Bytes &pixels, unsigned width)
{
    Bytes tiles(pixels.size() / 2);
    for (unsigned i = 0; i < pixels.size(); ++i) {
        const unsigned x = i % width, y = i / width;
        const unsigned tile = y / 8 * (width / 8) + x / 8;
        for (unsigned plane = 0; plane < 4; ++plane)
            if (pixels[i] >> plane & 1)
                tiles[32 * tile + plane / 2 * 16 + y % 8 * 2 + plane % 2] |= 0x80 >> x % 8;
    }
    return tiles;
}

// The SA-1 paints with its bitmap view, multiplier and bit reader, and the console shows the
// picture through a conversion of the first type.
TEST_F(Sa1, PaintsAPictureThatTheConsoleTakesAsTiles)
{
    constexpr unsigned SIDE = 64;
    Bytes painting(SIDE * SIDE), packed(SIDE * SIDE / 2);
    for (unsigned i = 0; i < painting.size(); ++i) {
        const unsigned x = i % SIDE, y = i / SIDE, stream_byte = i / 2 * 151 + i / 2 / 7;
        painting[i] = ((x * y >> 4) ^ (stream_byte & 0xFF) >> 4 * (i % 2)) & 15;
        packed[i / 2] |= painting[i] << 4 * (i % 2);
    }
    load_cartridge("snes-sa1-pictures");
    // About 140,000 instructions of the SA-1, at three for each of the console's, in some 24 cycles
    // of the master clock: just over three frames, also while the console only polls a flag.
    int frames = 0;
    for (; frames < 60 && read(0) != 0x20; ++frames)
        run();
    EXPECT_LE(frames, 5);
    run(2);
    EXPECT_EQ(bytes_at(0x400000, packed.size()), packed);
    EXPECT_EQ(Bytes(Memory.VideoRam, Memory.VideoRam + packed.size()),
              planar_tiles(painting, SIDE));
    unsigned wrong = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < 256; ++x)
            wrong += pixel(x, y) >> 11 != (x < SIDE && y < SIDE ? 2 * painting[y * SIDE + x] : 0);
    EXPECT_EQ(wrong, 0u);
}

// The SA-1 has a bus of its own: a transfer that holds the console for a frame and a half does not
// hold it. It counts as far in the two frames that have the transfer as in two without, but for
// the turns of its own pace that the console's waiting instructions give it.
TEST_F(Sa1, RunsOnWhileATransferHoldsTheConsole)
{
    constexpr int DMA_FRAME = 8;
    load_cartridge("snes-sa1-clock");
    run(20);
    const auto count_at = [](int frame) { return read_word(0x400000 + 2 * frame); };
    const auto counted = [&](int from, int to) { return uint16_t(count_at(to) - count_at(from)); };
    const int without = counted(DMA_FRAME - 2, DMA_FRAME);
    EXPECT_GT(without, 20000);
    EXPECT_NEAR(counted(DMA_FRAME, DMA_FRAME + 2), without, without / 25);
    EXPECT_NEAR(counted(DMA_FRAME + 2, DMA_FRAME + 4), without, without / 100);
}

TEST_F(Sa1, ASignalWaitsUntilItIsEnabledAndLastsUntilItIsAcknowledged)
{
    write(0x2200, 0xB7); // IRQ, NMI and a message, still in reset
    EXPECT_EQ(read(0x2301), 0x97);
    EXPECT_FALSE(SA1.irq_line);
    write(0x220A, 0x90);
    write(0x220B, 0x60);
    EXPECT_TRUE(SA1.irq_line && SA1.event_flags == IRQ_PENDING_FLAG);
    write(0x220B, 0x80);
    EXPECT_EQ(read(0x2301), 0x17);
    EXPECT_FALSE(SA1.irq_line || SA1.event_flags || SA1.running);

    write(0x2209, 0xC3);
    EXPECT_EQ(read(0x2300), 0x43);
    write(0x2201, 0x80);
    EXPECT_EQ(read(0x2300), 0xC3);
    EXPECT_TRUE(CPU.Flags & IRQ_PENDING_FLAG);
    write(0x2202, 0x80);
    write(0x2201, {0, 0x80});
    EXPECT_EQ(read(0x2300), 0x43);
    EXPECT_FALSE(CPU.Flags & IRQ_PENDING_FLAG);
}

TEST_F(Sa1, MultipliesDividesAndSums)
{
    const struct {
        uint8_t mode;
        std::vector<std::pair<int, int>> operands;
        int64_t result;
    } cases[] = {
        {0, {{0x1234, -2}}, -0x2468},     {0, {{-0x8000, -0x8000}}, 0x40000000},
        {1, {{1000, 7}}, 6 << 16 | 142},  {1, {{-7, 4}}, -3 * 0x10000 + 0xFFFF},
        {1, {{-0x8000, 0x8000}}, 0xFFFF}, // the divisor has no sign
        {1, {{9, 0}}, 9 << 16},           {2, {5, {0x7FFF, 0x7FFF}}, 5 * 0x3FFF0001LL},
        {3, {{3, 4}, {-5, 6}}, -18},
    };
    for (const auto &[mode, operands, result] : cases) {
        write(0x2250, mode);
        for (const auto &[a, b] : operands)
            put(0x2251, uint16_t(a) | uint32_t(b) << 16, 4);
        EXPECT_EQ(get(0x2306, 5), result & 0xFFFFFFFFFFull) << result;

        // The SA-1's words take another way.
        write(0x2250, mode);
        for (const auto &[a, b] : operands) {
            sa1_write_word_in_block(a, 0x802251);
            sa1_write_word_in_block(b, 0x002253);
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sa1_read_word_in_block(0x2306 + i), uint16_t(result >> 8 * i)) << result;
    }
}

TEST_F(Sa1, ReadsFieldsOfAnyWidthAcrossABankBoundary)
{
    const Bytes stream = noise(200);
    std::ranges::copy(stream, Memory.Rom + 0x1FFF1);
    const auto bits_from = [&](int position) {
        int bits = 0;
        for (int i = 0; i < 16; ++i)
            bits |= (stream[(position + i) / 8] >> (position + i) % 8 & 1) << i;
        return bits;
    };
    put(0x2259, 0xC1FFF1, 3);
    int position = 0;
    for (int size = 1; size <= 16; position += size++) {
        ASSERT_EQ(read_word(0x230C), bits_from(position)) << size;
        write(0x2258, size % 16);
    }

    write(0x2258, 0x85); // from now on each read moves on
    put(0x2259, 0xC1FFF1, 3);
    for (position = 0; position < 200; position += 5)
        ASSERT_EQ(read_word(0x230C), bits_from(position)) << position;

    put(0x2259, 0x00230C, 3); // the reader reading itself must come to an end
    read(0x230D);
}

// Without bit 7 a register moves only its high banks: the system banks keep their own megabyte.
TEST_F(Sa1, SwitchesRomForBothProcessorsUntilTheMachineIsReset)
{
    fill(0x2220, {0x83, 0x82, 0x09, 0});
    travel_by_state(sa1_board());
    const std::pair<uint32_t, uint32_t> places[] = {
        {0x008000, 0x300000}, {0x1FF000, 0x3FF000}, {0xC00000, 0x300000}, {0xCFF000, 0x3FF000},
        {0x219000, 0x209000}, {0xD12000, 0x212000}, {0x828000, 0x210000}, {0xE34000, 0x134000},
        {0xBF8000, 0x3F8000}, {0xFFF000, 0x0FF000}};
    for (const auto &[address, offset] : places) {
        write(address, 0xEE);
        EXPECT_EQ(stamp_at(address), offset);
        EXPECT_EQ(sa1_stamp_at(address), offset);
    }

    zelto_reset();
    EXPECT_EQ(stamp_at(0x1FF000), 0x0FF000u);
    EXPECT_EQ(sa1_stamp_at(0xFFF000), 0x3FF000u);
}

TEST_F(Sa1, MovesTheSystemBanksOnlyWhenBit7Says)
{
    for (const auto &[value, low] : {std::pair{0x01, 0x007000u}, {0x81, 0x107000u}}) {
        write(0x2220, value);
        SCOPED_TRACE(value);
        EXPECT_EQ(stamp_at(0x00F000), low); // where the vectors lie
        EXPECT_EQ(sa1_stamp_at(0x00F000), low);
        EXPECT_EQ(stamp_at(0xC00000), 0x100000u);
        EXPECT_EQ(sa1_stamp_at(0xC00000), 0x100000u);
    }
}

TEST_F(Sa1, EachProcessorHasItsOwnWindowAndTheSa1LosesItsOnStarting)
{
    fill(0x400000, {0x21});
    fill(0x400800, {0xE4});
    fill(0x2224, {1, 2});
    write(0x6000, 0x11);
    MvxSA1SetByte(0x22, 0xBF7FFF);
    EXPECT_EQ(read(0x402000), 0x11);
    EXPECT_EQ(read(0x405FFF), 0x22);

    write(0x2225, 0x81);
    EXPECT_EQ(MvxSA1GetWord(0x6000), 0x0E04);
    write(0x223F, 0x80);
    EXPECT_EQ(MvxSA1GetWord(0x6002), 0x0302);
    start_counting();
    EXPECT_EQ(MvxSA1GetByte(0x6000), 0x21);
    EXPECT_EQ(read(0x6000), 0x11);
}

// After power-on nothing may be written; each processor opens I-RAM page by page for itself, and
// BW-RAM for both, from its start, in an area of 256 << $2228 bytes on its 18-bit address.
TEST_F(Sa1, WritesOnlyWhereTheProtectionAllows)
{
    enum Writer {
        CONSOLE,
        SA1_CPU
    };
    using Registers = std::vector<std::pair<uint16_t, uint8_t>>;
    struct Case {
        const char *what;
        Registers console, sa1; // each written by that processor
        Writer writer;
        uint32_t address;
        bool written;
    };
    // clang-format off
    const Case cases[] = {
        {"I-RAM after power-on", {}, {}, CONSOLE, 0x003000, false},
        {"the same, by the SA-1", {}, {}, SA1_CPU, 0x000000, false},
        {"BW-RAM after power-on", {}, {}, CONSOLE, 0x43FFFF, false},
        {"the same, by the SA-1", {}, {}, SA1_CPU, 0x5F0000, false},
        {"an open page", {{0x2229, 0x02}}, {}, CONSOLE, 0x8031FF, true},
        {"the page below", {{0x2229, 0x02}}, {}, CONSOLE, 0x0030FF, false},
        {"the console's mask is its own", {{0x2229, 0x02}}, {}, SA1_CPU, 0x003100, false},
        {"the SA-1's, at 0", {}, {{0x222A, 0x80}}, SA1_CPU, 0x3F0700, true},
        {"the SA-1's, at $3000", {}, {{0x222A, 0x80}}, SA1_CPU, 0xBF3700, true},
        {"a page it keeps closed", {}, {{0x222A, 0x80}}, SA1_CPU, 0x0036FF, false},
        {"the SA-1's mask is its own", {}, {{0x222A, 0xFF}}, CONSOLE, 0x003000, false},
        {"masks by the wrong processor", {{0x222A, 0xFF}}, {{0x2229, 0xFF}}, CONSOLE, 0x003000, false},
        {"an area of 256 bytes", {{0x2228, 0x00}}, {}, CONSOLE, 0x4000FF, false},
        {"just beyond it", {{0x2228, 0x00}}, {}, CONSOLE, 0x400100, true},
        {"2 KiB", {{0x2228, 0x03}}, {}, SA1_CPU, 0x4007FF, false},
        {"beyond 2 KiB", {{0x2228, 0x03}}, {}, SA1_CPU, 0x400800, true},
        {"on the 18-bit address, in another bank", {{0x2228, 0x00}}, {}, CONSOLE, 0x440010, false},
        {"128 KiB, and its mirror beyond", {{0x2228, 0x09}}, {}, CONSOLE, 0x420000, true},
        {"at most 256 KiB", {{0x2228, 0x0F}}, {}, SA1_CPU, 0x5FFFFF, false},
        {"the console's window", {{0x2228, 0x00}}, {}, CONSOLE, 0x006080, false},
        {"the window elsewhere", {{0x2228, 0x00}, {0x2224, 1}}, {}, CONSOLE, 0x006080, true},
        {"the SA-1's window", {{0x2228, 0x00}}, {}, SA1_CPU, 0x006080, false},
        {"the SA-1's bitmap", {{0x2228, 0x00}}, {}, SA1_CPU, 0x600100, false},
        {"the bitmap beyond", {{0x2228, 0x00}}, {}, SA1_CPU, 0x600200, true},
        {"opened by the console", {{0x2226, 0x80}}, {}, SA1_CPU, 0x400000, true},
        {"opened by the SA-1", {}, {{0x2227, 0x80}}, CONSOLE, 0x6000, true},
        {"bit 7 only", {{0x2226, 0x7F}}, {{0x2227, 0x7F}}, CONSOLE, 0x400000, false},
        {"enables by the wrong processor", {{0x2227, 0x80}}, {{0x2226, 0x80}}, SA1_CPU, 0x400000, false},
        {"an area by the wrong processor", {}, {{0x2228, 0x00}}, CONSOLE, 0x400100, false},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load(sa1_board(0x100000));
        std::fill_n(Memory.SaveRam, SAVE_RAM_SIZE, 0);
        std::fill_n(&shadow(SA1_IRAM), SA1_IRAM_SIZE, 0);
        for (const auto &[address, byte] : c.console)
            write(address, byte);
        for (const auto &[address, byte] : c.sa1)
            MvxSA1SetByte(byte, address);
        if (c.writer == CONSOLE)
            write(c.address, 0x0F);
        else
            MvxSA1SetByte(0x0F, c.address);
        const uint8_t seen = c.writer == CONSOLE ? read(c.address) : MvxSA1GetByte(c.address);
        EXPECT_EQ(seen, c.written ? 0x0F : 0) << std::hex << c.address;
    }
}

// The SA-1 closes its I-RAM again each time it starts; the protection lasts through a state.
TEST_F(Sa1, StartsWithItsIramClosed)
{
    load(sa1_board());
    write(0x2226, 0x80);
    write(0x2229, 0xFF);
    MvxSA1SetByte(0xFF, 0x222A);
    travel_by_state(sa1_board());
    MvxSA1SetByte(1, 0x400000);
    MvxSA1SetByte(2, 0x000010);
    EXPECT_EQ(MvxSA1GetByte(0x3F0010), 2);
    EXPECT_EQ(read(0x400000), 1);

    start_counting();
    MvxSA1SetByte(3, 0x000010);
    EXPECT_EQ(read(0x3010), 2);
}

// The console sees BW-RAM in 16 banks, the SA-1 in 32 and then as pixels; neither in the 14 after,
// and the SA-1 has no work RAM.
TEST_F(Sa1, EachProcessorSeesBwramInBanksOfItsOwn)
{
    std::fill_n(Memory.SaveRam, SAVE_RAM_SIZE, 0);
    Memory.SaveRam[0x10005] = 0x5A;
    Memory.WorkRam[5] = 0x77;
    EXPECT_EQ(read(0x4F0005), 0x5A);
    EXPECT_EQ(MvxSA1GetByte(0x5F0005), 0x5A);
    for (const uint32_t address : {0x500005u, 0x700005u, 0x7D0005u})
        EXPECT_EQ(Memory.BlockRead[block_of(address)], BLOCK_NONE) << std::hex << address;
    for (const uint32_t address : {0x700005u, 0x7D0005u, 0x7E0005u, 0x7F0005u}) {
        EXPECT_EQ(SA1.read_map[block_of(address)], BLOCK_NONE) << std::hex << address;
        MvxSA1SetByte(1, address);
    }
    EXPECT_EQ(Memory.WorkRam[5], 0x77);
    EXPECT_EQ(Memory.SaveRam[0x10005], 0x5A);
}

TEST_F(Sa1, AStateKeepsTheProcessorStoppedOrRunning)
{
    travel_by_state(sa1_board());
    write(0x220A, 0x80);
    EXPECT_EQ(SA1.opcodes, nullptr) << "or a wake byte would start it anywhere";

    start_counting();
    write(0x2200, 0x40); // a wait does not stop it
    travel_by_state(sa1_board());
    EXPECT_TRUE(SA1.running);

    write(0x2200, 0xC0); // but it does together with an interrupt
    travel_by_state(sa1_board());
    EXPECT_FALSE(SA1.running);
    write(0x2200, 0x80);
    EXPECT_TRUE(SA1.running);
}

TEST_F(Sa1, CopiesBetweenItsMemories)
{
    const Bytes data = noise(0x8000);
    std::ranges::copy(data, Memory.Rom + 0x310000);
    write(0x2220, 3);
    copy(0x84, 0xC10000, 0x400000, 0x8000);
    EXPECT_EQ(bytes_at(0x400000, 0x8000), data) << "all of BW-RAM";
    EXPECT_EQ(read(0x2301), 0x20);

    copy(0x81, 0x400100, 0x3600, 0xFFFF);
    EXPECT_EQ(bytes_at(0x3600, 0x200), slice(data, 0x100, 0x200));
    EXPECT_EQ(bytes_at(0x3000, 0x600), slice(data, 0x300, 0x600)) << "I-RAM once round";

    copy(0x82, 0x3000, 0x3001, 0x500);
    EXPECT_EQ(bytes_at(0x3001, 0x500), slice(data, 0x300, 0x500)) << "onto itself";

    copy(0x86, 0x37FF, 0x408010, 2);
    EXPECT_EQ(bytes_at(0x400010, 3), (Bytes{data[0x2FF], data[0x300], data[0x12]}));

    write(0x220B, 0x20);
    copy(0x04, 0xC10001, 0x400000, 1);
    EXPECT_EQ(read(0x400000), data[0]) << "not enabled";
    EXPECT_EQ(read(0x2301), 0);
}

TEST_F(Sa1, AConversionLastsFromItsStartUntilItsEnd)
{
    fill(0x400000, {0b11'10'01'00, 0xFF}); // a row of eight pixels
    write(0x2201, 0x20);
    write(0x2231, 0x02);
    copy(0xB0, 0x400000, 0x3000, 0);
    EXPECT_EQ(read(0x2300), 0x20);
    EXPECT_EQ(dma(0x400000, 2), (Bytes{0b0101'1111, 0b0011'1111}));
    EXPECT_EQ(dma(0x40000F, 2), (Bytes{0b0101'1111, 0b0011'1111})) << "from inside the character";
    write(0x2231, 0x80);
    EXPECT_EQ(dma(0x400000, 2), (Bytes{0b11'10'01'00, 0xFF}));

    write(0x2231, 0x02);
    copy(0xB0, 0x400000, 0x3000, 0);
    zelto_reset();
    EXPECT_EQ(dma(0x400000, 2), (Bytes{0b11'10'01'00, 0xFF})) << "a reset ends it too";
}

} // namespace
} // namespace snes
