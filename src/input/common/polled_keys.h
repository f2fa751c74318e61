// A keyboard as the polls see it, built from the key's events. A frame can take longer than a
// player's tap, so a press shows for one poll at least however soon the key was let go, and
// presses that came between two polls are handed on one after the other, each parted from the last
// by a poll with the key up: what reads the keys once a poll and looks for a key going down (a
// hotkey, a game) sees every press. A held key is one press, its repeats none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

template <std::size_t Count> class polled_keys {
public:
    // The key's events, in their order; codes out of range are ignored.
    void went_down(std::size_t code)
    {
        if (code >= Count || keys[code].down)
            return;
        keys[code].down = true;
        if (keys[code].presses < std::numeric_limits<uint8_t>::max())
            keys[code].presses++;
    }

    void went_up(std::size_t code)
    {
        if (code < Count)
            keys[code].down = false;
    }

    // Once a poll's events are in: what the keys show until the next poll.
    void settle()
    {
        for (key_state &key : keys) {
            if (key.shown)
                key.shown = key.presses == 0 && key.down; // a new press waits for a poll up
            else if (key.presses > 0) {
                key.shown = true;
                key.presses--;
            }
        }
    }

    // As the polls see it.
    bool is_down(std::size_t code) const { return code < Count && keys[code].shown; }

    // By the last event, for a combination that acts on the events themselves.
    bool held(std::size_t code) const { return code < Count && keys[code].down; }

private:
    struct key_state {
        bool down = false;   // by the last event
        bool shown = false;  // to this poll
        uint8_t presses = 0; // went down and not yet shown
    };
    std::array<key_state, Count> keys{};
};
