// The S-RTC and the SPC7110's clock, against the C library's calendar.
#include <ctime>
#include <filesystem>

#include "chip_console.h"

namespace snes {
namespace {

using namespace test;

constexpr time_t DAY = 86400;
// The first second of 2000 in UTC, so one less is 1999-12-31 23:59:59.
constexpr time_t MILLENNIUM = 946684800;

// Each start with each wait crosses the ends of minutes, months, leap days and the century.
constexpr time_t STARTS[] = {MILLENNIUM - 1, MILLENNIUM + 58 * DAY + 86399,
                             MILLENNIUM - 307 * DAY + 45296, MILLENNIUM - 1000 * DAY};
constexpr time_t WAITS[] = {0,    1,   59,      60,       61,        3600,
                            3660, DAY, DAY + 1, 31 * DAY, 255 * DAY, 99999999};

// Two decimal digits for each number, units first: 45 becomes 5, 4. Hundreds fall away, so a
// tm_year of 100, the year 2000, becomes 0, 0.
void append_digits(Bytes &digits, std::initializer_list<int> numbers)
{
    for (const int number : numbers) {
        digits.push_back(number % 10);
        digits.push_back(number / 10 % 10);
    }
}

// ---- S-RTC

class Srtc : public ChipConsole {
protected:
    static Bytes digits_of(time_t moment)
    {
        const tm time = *std::gmtime(&moment);
        Bytes digits;
        append_digits(digits, {time.tm_sec, time.tm_min, time.tm_hour, time.tm_mday});
        digits.push_back(time.tm_mon + 1);
        append_digits(digits, {time.tm_year});
        // 1999 gives 9 + 99 / 100 = 9 and 2000 gives 10. This digit and the month may pass 9, as
        // each stands alone.
        digits.push_back(9 + time.tm_year / 100);
        digits.push_back(time.tm_wday);
        return digits;
    }

    static void set(const Bytes &digits)
    {
        write(0x2801, {0x0E, 0x00});
        for (const uint8_t digit : digits)
            write(0x2801, 0xA0 | digit);
    }

    // The weekday, the thirteenth digit, is left out. As shown() is compared with all thirteen,
    // the chip has to work it out from the date.
    static void set(time_t moment) { set(slice(digits_of(moment), 0, 12)); }

    static Bytes shown()
    {
        write(0x2801, 0x0D);
        const Bytes frame = bytes_at(0x2800, 15, 0);
        EXPECT_TRUE(frame.front() == 0x0F && frame.back() == 0x0F);
        return slice(frame, 1, 13);
    }
};

TEST_F(Srtc, KeepsTheCalendar)
{
    load(srtc_board());
    for (const time_t start : STARTS) {
        for (const time_t wait : WAITS) {
            set(start);
            now += wait;
            EXPECT_EQ(shown(), digits_of(start + wait)) << start << " + " << wait;
        }
    }
    set(MILLENNIUM);
    now -= 500;
    EXPECT_EQ(shown(), digits_of(MILLENNIUM)) << "it never runs backwards";
}

TEST_F(Srtc, StandsUntilAWholeTimeHasBeenLoaded)
{
    load(srtc_board());
    now += 5;
    EXPECT_EQ(shown(), Bytes(13));

    // Thirteen digits with a wrong weekday, 1 instead of Saturday's 6, and then 287 more ones. The
    // time shown afterwards must have the true weekday and an unchanged date.
    Bytes too_many = digits_of(MILLENNIUM);
    too_many.back() = 1;
    too_many.resize(300, 1);
    set(too_many);
    EXPECT_EQ(read(0x2800), 0) << "not in read mode";
    EXPECT_EQ(shown(), digits_of(MILLENNIUM));

    set(Bytes{7});
    // Only the units of the seconds were written, so the clock stands and these five seconds are
    // not counted: it shows 7, not 12.
    now += 5;
    EXPECT_EQ(shown(), digits_of(MILLENNIUM + 7));
    set(MILLENNIUM);
    write(0x2801, {0x0E, 0x04, 0x03});
    now += 5;
    EXPECT_EQ(shown(), Bytes(13));
}

TEST_F(Srtc, RunsOnInTheBatteryFile)
{
    load(srtc_board());
    write(0x306000, 42);
    set(MILLENNIUM);
    now += 7;
    restart();
    const Bytes file = read_bytes("game.srm");
    ASSERT_EQ(file.size(), 0x2000u + 25);
    EXPECT_EQ(slice(file, 0x2000, 2), (Bytes{0, 1}));
    EXPECT_EQ(slice(file, 0x2002, 13), digits_of(MILLENNIUM + 7));
    // The last eight bytes are the time of saving, lowest byte first: 0x3B9ACA07 is 1000000007,
    // with the seven seconds of the wait in it. A load adds what has passed since then to the
    // digits.
    EXPECT_EQ(slice(file, 0x200F, 10), (Bytes{13, 1, 0x07, 0xCA, 0x9A, 0x3B, 0, 0, 0, 0}));

    now += 40 * DAY;
    load(srtc_board());
    // No 0x0D has been written since the load, so the clock starts out in read mode, at the 0x0F
    // that opens the frame.
    EXPECT_EQ(read(0x2800), 0x0F);
    EXPECT_EQ(shown(), digits_of(MILLENNIUM + 7 + 40 * DAY));

    restart();
    std::filesystem::resize_file("game.srm", 0x2000);
    load(srtc_board());
    EXPECT_EQ(shown(), Bytes(13));
    EXPECT_EQ(read(0x306000), 42);
}

// ---- SPC7110

class Spc7110Rtc : public ChipConsole {
protected:
    void SetUp() override
    {
        ChipConsole::SetUp();
        load(spc7110_board());
    }

    static Bytes digits_of(time_t moment)
    {
        const tm time = *std::gmtime(&moment);
        Bytes digits;
        append_digits(digits, {time.tm_sec, time.tm_min, time.tm_hour, time.tm_mday,
                               time.tm_mon + 1, time.tm_year});
        digits.push_back(time.tm_wday);
        return digits;
    }

    // The index starts at `first` and moves on with each digit. The time fills registers 0 to 12,
    // so a test can set 13 or 15 alone without touching it.
    static void set(uint8_t first, const Bytes &digits)
    {
        write(0x4840, 1);
        write(0x4841, {0x03, first});
        for (const uint8_t digit : digits)
            write(0x4841, digit);
        write(0x4840, 0);
    }

    static Bytes shown()
    {
        write(0x4840, 1);
        // The port has to pass over the 0x55. Were it taken for a command, 0x0C would become the
        // index instead of the command to read.
        write(0x4841, {0x55, 0x0C, 0});
        const Bytes digits = bytes_at(0x4841, 13, 0);
        write(0x4840, 0);
        return digits;
    }
};

TEST_F(Spc7110Rtc, KeepsTheCalendar)
{
    for (const time_t start : STARTS) {
        for (const time_t wait : WAITS) {
            set(0, digits_of(start));
            now += wait;
            EXPECT_EQ(shown(), digits_of(start + wait)) << start << " + " << wait;
        }
    }
}

TEST_F(Spc7110Rtc, ObeysItsControlRegisters)
{
    const struct {
        int second;
        uint8_t control, value;
        int later; // ten seconds on, with the bit cleared again
    } cases[] = {
        {42, 13, 0x08, 70}, // rounds to the minute
        {29, 13, 0x08, 10},
        {42, 13, 0x01, 43}, // held
    };
    for (const auto &[second, control, value, later] : cases) {
        set(0, digits_of(MILLENNIUM + second));
        set(control, {value});
        // Rounding happens at the write: 42 becomes 60 and then 70, while 29 falls to 0 and then
        // gives 10. A held clock catches up a single second when let go, so 42 gives 43 and not
        // 52.
        now += 10;
        set(control, {0});
        EXPECT_EQ(shown(), digits_of(MILLENNIUM + later)) << second << ' ' << +value;
    }

    for (const auto &[bit, second] : {std::pair<uint8_t, int>{0x02, 25}, {0x01, 0}}) {
        set(15, {0});
        set(0, digits_of(MILLENNIUM + 20));
        // These five seconds must be counted before the bit takes effect. 0x02 then stops the
        // clock at 25, while 0x01 puts the seconds back to 0 and keeps them there.
        now += 5;
        set(15, {bit});
        now += 1000;
        EXPECT_EQ(shown(), digits_of(MILLENNIUM + second));
        set(15, {0});
        now += 3;
        EXPECT_EQ(shown(), digits_of(MILLENNIUM + second + 3)) << "it goes on from there";
    }
}

TEST_F(Spc7110Rtc, ItsPortLosesNoTimeBetweenIndices)
{
    set(0, digits_of(MILLENNIUM));
    write(0x4840, 1);
    EXPECT_EQ(bytes_at(0x4842, 2, 0), (Bytes{0x80, 0}));
    EXPECT_EQ(read(0x4841), 0) << "no command yet";
    write(0x4841, {0x0C, 6});
    now += 9;
    // A further byte is a new index. Register 15 reads 0, then the index wraps to register 0,
    // whose 9 shows that the wait was counted with the port still open.
    write(0x4841, 15);
    EXPECT_EQ(bytes_at(0x4841, 2, 0), (Bytes{0, 9}));

    SnesImage without_clock = spc7110_board();
    without_clock.chip_type = 0xF5;
    load(without_clock);
    EXPECT_EQ(bytes_at(0x4840, 4), (Bytes{0x48, 0x48, 0x48, 0}));
}

TEST_F(Spc7110Rtc, RunsOnInItsOwnFile)
{
    set(0, digits_of(MILLENNIUM));
    restart();
    Bytes expected = digits_of(MILLENNIUM);
    // After the 13 digits come three control registers at 0 and the port's state, with 13 as the
    // index that set() left and 0x03 as its command. The time of saving ends the 24 bytes, lowest
    // byte first.
    expected.insert(expected.end(), {0, 0, 0, 13, 0, 0x03, 1, 0x00, 0xCA, 0x9A, 0x3B});
    EXPECT_EQ(read_bytes("game.rtc"), expected);

    std::filesystem::remove("game.srm");
    now += 40 * DAY;
    load(spc7110_board());
    EXPECT_EQ(shown(), digits_of(MILLENNIUM + 40 * DAY));

    restart();
    std::filesystem::resize_file("game.rtc", 23);
    load(spc7110_board());
    EXPECT_EQ(shown(), Bytes(13));
}

TEST_F(Spc7110Rtc, AFileThatCannotBeWrittenIsReportedOnce)
{
    // A directory with something in it takes the file's place, so opening it for writing fails.
    // The battery RAM must still be saved in both frames.
    std::filesystem::create_directories("game.rtc/in-the-way");
    testing::internal::CaptureStdout();
    for (const uint8_t byte : {1, 2}) {
        write(0x306000, byte);
        run();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "The clock file cannot be written. " + scratch_path("game.rtc") + "\n");
    EXPECT_EQ(read_bytes("game.srm").at(0), 2);
}

} // namespace
} // namespace snes
