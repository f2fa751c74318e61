// Decides when to save battery RAM whose writes the bus cannot flag, because a chip makes them or
// because it is mapped as plain memory. Games keep variables and pictures there beside their
// saves, so some of it changes all the time; a save shows as a change in a page that was at rest.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace snes {

class BatteryWatch {
public:
    // `battery_ram` is a whole number of KiB, and equals its file at this moment.
    explicit BatteryWatch(std::span<const uint8_t> battery_ram);

    // Called once a frame; true when the file is to be written. That is within three seconds of a
    // change to a resting page, and within about half a minute of any other change.
    bool end_frame();

    // The bus has flagged a write in this frame. True when that is the first for a good while, and
    // so worth saving at once.
    bool note_flagged_write();

private:
    void look_for_changes();

    std::span<const uint8_t> ram;
    std::vector<uint8_t> last_seen;
    std::vector<uint8_t> seconds_until_rest; // for each page
    unsigned seconds_until_flag_rests = 0;
    unsigned seconds_until_save = 0; // 0 while there is nothing to save
    unsigned frames = 0;
};

} // namespace snes
