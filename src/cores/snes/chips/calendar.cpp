/*
 * Moves a stored date and time forward by the host time that has passed. take_elapsed_seconds
 * yields the seconds, add_seconds spreads them over the time of day and returns whole days, and
 * add_days rolls those into the date. Nothing is kept here, so the caller has to hand each result
 * to the next.
 */
#include "cores/snes/chips/calendar.h"

#include <algorithm>
#include <utility>

#include "cores/snes/system/host.h"

namespace snes {
namespace {

constexpr uint32_t MINUTE = 60;
constexpr uint32_t HOUR = 60 * MINUTE;
constexpr uint32_t DAY = 24 * HOUR;

unsigned MvxRTCDaysInMonth(unsigned month, unsigned year)
{
    if (month == 2)
        return year % 4 == 0 ? 29 : 28;
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

// Takes the whole units out of `seconds`. Exactly one is left to the carry from below.
unsigned take_units(uint32_t &seconds, uint32_t unit)
{
    return seconds > unit ? std::exchange(seconds, seconds % unit) / unit : 0;
}

// Returns the carry.
unsigned add(unsigned &field, unsigned amount, unsigned limit)
{
    field += amount;
    if (field < limit)
        return 0;
    // Taken off once only, so a stored 200 seconds becomes 140 with a carry of 1.
    field -= limit;
    return 1;
}

} // namespace

uint32_t take_elapsed_seconds(uint32_t &stamp)
{
    const uint32_t now = host_time();
    return std::max<int32_t>(now - std::exchange(stamp, now), 0);
}

unsigned add_seconds(CalendarTime &time, uint32_t seconds)
{
    const unsigned days = take_units(seconds, DAY);
    unsigned hours = take_units(seconds, HOUR);
    unsigned minutes = take_units(seconds, MINUTE);
    minutes += add(time.second, seconds, MINUTE);
    hours += add(time.minute, minutes, HOUR / MINUTE);
    return days + add(time.hour, hours, DAY / HOUR);
}

void add_days(CalendarTime &time, unsigned days)
{
    time.day += days;
    // Day 61 of month 1 in year 1 becomes day 30 of month 2, then day 2 of month 3.
    while (time.day > MvxRTCDaysInMonth(time.month, time.year)) {
        time.day -= MvxRTCDaysInMonth(time.month, time.year);
        if (++time.month > 12) {
            time.month = 1;
            ++time.year;
        }
    }
}

} // namespace snes
