// Sound, measured in what the frontend receives.
#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/sound/gb_channels.h"
#include "cores/gba/system/timing.h"
#include "support/gba_console.h"

#include <cmath>
#include <numbers>
#include <set>

namespace {

using namespace gba;

constexpr double RATE = 88200;
enum {
    LEFT,
    RIGHT
};

class GbaSound : public test::GbaConsole {
protected:
    void SetUp() override
    {
        start();
        write_io(REG_SOUNDCNT_L, 0xFF77);
        write_io(REG_SOUNDCNT_H, 0x0002);
    }

    static std::vector<int> record(int frames, int side = LEFT)
    {
        sound.clear();
        run(frames);
        std::vector<int> samples;
        for (size_t place = side; place < sound.size(); place += 2)
            samples.push_back(sound[place]);
        return samples;
    }

    static double pitch(const std::vector<int> &samples)
    {
        std::vector<size_t> rises;
        for (size_t place = 1; place < samples.size(); ++place) {
            if (samples[place - 1] < 0 && samples[place] >= 0)
                rises.push_back(place);
        }
        return rises.size() < 2 ? 0 : RATE * (rises.size() - 1) / (rises.back() - rises.front());
    }

    static std::set<int> levels(const std::vector<int> &samples)
    {
        return {samples.begin(), samples.end()};
    }

    static double audible_seconds(const std::vector<int> &samples)
    {
        return (samples.rend() - std::find_if(samples.rbegin(), samples.rend(), std::identity())) /
               RATE;
    }

    // From the first sample heard to the last.
    static double sounding_seconds(const std::vector<int> &samples)
    {
        const auto first = std::ranges::find_if(samples, std::identity());
        return audible_seconds(samples) - (first - samples.begin()) / RATE;
    }
};

TEST_F(GbaSound, DeliversItsRateInEmulatedTime)
{
    run(1);
    EXPECT_NEAR(record(120).size(), RATE * 119 * 280896 / (1 << 24) + RATE * 160 * 1232 / (1 << 24),
                257);
}

TEST_F(GbaSound, ASquareWaveHasItsPitchDutyAndSides)
{
    write_io(REG_SOUND2CNT_L, 0xF040); // a quarter high
    write_io(REG_SOUND2CNT_H, 0x8000 | 1750);
    const auto samples = record(30);
    EXPECT_NEAR(pitch(samples), 131072.0 / (2048 - 1750), 0.5);
    EXPECT_EQ(levels(samples), (std::set{-512 * 16, 448 * 16}));
    EXPECT_NEAR(std::ranges::count(samples, 448 * 16), samples.size() / 4, 100);
    EXPECT_EQ(read_memory16(0x04000084) & 15, 2);

    write_io(REG_SOUNDCNT_L, 0x0F77);
    run(2);
    EXPECT_EQ(levels(record(2, LEFT)), std::set{0});
    EXPECT_EQ(levels(record(2, RIGHT)).size(), 2u);
}

TEST_F(GbaSound, EachChannelTakesItsOwnSidesFromTheMixer)
{
    const std::vector<std::pair<uint32_t, uint16_t>> starts[] = {
        {{REG_SOUND1CNT_H, 0xF040}, {REG_SOUND1CNT_X, 0x8000 | 1750}},
        {{REG_SOUND2CNT_L, 0xF040}, {REG_SOUND2CNT_H, 0x8000 | 1750}},
        {{REG_SOUND3CNT_L, 0x80},
         {REG_SOUND3CNT_H, 0x2000},
         {REG_WAVE_RAM, 0x1F2E},
         {REG_SOUND3CNT_X, 0x8000 | 1800}},
        {{REG_SOUND4CNT_L, 0xF000}, {REG_SOUND4CNT_H, 0x8080 | 1}},
    };
    for (uint32_t number = 0; number < GB_CHANNEL_COUNT; ++number) {
        zelto_reset();
        write_io(REG_SOUNDCNT_X, 0x0080);
        write_io(REG_SOUNDCNT_L, 0xFF77);
        write_io(REG_SOUNDCNT_H, 0x0002);
        for (const auto &[offset, value] : starts[number])
            write_io(offset, value);
        run(1);
        write_io(REG_SOUNDCNT_L, static_cast<uint16_t>(0xFF77 & ~(0x1000 << number)));
        run(1);
        EXPECT_EQ(levels(record(2, LEFT)), std::set{0}) << number;
        EXPECT_GT(levels(record(2, RIGHT)).size(), 1u) << number;
    }
}

TEST_F(GbaSound, LengthEnvelopeAndSweepEachEndANote)
{
    const struct {
        uint16_t sweep, envelope, frequency;
        double seconds;
    } cases[] = {
        {0x0008, 0xF020, 0xC400, 32 / 256.0},
        {0x0008, 0xA200, 0x8400, 10 * 2 / 64.0},
        {0x0071, 0xF000, 0x8400, 2 * 7 / 128.0}, // 0x400, 0x600, too high
    };
    for (const auto &entry : cases) {
        zelto_reset();
        write_io_register32(REG_SOUNDCNT_L, 0x0002FF77);
        write_io(REG_SOUND1CNT_L, entry.sweep);
        write_io(REG_SOUND1CNT_H, entry.envelope);
        write_io(REG_SOUND1CNT_X, entry.frequency);
        EXPECT_NEAR(audible_seconds(record(30)), entry.seconds, 0.005);
    }
}

// The length counts down at 256 Hz from the value of its own byte, which a write of the envelope
// byte beside it leaves alone. The note starts at its restart.
TEST_F(GbaSound, ALengthCountsItsStepsWhateverIsWrittenBesideIt)
{
    constexpr double STEP = 1 / 256.0;
    const struct {
        uint32_t length_offset, frequency_offset;
    } channels[] = {
        {REG_SOUND1CNT_H, REG_SOUND1CNT_X},
        {REG_SOUND2CNT_L, REG_SOUND2CNT_H},
        {REG_SOUND4CNT_L, REG_SOUND4CNT_H},
    };
    for (const auto &channel : channels) {
        for (const bool writes_envelope_byte : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << channel.length_offset << " " << writes_envelope_byte);
            zelto_reset();
            write_io_register32(REG_SOUNDCNT_L, 0x0002FF77);
            run(1);
            write_io(channel.length_offset, 0xF000 | 60); // 4 steps
            if (writes_envelope_byte)
                write_io_register8(channel.length_offset + 1, 0xF0);
            write_io(channel.frequency_offset, 0xC400);
            EXPECT_NEAR(sounding_seconds(record(10)), 4 * STEP, STEP);
        }
    }
    // The wave channel's length has a byte of its own, and its volume the other.
    zelto_reset();
    write_io_register32(REG_SOUNDCNT_L, 0x0002FF77);
    write_io(REG_SOUND3CNT_L, 0x0080);
    for (uint32_t place = 0; place < 16; ++place)
        write_io_register8(REG_WAVE_RAM + place, 0x0F);
    run(1);
    write_io(REG_SOUND3CNT_H, 0x2000 | 236); // 20 steps
    write_io_register8(REG_SOUND3CNT_H + 1, 0x20);
    write_io(REG_SOUND3CNT_X, 0xC400);
    EXPECT_NEAR(sounding_seconds(record(10)), 20 * STEP, STEP);
}

// A channel's flag in SOUNDCNT_X clears when its length runs out, whether anything hears it or not
// and whatever is written beside the length. A restart whose envelope starts at 0 going down does
// not start the channel.
TEST_F(GbaSound, AChannelIsOnUntilItsLengthRunsOut)
{
    constexpr uint32_t STEP = CPU_CLOCK / 256;
    for (const uint16_t mixer : {0xFF77, 0x0077}) {
        for (const bool writes_envelope_byte : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << mixer << " " << writes_envelope_byte);
            zelto_reset();
            write_io(REG_SOUNDCNT_X, 0x0080);
            write_io(REG_SOUNDCNT_L, mixer);
            run(1);
            write_io(REG_SOUND1CNT_H, 0xF000 | 60); // 4 steps
            if (writes_envelope_byte)
                write_io_register8(REG_SOUND1CNT_H + 1, 0xF0);
            write_io(REG_SOUND1CNT_X, 0xC400);
            EXPECT_EQ(read_memory16(0x04000084), 0x0081);
            const uint32_t start = timing_loop.cpu_ticks;
            uint32_t cleared = 0;
            each_slice = [&] {
                if (!cleared && !(read_memory16(0x04000084) & 1))
                    cleared = timing_loop.cpu_ticks;
            };
            run(10);
            each_slice = nullptr;
            EXPECT_NEAR(cleared - start, 4.0 * STEP, STEP);
        }
    }
    for (const auto &[envelope, on] : {std::pair{0x0000, 0}, {0x0800, 1}, {0x1000, 1}}) {
        write_io(REG_SOUND2CNT_L, envelope);
        write_io(REG_SOUND2CNT_H, 0x8400);
        EXPECT_EQ(read_memory16(0x04000084) >> 1 & 1, on) << envelope;
    }
}

// Samples of a FIFO that nothing hears or refills, taken at once, move it as one at a time does:
// a step below a frame's, which spans several output frames, and one above, which spans one.
TEST_F(GbaSound, SamplesOfASilentFifoTakenAtOnceMoveItAsOneAtATime)
{
    for (const uint32_t step : {3000u, 0x10000u, 3'100'000u}) {
        for (const uint32_t times : {1u, 7u, 1000u}) {
            SCOPED_TRACE(testing::Message() << step << " " << times);
            direct_sound_channel_record &fifo = direct_sound_channel[0];
            fifo = {.fifo_read_index = 5,
                    .fifo_write_index = 12,
                    .fifo_fraction = 0x9000,
                    .ring_position = 0xFFF0};
            const direct_sound_channel_record start = fifo;
            for (uint32_t time = 0; time < times; ++time)
                sound_timer(step, 0);
            const direct_sound_channel_record one_at_a_time = fifo;
            fifo = start;
            sound_timer_repeat(step, 0, times);
            EXPECT_EQ(fifo.fifo_read_index, one_at_a_time.fifo_read_index);
            EXPECT_EQ(fifo.fifo_fraction, one_at_a_time.fifo_fraction);
            EXPECT_EQ(fifo.ring_position, one_at_a_time.ring_position);
        }
    }
}

TEST_F(GbaSound, TheWaveChannelPlaysItsBank)
{
    write_io(REG_SOUND3CNT_L, 0x00C0);
    for (uint32_t place = 0; place < 16; ++place)
        write_io_register8(REG_WAVE_RAM + place, place < 8 ? 0x12 : 0xFF);
    write_io(REG_SOUND3CNT_H, 0x4000); // half volume
    write_io(REG_SOUND3CNT_X, 0x8000 | 1800);
    const auto samples = record(20);
    EXPECT_NEAR(pitch(samples), 65536.0 / (2048 - 1800), 0.5);
    EXPECT_EQ(levels(samples), (std::set{-7 * 512, -6 * 512, 7 * 512}));
}

TEST_F(GbaSound, NoiseFollowsItsShiftRegisterAndMayBeShortenedWhilePlaying)
{
    write_io(REG_SOUND4CNT_L, 0xF000);
    write_io(REG_SOUND4CNT_H, 0x8080 | 1); // 1024 bits a second
    const auto samples = record(5);
    uint32_t bits = 0;
    for (int place = 0; place < 32; ++place)
        bits = bits << 1 | (samples[(place + 0.5) * RATE / 1024] != 0);
    EXPECT_EQ(bits, 0xFF000200);

    write_io(REG_SOUND4CNT_H, 0x0000);
    run(2);
    write_io(REG_SOUND4CNT_H, 0x0008);
    EXPECT_EQ(levels(record(3)), (std::set{0, 960 * 16}));
}

TEST_F(GbaSound, AFifoFedByDmaKeepsItsPitch)
{
    for (uint32_t place = 0; place < 0x8000; ++place)
        ewram_data[place] = std::lround(100 * std::sin(place * std::numbers::pi / 16));
    write_io(REG_SOUNDCNT_H, 0x6008); // B, on the left, from timer 1, at full volume
    write_io_register32(REG_FIFO_B, 0);
    start_dma(2, 0x02000000, 0x04000000 + REG_FIFO_B, 0, 0x3200);
    write_io_register32(REG_TM0CNT_L + TIMER_STRIDE, 0x00800000 | (0x10000 - 1024));
    run(2);

    const auto samples = record(40);
    EXPECT_NEAR(pitch(samples), 16384.0 / 32, 1);
    EXPECT_NEAR(*levels(samples).rbegin(), 100 * 256, 300);
    EXPECT_EQ(levels(record(2, RIGHT)), std::set{0});
}

// Sound drivers start their timer just before the vertical blank, and play notes all frame.
TEST_F(GbaSound, AFifoStartedLateInAFrameHasNoGapsAndNoEcho)
{
    std::fill_n(ewram_data, 0x8000, 50);
    write_io(REG_SOUNDCNT_H, 0x0304); // A, on both sides, from timer 0, at full volume
    start_dma(1, 0x02000000, 0x04000000 + REG_FIFO_A, 0, 0x3200);
    run(1);
    each_slice = [] {
        if (io16(REG_VCOUNT) == 159)
            write_io_register32(REG_TM0CNT_L, 0x00800000 | (0x10000 - 1254));
    };
    run(1);
    each_slice = [] {
        if (io16(REG_VCOUNT) == 20)
            write_io(REG_SOUND2CNT_L, 0);
    };
    run(3);
    EXPECT_EQ(levels(record(60)), std::set{50 * 256});
}

} // namespace

// What is written to wave RAM goes to the selected bank, also when it is what was written before.
TEST_F(GbaSound, TheSameWaveRamWrittenAfterABankSwitchFillsThatBank)
{
    write_io(REG_SOUNDCNT_L, 0x4477); // the wave channel alone
    write_io(REG_SOUND3CNT_L, 0x80);
    write_io(REG_SOUND3CNT_H, 0x2000);
    write_io(REG_WAVE_RAM, 0x1F2E);
    write_io(REG_SOUND3CNT_X, 0x8000 | 1800);
    run(1);
    EXPECT_GT(levels(record(2)).size(), 2u);
    write_io(REG_SOUND3CNT_L, 0xC0);
    run(1);
    EXPECT_EQ(levels(record(2)), std::set{0}); // the other bank is empty
    write_io(REG_WAVE_RAM, 0x1F2E);
    run(1);
    const auto heard = levels(record(2));
    EXPECT_GT(heard.size(), 2u);
    write_io(REG_WAVE_RAM + 14, 0x7F7F); // any byte of it
    run(1);
    EXPECT_NE(levels(record(2)), heard);
}

// The channels may render later than each write asks, in one go, as long as no write changed what
// they play. Writes that act although they store what is stored already must still be heard where
// they were made: a restart, a length or envelope loaded anew, the wave RAM into a bank that the
// game has switched to.
TEST_F(GbaSound, WritesOfWhatIsStoredAlreadyActWhereTheyWouldHaveActed)
{
    struct register_write {
        uint32_t offset;
        uint16_t value;
    };
    const struct {
        const char *what;
        std::vector<register_write> start, each_line;
    } cases[] = {
        {"restart",
         {{REG_SOUND3CNT_L, 0x80}, {REG_SOUND3CNT_H, 0x2000}},
         {{REG_SOUND3CNT_X, 0x8000 | 1900}}},
        {"length",
         {{REG_SOUND2CNT_L, 0xF000 | 2}},
         {{REG_SOUND2CNT_L, 0xF000 | 2}, {REG_SOUND2CNT_H, 0x4000 | 1700}}},
        {"envelope",
         {{REG_SOUND4CNT_L, 0xF100}, {REG_SOUND4CNT_H, 0x8021}},
         {{REG_SOUND4CNT_L, 0xF100}}},
        {"sweep",
         {{REG_SOUND1CNT_L, 0x0011}, {REG_SOUND1CNT_H, 0xF000}},
         {{REG_SOUND1CNT_L, 0x0011}, {REG_SOUND1CNT_X, 1000}}},
        {"wave RAM", {}, {{REG_WAVE_RAM, 0x1F2E}, {REG_WAVE_RAM + 2, 0x5A}}},
        {"master switch",
         {},
         {{REG_SOUNDCNT_X, 0x0000}, {REG_SOUNDCNT_X, 0x0080}, {REG_SOUND2CNT_H, 0x8000 | 1750}}},
    };
    for (const auto &entry : cases) {
        std::vector<int> heard[2];
        for (const bool may_wait : {false, true}) {
            zelto_reset();
            write_io_register32(REG_SOUNDCNT_L, 0x0002FF77);
            for (const uint32_t offset : {REG_SOUND1CNT_H, REG_SOUND2CNT_L, REG_SOUND4CNT_L})
                write_io(offset, 0xA000);
            write_io(REG_SOUND3CNT_L, 0x80);
            write_io(REG_SOUND3CNT_H, 0x2000);
            write_io(REG_WAVE_RAM, 0x1F2E);
            write_io(REG_SOUND1CNT_X, 0x8000 | 1500);
            write_io(REG_SOUND2CNT_H, 0x8000 | 1750);
            write_io(REG_SOUND3CNT_X, 0x8000 | 1800);
            write_io(REG_SOUND4CNT_H, 0x8031);
            for (const auto &[offset, value] : entry.start)
                write_io(offset, value);
            gbc_sound_may_wait = may_wait;
            uint32_t line = 0;
            each_slice = [&] {
                if (io16(REG_VCOUNT) == line)
                    return;
                line = io16(REG_VCOUNT);
                // Only every few lines, so that some frames wait across a tick.
                if (line % 7 == 3)
                    for (const auto &[offset, value] : entry.each_line)
                        write_io(offset, value);
            };
            heard[may_wait] = record(3);
            each_slice = nullptr;
        }
        gbc_sound_may_wait = true;
        EXPECT_EQ(heard[true], heard[false]) << entry.what;
        EXPECT_GT(levels(heard[true]).size(), 2u) << entry.what;
    }
}
