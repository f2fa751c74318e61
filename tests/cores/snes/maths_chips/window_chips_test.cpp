// The chips that work in a RAM that they share with the console: C4, OBC1 and the Seta chips.
#include "maths_chip.h"

namespace test {
namespace {

// Commands read their operands from three-byte registers at 0x7F80 and leave their results among
// them, so a test writes the operands anew for each command that needs them.
class C4 : public MathsChip {
protected:
    void SetUp() override
    {
        MathsChip::SetUp();
        load({.title = "MEGAMAN X2", .chip_type = 0xF3});
    }

    // Fills the three-byte registers from the first on.
    static void command(uint8_t code, const Words &registers, uint8_t sub_command = 2)
    {
        // Registers beyond the given ones keep what they held, which the tests with an empty list
        // rely on.
        uint32_t address = 0x7F80;
        for (const int value : registers)
            for (int shift = 0; shift < 24; shift += 8)
                write(address++, value >> shift & 0xFF);
        // The sub-command has to be in place first, since the write of the code after it runs the
        // command.
        write(0x7F4D, sub_command);
        write(0x7F4F, code);
    }

    // Takes the low two bytes of a register and ignores the third.
    static int result(int number) { return read_signed(0x7F80 + 3 * number); }

    static int drawn(int x, int y, int across)
    {
        return tile_pixel([](int at) { return read(0x6000 + at); }, x, y, across);
    }
};

TEST_F(C4, ArithmeticAgreesWithFloatingPoint)
{
    // The chip counts 512 angles to a turn, and radians() 65536, hence the factor 128.
    for (int angle = 1; angle < 512; angle += 7) {
        SCOPED_TRACE(angle);
        const int x = 1000 * std::cos(radians(angle * 128)),
                  y = 1000 * std::sin(radians(angle * 128));
        command(0x10, {angle, 1000});
        EXPECT_NEAR(result(2), x, 1);
        // The chip shortens y by a 64th: 1000 comes out as 984.
        EXPECT_NEAR(result(3), y * 63 / 64.0, 2);
        command(0x1F, {x, y});
        EXPECT_NEAR(result(2), angle, 1);
        command(0x0D, {x, y, 200});
        // Bringing a length of 1000 to 200 is a factor of 0.2, of which the chip gives 98 per
        // cent.
        EXPECT_NEAR(result(3), x * 0.196, 1.5);
        command(0x15, {x, y});
        EXPECT_NEAR(result(0), 1000, 2);
    }
    command(0x54, {-70000});
    // The square needs 33 bits, so it is put together from three words that run through registers
    // 1 and 2.
    EXPECT_EQ(read_word(0x7F83) | int64_t{read_word(0x7F85)} << 16 |
                  int64_t{read_word(0x7F87)} << 32,
              4900000000);
    // A vector without length has no direction to scale, and has to give 0 rather than a division
    // by zero.
    command(0x0D, {0, 0, 200});
    EXPECT_EQ(result(3), 0);
    command(0x10, {}, 0x0E);
    // Under sub-command 0x0E the code is itself the operand: 0x10 / 4 is 4.
    EXPECT_EQ(read(0x7F80), 4);

    // Edges at 45 degrees either way from a top 10 wide at x 100, y 20.
    command(0x22, {0, 0, 100, 20, 448, 64, 10 << 8});
    EXPECT_EQ(
        (Words{read(0x6813), read(0x6913), read(0x6832), read(0x6932), read(0x68E0), read(0x69E0)}),
        (Words{1, 0, 70, 140, 0, 255}));
}

TEST_F(C4, TurnsAndScattersABitmap)
{
    Bytes source(16 * 16 / 2);
    std::ranges::generate(source, std::ref(random));
    fill(0x6600, source);
    // In the source the left pixel of a pair is the low half of its byte.
    const auto pixel = [&](int x, int y) { return source[y * 8 + x / 2] >> x % 2 * 4 & 15; };

    command(0, {0x80, 8, 8, 16, 16, 0x1000, 0x1000},
            0x07); // a quarter turn, with two spare tiles a row
    // The first row is left out because it would come from column 16, outside the source.
    for (int i = 16; i < 256; ++i)
        ASSERT_EQ(drawn(i % 16, i / 16, 4), pixel(16 - i / 16, i % 16)) << i;

    command(0, {0, 0, 0x200, 16, 16, 0x100}, 0x0B); // twice as wide
    // Source column 5 lands in column 10, and column 11 stays empty, so only the left half of the
    // source fits.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(drawn(i % 16, i / 16, 2), i % 2 ? 0 : pixel(i % 16 / 2, i / 16)) << i;

    fill(0x6A00, Bytes(32, 0xFF));
    command(0, {0, 0}, 0x0C);
    EXPECT_EQ((Words{drawn(77, 15, 16), drawn(77, 16, 16), drawn(77, 24, 16)}), (Words{0, 15, 10}));
}

TEST_F(C4, BuildsSpritesAndDrawsWireframes)
{
    fill(0x7E1000, {2, 0x20, 4, 0xFE, 1, 0x00, 0, 0x7F, 2}); // the second part is off the screen
    fill(0x6220, {0x28, 0x01, 110, 0, 0x50, 0x10, 0x02, 0x00, 0x10, 0x7E});
    fill(0x6620, {1, 5, 0, 0, 0, 0, 1});
    command(0, {}, 0x00);
    EXPECT_EQ(
        (Words{read(0x6004), read(0x6005), read(0x6006), read(0x6007), read(0x6009), read(0x6200)}),
        (Words{0x123 - 20 - 256, 108, 0x11, 0x52, 0xE0, 0b1100}));

    // From the centre 7 to the right, then on 3 down. The first entry has no point to start from.
    fill(0x7E2000,
         {0xFF, 0xFF, 0x21, 0x00, 3, 0x21, 0x00, 0x21, 0x06, 1, 0xFF, 0xFF, 0x21, 0x0C, 2});
    // Points are three words each, high byte first, so the line list's 0x2106 is the point with x
    // 14, drawn at 7.
    fill(0x7E2100, {0, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0, 0, 0, 14, 0, 6, 0, 0});
    write(0x6295, 3);
    command(0x01, {0x7E2000, 0, 0, 0, 0, 0x80 << 8});
    // The picture has 12 tiles a row, 16 bytes each, and this tile starts at its centre. In 0x01FE
    // seven pixels have colour 1 and the eighth colour 2, where the second line begins over the
    // end of the first.
    const uint32_t tile = 0x6300 + 6 * 192 + 6 * 16;
    EXPECT_EQ((Words{read_word(tile), read_word(tile + 6), read_word(tile + 8)}),
              (Words{0x01FE, 0x0100, 0}));
}

// A copy into the window stops at the end of its source and at the end of the window.
TEST_F(C4, CopiesBlocksIntoItsWindow)
{
    // The registers are filled in rising order, so the last byte, at 0x7F47, finds source, count
    // and destination complete.
    const auto copy = [](uint32_t source, uint16_t count, uint16_t destination) {
        fill(0x7F40, {uint8_t(source), uint8_t(source >> 8), uint8_t(source >> 16), uint8_t(count),
                      uint8_t(count >> 8), uint8_t(destination), uint8_t(destination >> 8), 0});
    };
    const auto read_bytes = [](uint32_t address, size_t count) {
        Bytes bytes(count);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = read(address + i);
        return bytes;
    };
    Bytes data(16);
    std::ranges::generate(data, std::ref(random));
    const auto half = [&](uint8_t rest) {
        Bytes bytes(data.begin(), data.begin() + 8);
        bytes.resize(16, rest);
        return bytes;
    };
    fill(0x7E1000, data);
    fill(0x7FFFF8, Bytes(data.begin(), data.begin() + 8));
    // The marker shows which bytes a copy left alone.
    for (const uint32_t at : {0x6100, 0x6200, 0x7FF0, 0x6000})
        fill(at, Bytes(16, 0xAA));

    copy(0x7E1000, 16, 0x6100);
    EXPECT_EQ(read_bytes(0x6100, 16), data);
    copy(0x7FFFF8, 16, 0x6200);
    EXPECT_EQ(read_bytes(0x6200, 16), half(0xAA)) << "the end of work RAM";
    // Only 8 bytes fit between 0x7FF8 and the window's end at 0x7FFF.
    copy(0x7E1000, 16, 0x7FF8);
    Bytes window_end(8, 0xAA);
    window_end.insert(window_end.end(), data.begin(), data.begin() + 8);
    EXPECT_EQ(read_bytes(0x7FF0, 16), window_end);
    EXPECT_EQ(read_bytes(0x6000, 16), Bytes(16, 0xAA)) << "no wrap to the start";
}

TEST_F(C4, AnyCommandStaysInsideTheWindow)
{
    // Work RAM outside the window serves as a witness: a command that wrote to its start would
    // change this word.
    const uint16_t ram = read_word(0x7E0000);
    for (int round = 0; round < 400; ++round) {
        for (const uint32_t start :
             {0x6220, 0x6290, 0x6620, 0x6B00, 0x7F40, 0x7F80, 0x7F88, 0x7F90})
            for (uint32_t address = start; address < start + 8; ++address)
                write(address, wild_byte());
        command(round % 2 ? 0 : random() % 0x30, {}, random() % 13);
    }
    command(0x89, {});
    // A fixed answer shows that the chip still takes commands after the wild ones.
    EXPECT_EQ(result(0), 0x4336);
    EXPECT_EQ(read_word(0x7E0000), ram);
}

using Obc1 = MathsChip;

TEST_F(Obc1, ReachesSpritesByNumberInTheTableThatAStateSelected)
{
    load({.chip_type = 0x25});
    write(0x7FF6, 0x86);
    fill(0x7FF0, {1, 2, 3, 4, 0xFF});
    // Sprite 6 has its four bytes at 0x7C00 + 6 * 4 = 0x7C18, so the top bit of 0x86 does not
    // count. Its two further bits share a byte with those of sprites 4, 5 and 7: bits 4 and 5 of
    // 0x7E01, hence 0x30 from 0xFF.
    EXPECT_EQ(read_word(0x7C1A), 0x0403);
    EXPECT_EQ(read(0x7E01), 0x30);

    write(0x7FF5, 1);
    // The choice of the table at 0x7800 has to come back with the state, or the next write would
    // go to the one at 0x7C00.
    load_state(save_state());
    write(0x7FF1, 0xAB);
    EXPECT_EQ(read(0x7801), 0xAB);
}

class Seta : public MathsChip {
protected:
    static constexpr uint32_t RAM = 0x680000;

    // The operands go first, because 0x80 in the byte after the code starts the command; the chip
    // clears that byte when it is done.
    static void command(uint8_t code, const Words &operands = {})
    {
        fill_words(RAM, operands);
        fill(RAM + 0x20, {code, 0x80});
    }
};

TEST_F(Seta, St010ComputesOnceArmed)
{
    load({.chip_type = 0xF6, .rom_size = 10});
    command(6, {3, -2});
    EXPECT_EQ(read_word(RAM + 0x10), 0);
    write(0x600000, 0);
    command(6, {3, -2});
    // The product is doubled and 32 bits wide: 3 * -2 * 2 is -12, with -1 as its high word.
    EXPECT_EQ((Words{read_signed(RAM + 0x10), read_signed(RAM + 0x12), read(RAM + 0x21)}),
              (Words{-12, -1, 0}));

    for (int angle = 0x0300; angle < 0x10000; angle += 0x0A00) {
        const double sin = std::sin(radians(angle)), cos = std::cos(radians(angle));
        command(8, {2000, 500, angle});
        EXPECT_NEAR(read_signed(RAM + 0x10), 2000 * cos + 500 * sin, 3);
        EXPECT_NEAR(read_signed(RAM + 0x12), 500 * cos - 2000 * sin, 3);
        command(1, {int(-3000 * sin), int(-3000 * cos)}); // heading 0 points up the screen
        // The cast takes the difference round the circle, so 0xFFFF and 1 are 2 apart.
        EXPECT_NEAR(int16_t(read_word(RAM + 0x10) - angle), 0, 0x300) << angle;
    }
    command(4, {-32768, -32768});
    // The length is 46340.95, cut short; it is too large for a signed word, hence read_word.
    EXPECT_EQ(read_word(RAM + 0x10), 46340);

    fill_words(RAM + 0x24, {0xFFFF});
    fill_words(RAM + 0x40, {1, 0x9000, 2, 1});
    fill_words(RAM + 0x80, {10, 11, 12, 13});
    command(2);
    // The entries are sorted by falling key, with 0x9000 unsigned and so the greatest; the two
    // keys of 1 keep their order, 10 before 13.
    EXPECT_EQ((Words{read(RAM + 0x80), read(RAM + 0x82), read(RAM + 0x84), read(RAM + 0x86)}),
              (Words{11, 12, 10, 13}));

    load({.chip_type = 0xF6, .rom_size = 10}); // which has to arm its chip again
    // Clears the last result, so that a 0 here means that the command did not run.
    fill_words(RAM + 0x10, {0});
    command(6, {3, -2});
    EXPECT_EQ(read_word(RAM + 0x10), 0);
}

TEST_F(Seta, St010DrivesACarToItsTarget)
{
    load({.chip_type = 0xF6, .rom_size = 10});
    write(0x600000, 0);
    fill_words(RAM + 0xC0, {1500, 600, 0, 1000, 0, 1000, 0x1000});
    fill_words(RAM + 0xD4, {0, 0x100, 0x4000, 0, 0, 77, 88});
    // Bit 3 marks the arrival, at which the chip takes the next target, 77, into 0xC0; the limit
    // ends the loop if the car never gets there.
    for (int step = 0; step < 1000 && !(read(RAM + 0xDC) & 8); ++step)
        command(5);
    EXPECT_EQ(read_word(RAM + 0xC0), 77);
    EXPECT_NEAR(read_word(RAM + 0xC6), 1500, 16);
    EXPECT_NEAR(read_word(RAM + 0xCA), 600, 10);
}

// The sanitizers judge this one: every command of the ST010 on wild operands, and wild traffic to
// the other two.
TEST_F(Seta, AnyTrafficIsSurvived)
{
    load({.chip_type = 0xF6, .rom_size = 10});
    testing::internal::CaptureStdout();
    write(0x600000, 0);
    for (int round = 0; round < 2000; ++round) {
        // The first range covers the code and its start byte, so a wild write can start a command
        // by itself.
        for (const uint32_t start : {0x00, 0x24, 0x40, 0x80, 0xC0})
            for (uint32_t address = RAM + start; address < RAM + start + 0x24; ++address)
                write(address, wild_byte());
        command(random() % 10);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the ST010 printed its commands";

    for (const uint8_t rom_size : {9, 10}) {
        restart();
        // With chip type 0xF6 the ROM size tells the two chips apart: 9 here, 10 for the ST010.
        load({.chip_type = uint8_t(rom_size == 9 ? 0xF6 : 0xF5), .rom_size = rom_size});
        testing::internal::CaptureStdout();
        for (int round = 0; round < 3000; ++round) {
            const uint32_t address = (rom_size == 9 ? 0x600000 : 0x3800) + random() % 8;
            write(address, wild_byte());
            read(address);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "")
            << "a Seta chip printed what a game did";
    }
}

TEST_F(Seta, St011AndSt018GiveTheirFixedAnswers)
{
    load({.chip_type = 0xF6, .rom_size = 9});
    fill(0x60012C, {9, 9, 9});
    // Command 2 takes four parameters. Were a 4 among them run as a command, it would clear the 9
    // that is read next.
    write(0x600000, {2, 4, 4, 4, 4}); // parameters, not commands
    EXPECT_EQ(read(0x60012C), 9);
    write(0x600000, 4);
    EXPECT_EQ((Words{read(0x60012C), read(0x60012D), read(0x60012E), read(0x600001)}),
              (Words{0, 9, 0, 0xFF}));

    restart();
    load({.chip_type = 0xF5});
    write(0x3804, {0x00, 0x01, 0x00});
    EXPECT_EQ((Words{read(0x3804), read(0x3804), read(0x3800)}), (Words{0x81, 0x81, 0}));
}

} // namespace
} // namespace test
