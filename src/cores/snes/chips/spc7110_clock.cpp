/*
 * Serves the clock's port as a small serial conversation and keeps its decimal digits level with
 * the host's time. A write to the select port starts afresh; data writes then bring a command, a
 * register number and digits, with the index moving on after each digit. Nothing ticks by itself:
 * MvxUpdateRTC() adds the seconds since last_time when a register is read or the record is
 * settled. All of this works on the shared record rtc_f9, which the store and load functions turn
 * into 24 bytes and back.
 */
#include "cores/snes/chips/spc7110_clock.h"

#include <algorithm>
#include <vector>

#include "cores/snes/chips/calendar.h"
#include "cores/snes/chips/spc7110.h"
#include "cores/snes/system/host.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/utils/record_io.h"

namespace snes {
namespace {

enum ClockRegister {
    SECOND = 0,
    MINUTE = 2,
    HOUR = 4,
    DAY = 6,
    MONTH = 8,
    YEAR = 10,
    WEEKDAY = 12,
    CONTROL_D = 13,
    CONTROL_F = 15,
    REGISTER_COUNT,
};

constexpr uint8_t HOLD = 0x01; // in CONTROL_D
constexpr uint8_t ROUND_TO_MINUTE = 0x08;
constexpr uint8_t RESET = 0x01; // in CONTROL_F
constexpr uint8_t STOP = 0x02;

constexpr uint8_t CHIP_SELECT = 0x01;
constexpr uint8_t COMMAND_WRITE = 0x03;
constexpr uint8_t COMMAND_READ = 0x0C;
constexpr int16_t NO_INDEX = -1;

uint8_t *digits(ClockRegister first)
{
    return &rtc_f9.digits[first];
}

// Selecting the chip clears selected, so the digits stand until the next command byte. last_time
// stays put meanwhile, and the next update still counts that gap.
bool is_counting()
{
    return rtc_f9.selected && !(*digits(CONTROL_D) & HOLD) &&
           !(*digits(CONTROL_F) & (RESET | STOP));
}

// Turns the digits into numbers, adds the seconds with their carries, and writes the digits back.
// It does nothing while the clock stands.
void count(uint32_t seconds)
{
    if (seconds == 0 || !is_counting())
        return;
    CalendarTime time{
        .second = load_digits(digits(SECOND)),
        .minute = load_digits(digits(MINUTE)),
        .hour = load_digits(digits(HOUR)),
        .day = load_digits(digits(DAY)),
        .month = load_digits(digits(MONTH)),
        .year = load_digits(digits(YEAR)),
    };
    const unsigned days = add_seconds(time, seconds);
    add_days(time, days);
    store_digits(digits(SECOND), time.second);
    store_digits(digits(MINUTE), time.minute);
    store_digits(digits(HOUR), time.hour);
    store_digits(digits(DAY), time.day);
    store_digits(digits(MONTH), time.month);
    // Two digits of the year are kept, so 99 is followed by 00. The weekday is not worked out from
    // the date but moves on by the days carried: 6 and two days give 1.
    store_digits(digits(YEAR), time.year % 100);
    *digits(WEEKDAY) = (*digits(WEEKDAY) + days) % 7;
}

// Catches up; a clock that stands drops the time that has passed.
void settle()
{
    MvxUpdateRTC();
    rtc_f9.last_time = host_time();
}

void clear_seconds()
{
    settle();
    store_digits(digits(SECOND), 0);
}

void write_control_d(uint8_t byte)
{
    if (byte & ROUND_TO_MINUTE) {
        // The tens digit decides, and must be read before the seconds are cleared. In a running
        // clock 12:34:45 becomes 12:35:00, and 12:34:29 becomes 12:34:00.
        const bool upwards = digits(SECOND)[1] >= 3;
        clear_seconds();
        count(upwards ? 60 : 0);
        // Rounding is a single order: its bit is not stored, nor is any bit above it.
        byte &= ROUND_TO_MINUTE - 1;
    }
    const bool released = *digits(CONTROL_D) & ~byte & HOLD;
    *digits(CONTROL_D) = byte;
    // count() checks the stored flags, so the new byte has to be in place by now.
    if (released) {
        count(1); // the chip remembers one tick, however long it was held
        rtc_f9.last_time = host_time();
    }
}

void write_control_f(uint8_t byte)
{
    // Both branches settle before the new byte is stored. Time up to now is thus counted under the
    // old flags, and time spent stopped is dropped on release.
    const uint8_t changed = byte ^ *digits(CONTROL_F);
    if (changed & byte & RESET)
        clear_seconds();
    else if (changed & (RESET | STOP))
        settle();
    *digits(CONTROL_F) = byte;
}

// From NO_INDEX, which is -1, the first step leads to register 0; from 15 the index wraps to 0.
void advance_index()
{
    rtc_f9.index = (rtc_f9.index + 1) % REGISTER_COUNT;
}

void write_register(uint8_t byte)
{
    if (rtc_f9.index == CONTROL_D)
        write_control_d(byte);
    else if (rtc_f9.index == CONTROL_F)
        write_control_f(byte);
    else
        rtc_f9.digits[rtc_f9.index] = byte;
    advance_index();
}

// An access is a command, the number of a register, and then the data.
void write_data(uint8_t byte)
{
    if (!rtc_f9.selected) {
        if (byte == COMMAND_WRITE || byte == COMMAND_READ) {
            rtc_f9.command = byte;
            rtc_f9.selected = true;
            rtc_f9.index = NO_INDEX;
        }
        return;
    }
    if (rtc_f9.index == NO_INDEX) {
        rtc_f9.index = byte % REGISTER_COUNT;
        return;
    }
    // In a read access, a further write stores no digit but picks another register.
    if (rtc_f9.command == COMMAND_READ) {
        settle();
        rtc_f9.index = byte % REGISTER_COUNT;
    } else {
        write_register(byte);
    }
    spc7110_register(SPC7110_CLOCK_STATUS) = SPC7110_READY;
}

uint8_t read_data()
{
    if (!rtc_f9.selected)
        return 0;
    MvxUpdateRTC();
    // Without a register number the read gives 0, yet it still moves the index to register 0.
    const uint8_t byte = rtc_f9.index != NO_INDEX ? rtc_f9.digits[rtc_f9.index] : 0;
    advance_index();
    return byte;
}

void write_select(uint8_t byte)
{
    spc7110_register(SPC7110_CLOCK_SELECT) = byte;
    // selected stays set here, so the clock goes on counting after the port is released.
    if (byte == 0) {
        MvxUpdateRTC();
    } else if (byte & CHIP_SELECT) {
        spc7110_register(SPC7110_CLOCK_STATUS) = SPC7110_READY;
        rtc_f9.selected = false;
        rtc_f9.index = NO_INDEX;
    }
}

// One list of fields serves both directions, which keeps their order and widths alike: 16 + 2 + 1
// + 1 + 4 bytes make up SPC7110_CLOCK_SIZE.
template <typename Io> void transfer(Io io, Spc7110Clock &clock)
{
    io.bytes(clock.digits);
    io.s16(clock.index);
    io.u8(clock.command);
    io.boolean(clock.selected);
    io.u32(clock.last_time);
}

} // namespace

uint8_t read_spc7110_clock(uint16_t address)
{
    if (address == SPC7110_CLOCK_DATA)
        return read_data();
    return address == SPC7110_CLOCK_STATUS ? read_spc7110_status(address)
                                           : spc7110_register(address);
}

void write_spc7110_clock(uint8_t byte, uint16_t address)
{
    if (address == SPC7110_CLOCK_SELECT)
        write_select(byte);
    else if (address == SPC7110_CLOCK_DATA)
        write_data(byte);
}

void MvxUpdateRTC()
{
    if (!is_counting())
        return;
    const bool is_new = rtc_f9.last_time == 0; // it has not been running since 1970
    const uint32_t elapsed = take_elapsed_seconds(rtc_f9.last_time);
    count(is_new ? 0 : elapsed);
}

void store_spc7110_clock(Spc7110Clock clock, std::span<uint8_t, SPC7110_CLOCK_SIZE> stored)
{
    transfer(record_writer(stored), clock);
}

Spc7110Clock load_spc7110_clock(std::span<const uint8_t, SPC7110_CLOCK_SIZE> stored)
{
    Spc7110Clock clock;
    transfer(record_reader(stored), clock);
    // read_data() uses the index on the digits, so a stored value out of range must not get
    // through: 300 becomes 15.
    clock.index = std::clamp<int16_t>(clock.index, NO_INDEX, REGISTER_COUNT - 1);
    return clock;
}

bool MvxLoadSPC7110RTC(Spc7110Clock &clock)
{
    std::vector<uint8_t> stored;
    // The size check also guarantees the bytes that first() requires below.
    if (!zelto_try_read_file(MvxGetFilename("rtc"), stored) || stored.size() != SPC7110_CLOCK_SIZE)
        return false;
    clock = load_spc7110_clock(std::span(stored).first<SPC7110_CLOCK_SIZE>());
    return true;
}

bool MvxSaveSPC7110RTC(const Spc7110Clock &clock, file_durability durability)
{
    static bool reported;
    std::array<uint8_t, SPC7110_CLOCK_SIZE> stored;
    store_spc7110_clock(clock, stored);
    const std::string path = MvxGetFilename("rtc");
    const bool written = file_replace(path, stored, durability);
    if (!written && !reported)
        MvxMessage("The clock file cannot be written. " + path);
    // A success arms the message again for the next failure.
    reported = !written;
    return written;
}

} // namespace snes
