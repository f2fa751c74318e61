// What the two cartridge clocks share: catching up with the host's time. Their fields are whatever
// a game has stored, so none need be in range. Every fourth year is a leap year.
#pragma once

#include <cstdint>

namespace snes {

struct CalendarTime {
    unsigned second, minute, hour;
    unsigned day, month, year;
};

// The seconds since `stamp`, which becomes the present. 0 when the host's clock has been set back.
uint32_t take_elapsed_seconds(uint32_t &stamp);

// Adds to the time of day, and returns how many days have begun.
unsigned add_seconds(CalendarTime &time, uint32_t seconds);

void add_days(CalendarTime &time, unsigned days);

// A number that a clock keeps as two digits, the units first.
inline unsigned load_digits(const uint8_t *digits)
{
    return digits[0] + 10 * digits[1];
}

inline void store_digits(uint8_t *digits, unsigned number)
{
    digits[0] = number % 10;
    digits[1] = number / 10;
}

} // namespace snes
