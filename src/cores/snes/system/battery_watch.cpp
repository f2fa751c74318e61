#include "cores/snes/system/battery_watch.h"

#include <algorithm>

namespace snes {
namespace {

constexpr size_t WATCHED_PAGE_SIZE = 256;
constexpr unsigned FRAMES_PER_LOOK = 60; // the seconds below are counted in these

constexpr unsigned SECONDS_TO_REST = 10;
constexpr unsigned RESTING_PAGE_DELAY = 2; // lets the game finish writing its save
constexpr unsigned BUSY_PAGE_DELAY = 30;   // spares the card

} // namespace

BatteryWatch::BatteryWatch(std::span<const uint8_t> battery_ram)
    : ram(battery_ram), last_seen(ram.begin(), ram.end()),
      seconds_until_rest(ram.size() / WATCHED_PAGE_SIZE)
{
}

bool BatteryWatch::end_frame()
{
    if (++frames % FRAMES_PER_LOOK != 0)
        return false;
    if (seconds_until_flag_rests != 0)
        --seconds_until_flag_rests;
    const bool due = seconds_until_save != 0 && --seconds_until_save == 0;
    // What is found now may be half a save, so it gets a write of its own even if one is due.
    look_for_changes();
    return due;
}

bool BatteryWatch::note_flagged_write()
{
    const bool rested = seconds_until_flag_rests == 0;
    seconds_until_flag_rests = SECONDS_TO_REST;
    return rested;
}

void BatteryWatch::look_for_changes()
{
    for (size_t page = 0; page < seconds_until_rest.size(); ++page) {
        const std::span bytes = ram.subspan(page * WATCHED_PAGE_SIZE, WATCHED_PAGE_SIZE);
        uint8_t *const seen = &last_seen[page * WATCHED_PAGE_SIZE];
        uint8_t &until_rest = seconds_until_rest[page];
        if (std::equal(bytes.begin(), bytes.end(), seen)) {
            if (until_rest != 0)
                --until_rest;
            continue;
        }
        std::copy(bytes.begin(), bytes.end(), seen);
        const unsigned delay = until_rest == 0 ? RESTING_PAGE_DELAY : BUSY_PAGE_DELAY;
        if (seconds_until_save == 0 || delay < seconds_until_save)
            seconds_until_save = delay;
        until_rest = SECONDS_TO_REST;
    }
}

} // namespace snes
