/*
 * Exercises three kinds of DSP cartridge through one data port: a command and its parameters go
 * in, results come out at the same addresses, and the tests compare them with floating point,
 * exact words or known bytes. A chip remembers where it is in an exchange, so the whole parameter
 * list has to go in before the next byte can count as a command. The Dsp fixture's helpers keep
 * that order; the last test breaks it at random and relies on a reset to restore it.
 */
#include "maths_chip.h"

#include "api/ruzidaze.h"
#include "ruzidaze-common/hash/vhash.h"

namespace test {
namespace {

constexpr uint32_t DATA = 0x308000;
constexpr uint32_t STATUS = 0x30C000;
// The chip type is the same for all three, so the title alone decides which DSP answers.
constexpr const char *DSP1 = "TEST", *DSP2 = "DUNGEON MASTER", *DSP4 = "TOP GEAR 3000";

class Dsp : public MathsChip {
protected:
    void insert(const char *title) { load({.title = title, .chip_type = 0x03}); }

    // Each word starts again at DATA, with its low byte there and its high byte at the next
    // address; the port takes both.
    static void send(const Words &words)
    {
        for (const int word : words)
            fill_words(DATA, {word});
    }

    static Words receive(size_t count)
    {
        Words words(count);
        std::ranges::generate(words, [] { return read_signed(DATA); });
        return words;
    }

    static Bytes receive_bytes(size_t count)
    {
        Bytes bytes(count);
        std::ranges::generate(bytes, [] { return read(DATA); });
        return bytes;
    }

    static Words ask(uint8_t command, const Words &parameters, size_t results)
    {
        write(DATA, command);
        send(parameters);
        return receive(results);
    }

    // Goes by the length of `expected`: surplus results pass unnoticed, while a missing one makes
    // at() throw.
    static void expect_near(const Words &actual, const std::vector<double> &expected, double error)
    {
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(actual.at(i), expected[i], error) << "result " << i;
    }
};

TEST_F(Dsp, OneAgreesWithFloatingPoint)
{
    insert(DSP1);
    // This step never lands on 0, which has no inverse for command 0x10: 99 steps lead from -32768
    // to 1.
    for (int angle = -32768; angle < 32768; angle += 331) {
        SCOPED_TRACE(angle);
        const double sin = std::sin(radians(angle)), cos = std::cos(radians(angle));
        expect_near(ask(0x04, {angle, 8000}, 2), {8000 * sin, 8000 * cos}, 4);
        expect_near(ask(0x0C, {angle, 3000, -500}, 2),
                    {3000 * cos - 500 * sin, -500 * cos - 3000 * sin}, 4);
        expect_near(ask(0x1C, {0, angle, 0, 3000, 70, -500}, 3),
                    {3000 * cos + 500 * sin, 70, 3000 * sin - 500 * cos}, 6);
        // Half the angle keeps the length in a signed word: at most about 18700, where the full
        // 32768 would give about 34000.
        expect_near(ask(0x28, {angle / 2, 9000, 40}, 1), {std::hypot(angle / 2, 9000, 40)}, 5);

        // The inverse comes as a fraction and an exponent. For angle 1 the input is 2^-12, so the
        // pair has to stand for 4096.
        const Words inverse = ask(0x10, {angle, 3}, 2);
        EXPECT_NEAR(std::ldexp(inverse[0], inverse[1] - 15) * std::ldexp(angle, 3 - 15), 1, 0.001);
    }
    // Turning about the up axis while pitched by 45 degrees changes the first angle by its secant.
    expect_near(ask(0x14, {100, 0x2000, 0, 1000, 50, 7}, 3), {100 + 1414, 0x2000 + 50, 7 - 1000},
                3);
    // Twice 90000 + 160000 is 500000, or 0x7A120. Its low word, 0xA120, is read as a negative
    // number, hence the cast.
    EXPECT_EQ(ask(0x08, {300, 400, 0}, 2), (Words{int16_t(500000 & 0xFFFF), 500000 >> 16}));
    // 0x400 squared less 0x200 squared is 786432, which is 24 * 32768; the answer is one more.
    EXPECT_EQ(ask(0x38, {0x400, 0, 0, 0x200}, 1), Words{25});
}

TEST_F(Dsp, OneTakesAVectorIntoAnObjectsAxesAndBack)
{
    insert(DSP1);
    // All three matrices are set, each to other angles, before any is used, so one that overwrote
    // another would show.
    for (const uint8_t matrix : {0x00, 0x10, 0x20})
        ask(matrix | 0x01, {0x7FFF, 0x1234 * (matrix + 1), -0x2345, 0x3456}, 0);
    for (const uint8_t matrix : {0x00, 0x10, 0x20}) {
        // The matrices hold half the scale.
        const Words inside = ask(matrix | 0x0D, {8000, -4000, 12000}, 3);
        // Going in and coming back halves twice, so 8000 returns as 2000.
        expect_near(ask(matrix | 0x03, inside, 3), {2000, -1000, 3000}, 6);
        expect_near(ask(matrix | 0x0B, {8000, -4000, 12000}, 1), {double(inside[0])}, 3);
    }
}

TEST_F(Dsp, OneProjectsTheGroundAndStreamsRasterLines)
{
    insert(DSP1);
    // 60 degrees from the zenith, looking at (1000, 2000) on the ground from 400 away.
    const Words camera = ask(0x02, {1000, 2000, 0, 400, 256, 0, 0x2AAB}, 4);
    expect_near(camera, {0, -256 / std::sqrt(3), 1000, 2000}, 3);

    const Words ground = ask(0x0E, {40, 30}, 2);
    const double scale = 200 / (30 * std::sqrt(0.75) + 128); // height over the ray's descent
    expect_near(ground, {1000 + 40 * scale, 2000 + 30 * scale * 2}, 3);
    expect_near(ask(0x06, {ground[0], ground[1], 0}, 3), {40, 30, 256 / scale}, 3);
    // This point lies behind the eye, so a fixed answer replaces the projection.
    EXPECT_EQ(ask(0x06, {1000, 9000, 0}, 3), (Words{0, 224, -1}));

    write(DATA, 0x0A);
    send({-20});
    for (int line = -20; line < 60; ++line) {
        const double across = 256 * 200 / (line * std::sqrt(0.75) + 128);
        expect_near(receive(4), {across, 0, 0, 2 * across}, across / 30);
    }
    send({0, 0, 0, 0}); // writing over the pending line ends the stream
    // Half of 0x4000 shows that the command was taken as one; the -1 is the port with nothing left
    // to give.
    EXPECT_EQ(ask(0x00, {0x4000, 0x4000}, 2), (Words{0x2000, -1}));
}

TEST_F(Dsp, OneDumpsItsDataRomUnlessANewCommandIntervenes)
{
    insert(DSP1);
    EXPECT_EQ(read(STATUS), 0x80);
    write(DATA, 0x80); // no command
    ask(0x37, {0}, 0);
    EXPECT_EQ(crc32_calculate(0, receive_bytes(2048)), 0x37A252C6u);
    EXPECT_EQ(read(DATA), 0xFF);

    ask(0x1F, {0}, 600);
    // The dump was left unfinished, and the new command drops the rest of it.
    EXPECT_EQ(ask(0x01, {0, 0, 0, 0}, 1), Words{-1});
}

TEST_F(Dsp, TwoWorksOnRowsOfPixels)
{
    insert(DSP2);
    // The order matters: the fourth entry sends only 12 34 and takes every second pixel of 12 34
    // 7A B7, whose end the third entry left behind, which gives 1, 3, 7, B.
    const std::pair<Bytes, Bytes> exchanges[] = {
        {{0x09, 0xFF, 0xFF, 0xFF, 0xFF}, {0x01, 0x00, 0xFE, 0xFF}},
        {{0x06, 3, 0x12, 0x34, 0x56}, {0x65, 0x43, 0x21}},
        {{0x0F, 0x03, 0x07, 0x05, 2, 0x12, 0x34, 0x7A, 0xB7}, {0x1A, 0xB4}},
        {{0x0D, 4, 2, 0x12, 0x34}, {0x13, 0x7B}}, // reaches into the last command's bytes
        {{0x0D, 0, 1}, {0x00}},                   // no data to wait for
        {{0x02, 0x06, 1, 0xAB}, {0xBA}},          // an unknown command, passed over in silence
    };
    testing::internal::CaptureStdout();
    for (const auto &[sent, answer] : exchanges) {
        for (const uint8_t byte : sent)
            write(DATA, byte);
        EXPECT_EQ(receive_bytes(answer.size()), answer);
        EXPECT_EQ(read(DATA), 0xFF);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    Bytes packed(32);
    std::ranges::generate(packed, std::ref(random));
    write(DATA, 0x01);
    fill(DATA, packed);
    const Bytes tile = receive_bytes(32);
    // Packed bytes hold the left pixel in the high half; the answer is a tile in bit planes.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(tile_pixel([&](int at) { return tile[at]; }, i % 8, i / 8),
                  packed[i / 2] >> (i % 2 ? 0 : 4) & 15);
}

TEST_F(Dsp, FourDrawsARoadAndPlacesSprites)
{
    insert(DSP4);
    send({0x00, -2, 3});
    EXPECT_EQ(receive(2), (Words{-6, -1}));

    // At half the distance a height of 4 has risen from line 4 to line 1.
    send({0x01, 0, 4, 100, 0, 0, 0, 0, 60, 0, 0x1000, 0, 0, 0, 0, 0, 0x3FFF, 0, 0});
    send({0, 0, 0, 0});
    EXPECT_EQ(receive(5), (Words{60, 29, 4, 1, 3}));
    // Three rows of three words. Their last words go from 60 towards 29 in steps of 31 / 3, cut to
    // 60, 49 and 39.
    EXPECT_EQ(receive(10), (Words{0x1000, 0, 60, 0x0FFC, -1, 49, 0x0FF8, -1, 39, -1}));
    send({0x8000});

    send({0x05, 0x09, 128, 0, 0, 0, 300, 0, 223});
    send({20, 0x7FFF, 0, 0, 140, 0, 0x0010}); // scenery at x 268, y 192
    send({0x2001, -5, 2});
    // One sprite: y is 192 - 5 = 187, and x is 268 + 2 = 270, of which the low byte, 14, fits
    // here.
    EXPECT_EQ(receive(4), (Words{1, int16_t(187 << 8 | 14), 0x2011, 0}));
    send({0x2001, 100, 0}); // below the view
    EXPECT_EQ(receive(1), Words{0});
    send({0x8000, 0x06});
    // The lowest bit is the ninth bit of that x, 270 = 256 + 14.
    EXPECT_EQ(receive(16)[0], 0b11);
}

TEST_F(Dsp, AnyTrafficIsSurvivedAndAResetEndsIt)
{
    const std::pair<const char *, Bytes> products[] = {
        {DSP1, {0x00, 0, 0x40, 12, 0}}, {DSP2, {0x09, 2, 0, 3, 0}}, {DSP4, {0, 0, 2, 0, 3, 0}}};
    for (const auto &[title, six] : products) {
        restart();
        insert(title);
        for (int burst = 0; burst < 1500; ++burst) {
            // Comparing pointers is enough, as `products` holds these very constants.
            if (title == DSP4)
                send({int(random() % 0x12)});
            for (int i = random() % 120; i > 0; --i)
                random() % 8 ? write(DATA, title == DSP2 ? 1 + 4 * (random() % 4) : wild_byte())
                             : void(read(DATA));
            receive_bytes(random() % 600);
            // DSP1 goes through all its bursts without a reset.
            if (title != DSP1 && burst % 3 == 0)
                zelto_reset();
        }
        zelto_reset();
        // The reset has to drop any half-sent command, or these bytes would be taken as its
        // parameters. For DSP1, 0x4000 * 12 >> 15 is 6.
        fill(DATA, six);
        EXPECT_EQ(receive(1), Words{6}) << title;
    }
}

} // namespace
} // namespace test
