/*
 * Emulates a clock chip that is read and set one nibble at a time through two ports. Writes switch
 * the mode, and reads deliver the digits in order between delimiters. The digits are brought up to
 * the host's time when a reading pass begins and around save states, not continuously. All state
 * sits in the one record rtc, which is copied to and from a trailer behind the save RAM.
 */
#include "cores/snes/chips/srtc.h"

#include <algorithm>
#include <array>

#include "cores/snes/chips/calendar.h"
#include "cores/snes/system/host.h"
#include "cores/snes/system/memory.h"
#include "ruzidaze-common/utils/record_io.h"

namespace snes {
namespace {

enum Digit {
    SECOND = 0,
    MINUTE = 2,
    HOUR = 4,
    DAY = 6,
    MONTH = 8, // 1-12 in one digit
    YEAR = 9,
    // The hundreds of years after 1000: 9 for 1995, 10 for 2003.
    CENTURY = 11, // since FIRST_YEAR
    WEEKDAY = 12, // 0 is Sunday; the chip works it out
    DIGIT_COUNT,
};

constexpr unsigned FIRST_YEAR = 1000;
constexpr int8_t BEFORE_FIRST_DIGIT = -1;

// Nibbles at the ports. Those below these three are digits or commands.
constexpr uint8_t BEGIN_READ = 0x0D;
constexpr uint8_t BEGIN_COMMAND = 0x0E;
constexpr uint8_t DELIMITER = 0x0F;
constexpr uint8_t COMMAND_LOAD = 0;
constexpr uint8_t COMMAND_CLEAR = 4;

enum class Mode : uint8_t {
    Read,
    Load,
    Command,
    Idle
};

struct SrtcClock {
    bool needs_setting = true;
    bool counting = false;
    std::array<uint8_t, DIGIT_COUNT> digits{};
    int8_t index = BEFORE_FIRST_DIGIT;
    Mode mode = Mode::Read;
    uint32_t time_stamp = 0;
    uint32_t time_stamp_high = 0; // only passed on from trailer to trailer
} rtc;

// Instantiated with the writer or the reader, so both directions share one order of fields.
template <typename Io> void transfer_trailer()
{
    Io io(std::span(Memory.SaveRam + save_ram_size(), SRTC_TRAILER_SIZE));
    io.boolean(rtc.needs_setting);
    io.boolean(rtc.counting);
    io.bytes(rtc.digits);
    io.s8(rtc.index);
    io.u8(rtc.mode);
    io.u32(rtc.time_stamp);
    io.u32(rtc.time_stamp_high);
}

CalendarTime stored_time()
{
    return {
        .second = load_digits(&rtc.digits[SECOND]),
        .minute = load_digits(&rtc.digits[MINUTE]),
        .hour = load_digits(&rtc.digits[HOUR]),
        .day = load_digits(&rtc.digits[DAY]),
        .month = rtc.digits[MONTH],
        .year = FIRST_YEAR + 100 * rtc.digits[CENTURY] + load_digits(&rtc.digits[YEAR]),
    };
}

// A month that does not exist counts as January.
uint8_t MvxSRTCComputeDayOfWeek()
{
    constexpr uint8_t month_keys[] = {1, 4, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6};
    const CalendarTime time = stored_time();
    const unsigned month = time.month >= 1 && time.month <= 12 ? time.month : 1;
    const unsigned years = time.year - 1900;
    // years / 4 already includes the leap day of the current year, which has not come yet in
    // January and February. For 1 January 2000 the sum is 1 + 1 + 100 + 25 - 1 - 1 = 125, and 125
    // % 7 = 6, a Saturday.
    const bool before_leap_day = years % 4 == 0 && month <= 2;
    return (time.day + month_keys[month - 1] + years + years / 4 - before_leap_day - 1) % 7;
}

void MvxUpdateSrtcTime()
{
    if (!rtc.counting || rtc.needs_setting)
        return;
    const uint32_t elapsed = take_elapsed_seconds(rtc.time_stamp);
    if (elapsed == 0)
        return;
    CalendarTime time = stored_time();
    const unsigned days = add_seconds(time, elapsed);
    store_digits(&rtc.digits[SECOND], time.second);
    store_digits(&rtc.digits[MINUTE], time.minute);
    store_digits(&rtc.digits[HOUR], time.hour);
    // Within the same day the date and weekday digits stay exactly as they were loaded.
    if (days == 0)
        return;
    add_days(time, days);
    store_digits(&rtc.digits[DAY], time.day);
    rtc.digits[MONTH] = time.month;
    store_digits(&rtc.digits[YEAR], time.year % 100);
    rtc.digits[CENTURY] = (time.year - FIRST_YEAR) / 100;
    // The weekday is computed from the stored digits, so the new date must be written first.
    rtc.digits[WEEKDAY] = MvxSRTCComputeDayOfWeek();
}

void load_digit(uint8_t digit)
{
    // Digits count only after the load command has set the index to 0. Once the twelfth is in, the
    // index stands at 13 and further ones are ignored.
    if (rtc.index < 0 || rtc.index >= WEEKDAY)
        return;
    rtc.digits[rtc.index++] = digit;
    if (rtc.index < WEEKDAY)
        return;
    // The twelfth digit completes the date. The weekday follows from it, and the clock starts from
    // this moment of the host's time.
    rtc.digits[rtc.index++] = MvxSRTCComputeDayOfWeek();
    rtc.time_stamp = host_time();
    rtc.needs_setting = false;
    rtc.counting = true;
}

// Loading stops the clock until all twelve digits have arrived. An unknown command only leads to
// Idle, and the clock keeps running.
void run_command(uint8_t command)
{
    rtc.mode = command == COMMAND_LOAD ? Mode::Load : Mode::Idle;
    if (command == COMMAND_LOAD) {
        rtc.counting = false;
        rtc.index = 0;
    } else if (command == COMMAND_CLEAR) {
        rtc.counting = false;
        rtc.digits = {};
        rtc.index = BEFORE_FIRST_DIGIT;
    }
}

} // namespace

// A pass is a delimiter, thirteen digits and a delimiter, 15 reads in all. The time is updated at
// the opening delimiter alone, so that reading the digits does not itself cause a carry between
// them.
uint8_t MvxGetSRTC(uint16_t)
{
    if (rtc.mode != Mode::Read)
        return 0;
    if (rtc.index < 0) {
        MvxUpdateSrtcTime();
        rtc.index = 0;
        return DELIMITER;
    }
    if (rtc.index < DIGIT_COUNT)
        return rtc.digits[rtc.index++];
    rtc.index = BEFORE_FIRST_DIGIT;
    return DELIMITER;
}

// The upper nibble is ignored. Since 0x0D to 0x0F are taken, a loaded digit is at most 0x0C, which
// is just enough for December.
void MvxSetSRTC(uint8_t byte, uint16_t)
{
    const uint8_t nibble = byte & 0x0F;
    if (nibble == BEGIN_READ)
        MvxResetSRTC();
    else if (nibble == BEGIN_COMMAND)
        rtc.mode = Mode::Command;
    else if (nibble != DELIMITER && rtc.mode == Mode::Load)
        load_digit(nibble);
    else if (nibble != DELIMITER && rtc.mode == Mode::Command)
        run_command(nibble);
}

// Rewinds the port alone: the digits and the counting go on untouched.
void MvxResetSRTC()
{
    rtc.mode = Mode::Read;
    rtc.index = BEFORE_FIRST_DIGIT;
}

// needs_setting returns to true, so the clock stands until a full set of digits is loaded.
void MvxHardResetSRTC()
{
    rtc = {.time_stamp = host_time()};
}

void MvxSRTCPreSaveState()
{
    // Updating first makes the stored digits agree with the stored time stamp.
    MvxUpdateSrtcTime();
    transfer_trailer<record_writer>();
}

void MvxSRTCPostLoadState()
{
    transfer_trailer<record_reader>();
    // The trailer brings back the old time stamp, so this adds the time that has passed since the
    // save.
    MvxUpdateSrtcTime();
}

} // namespace snes
