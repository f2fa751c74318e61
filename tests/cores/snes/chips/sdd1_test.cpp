/*
 * Checks decompression during DMA and the switching of ROM megabytes. Encoder compresses generated
 * data, the test lays the stream in ROM, and a DMA through the chip must give the same data back.
 * The encoder's contexts and run lengths have to mirror the decoder's exactly, as both adapt with
 * each bit and one difference spoils all that follows. An Encoder carries its state along, so each
 * stream needs a new one. The switching tests read stamps that tell which ROM offset an address
 * shows.
 */
#include <bitset>

#include "api/ruzidaze.h"
#include "chip_console.h"

namespace snes {
namespace {

using namespace test;

// The decoder's opposite. A codeword takes its place in the stream when its run begins, and gets
// its bits when the run ends.
class Encoder {
public:
    Encoder(int plane_type, int context_type) : plane_type_(plane_type), context_type_(context_type)
    {
        codewords_.push_back(std::bitset<4>(plane_type << 2 | context_type).to_string());
    }

    // In plane types 0 to 2 a row is two bytes, whose bits are taken in turn from the left: i = 5
    // is bit 5 of the second byte. Every eight rows the next pair of planes may begin. Type 3
    // takes each byte from bit 0 up, with a plane for each bit.
    Bytes encode(const Bytes &data)
    {
        for (size_t i = 0; i < 8 * data.size(); ++i) {
            const size_t row = i / 16, pair = row / 8;
            const int first_planes[] = {0, int(pair % 4 * 2), int(pair % 2 * 2)};
            if (plane_type_ == 3)
                encode_bit(i % 8, data[i / 8] >> i % 8 & 1);
            else
                encode_bit(first_planes[plane_type_] + i % 2,
                           data[2 * row + i % 2] >> (7 - i % 16 / 2) & 1);
        }
        return packed();
    }

    std::bitset<33> states_seen;

private:
    struct Run {
        // An index and not a pointer, since codewords_ moves its strings as it grows.
        size_t codeword = 0;
        int length = 0;
    };

    // A ladder from 1 to 24, and a steeper one from 25 that a context begins on.
    static int code_size(int state)
    {
        return state > 24 ? state - 25 : state > 16 ? (state - 9) / 2 : std::max(state - 1, 0) / 4;
    }

    static int after_hit(int state)
    {
        return state == 0 ? 25 : state == 24 || state == 32 ? 24 : state + 1;
    }

    static int after_miss(int state)
    {
        constexpr int from_steep_ladder[] = {1, 2, 4, 8, 12, 16, 18, 22};
        return state == 0   ? 25
               : state > 24 ? from_steep_ladder[state - 25]
                            : std::max(state - 1, 1);
    }

    void encode_bit(int plane, bool bit)
    {
        const std::vector<int> distances[] = {{1, 7, 8, 9}, {1, 8, 9}, {1, 7, 8}, {1, 2, 8, 9}};
        int context = plane % 2;
        // Distance 1 is the pixel to the left and 8 the one above, in rows of eight. With the
        // plane's parity in front this makes at most five bits, so 32 contexts are enough.
        for (const int distance : distances[context_type_])
            context = context << 1 | (history_[plane] >> (distance - 1) & 1);
        history_[plane] = history_[plane] << 1 | bit;

        auto &[state, expected] = contexts_[context];
        states_seen.set(state);
        const int size = code_size(state);
        Run &run = runs_[size];
        // Runs belong to a code size, so contexts of the same size share one. The "0" keeps the
        // codeword's place and is already right for a run that fills up, or that the data's end
        // cuts short.
        if (run.length == 0) {
            run.codeword = codewords_.size();
            codewords_.push_back("0");
        }
        if (bit != expected) {
            std::string &codeword = codewords_[run.codeword] = "1";
            // The hits before the miss, inverted and lowest bit first: with size 3 and five hits
            // the codeword is 1010.
            for (int i = 0; i < size; ++i)
                codeword += run.length >> i & 1 ? '0' : '1';
            run.length = 0;
            // This needs the state from before the miss, so it comes ahead of after_miss().
            expected ^= state < 2;
            state = after_miss(state);
        } else if (++run.length == 1 << size) {
            run.length = 0;
            state = after_hit(state);
        }
    }

    Bytes packed() const
    {
        Bytes bytes;
        size_t count = 0;
        for (const std::string &codeword : codewords_) {
            for (const char digit : codeword) {
                bytes.resize(count / 8 + 1);
                bytes.back() |= (digit - '0') << (7 - count++ % 8);
            }
        }
        return bytes;
    }

    int plane_type_, context_type_;
    std::vector<std::string> codewords_;
    std::array<unsigned, 8> history_{};
    std::array<std::pair<int, bool>, 32> contexts_{};
    std::array<Run, 8> runs_{};
};

class Sdd1 : public ChipConsole {
protected:
    void SetUp() override
    {
        ChipConsole::SetUp();
        load(sdd1_board());
    }

    static Bytes decompressed(uint32_t source, uint32_t count)
    {
        fill(0x4800, {1, 1});
        return dma(source, count, true);
    }

    // Stretches from blank to pure noise, so that runs of every length occur.
    Bytes graphics(size_t size)
    {
        Bytes bytes(size);
        // The chance of a random byte doubles every 256 bytes, from 1 in 256 to certainty, and
        // then starts over. The others are 0 or 0xFF by turns of 4096.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = random() % (1 << (8 - i / 256 % 9)) == 0 ? random() : i / 4096 % 2 * 0xFF;
        return bytes;
    }
};

TEST_F(Sdd1, DecodesEveryFormatDuringDma)
{
    std::bitset<33> states_seen;
    // Shows megabyte 5 at 0xD00000, so 0xD1FF00 reads ROM offset 0x51FF00. The streams start 256
    // bytes before the end of a bank.
    write(0x4805, 5);
    for (int format = 0; format < 16; ++format) {
        const Bytes data = graphics(format == 0 ? 0x10000 : 0x2000);
        Encoder encoder(format / 4, format % 4);
        std::ranges::copy(encoder.encode(data), Memory.Rom + 0x51FF00);
        states_seen |= encoder.states_seen;
        EXPECT_TRUE(decompressed(0xD1FF00, data.size()) == data) << format;
        EXPECT_EQ(decompressed(0xD1FF00, 33), slice(data, 0, 33)) << format;
    }
    EXPECT_TRUE(states_seen.all());
    EXPECT_EQ(dma(0xD1FF00, 2, true), Bytes(2, Memory.Rom[0x51FF00])) << "armed for one transfer";
}

TEST_F(Sdd1, AStreamGoesOnWithZerosBeyondTheRom)
{
    load(sdd1_board(MAX_ROM_SIZE));
    write(0x4807, 7);
    EXPECT_TRUE(decompressed(0xFFFFFF, 0x10000) == Bytes(0x10000));
}

TEST_F(Sdd1, SwitchesMegabytesWhichAStateKeepsAndAResetUndoes)
{
    const auto stamps = [] {
        return std::vector{stamp_at(0xC01000), stamp_at(0xD00000), stamp_at(0xEFF000),
                           stamp_at(0xF12000), stamp_at(0x018000)};
    };
    const std::vector<uint32_t> linear{0x001000, 0x100000, 0x2FF000, 0x312000, 0x008000};
    EXPECT_EQ(stamps(), linear);
    // 0x0C selects megabyte 4, so only its low three bits count, though the register reads back
    // whole. Bank 0x01 stays where it was.
    fill(0x4804, {5, 0x0C, 0, 1});
    travel_by_state(sdd1_board());
    EXPECT_EQ(stamps(), (std::vector<uint32_t>{0x501000, 0x400000, 0x0FF000, 0x112000, 0x008000}));
    EXPECT_EQ(read(0x4805), 0x0C);
    zelto_reset();
    EXPECT_EQ(stamps(), linear);

    load({.size = 0x400000, .header = 0xFFB0, .map_mode = 0x21});
    write(0x4804, 2);
    EXPECT_EQ(stamp_at(0xC01000), 0x001000u) << "a board without the chip";
}

} // namespace
} // namespace snes
