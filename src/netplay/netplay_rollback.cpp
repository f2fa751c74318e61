#include "netplay/netplay_rollback.h"

#include "runtime/core.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>

namespace {

auto &slot(auto &ring, uint32_t frame)
{
    return ring.buffer[frame % ring.buffer.size()];
}

// With one slot the sides are in lockstep, and are spared the copying of states.
bool ever_guesses(const netplay_ring &ring)
{
    return ring.buffer.size() > 1;
}

bool guessed_right(const delta_frame &frame)
{
    return frame.used_real || frame.simulated_input_state == frame.real_input_state;
}

// The run loop already holds the autosave lock.
bool replay_from(netplay_ring &ring, uint32_t first)
{
    if (!core_unserialize(slot(ring, first).state))
        return false;
    for (ring.tmp_frame_count = first; ring.tmp_frame_count != ring.frame_count;
         ++ring.tmp_frame_count) {
        // Only a frame that still rests on a guess can be returned to.
        if (ring.tmp_frame_count >= ring.read_frame_count &&
            !core_serialize(slot(ring, ring.tmp_frame_count).state))
            return false;
        core_ctl(CORE_CTL_ZELTO_RUN);
    }
    return true;
}

} // namespace

bool netplay_ring_init(netplay_ring &ring, unsigned delay_frames, size_t state_size)
{
    ring.buffer.resize(std::min(delay_frames, NETPLAY_PACKET_FRAMES) + 1);
    ring.read_frame_count = 1; // nobody holds anything in frame 0
    return !ever_guesses(ring) || std::ranges::all_of(ring.buffer, [&](delta_frame &frame) {
        return try_resize(frame.state, state_size);
    });
}

bool netplay_ring_begin_frame(netplay_ring &ring, const netplay_pad &own)
{
    delta_frame &frame = slot(ring, ring.frame_count);
    frame.self_state = own;
    return !ever_guesses(ring) || core_serialize(frame.state);
}

bool netplay_ring_take(netplay_ring &ring, const netplay_packet &packet)
{
    const uint32_t first = ring.read_frame_count;
    for (const netplay_record &record : packet)
        if (netplay_ring_lacks_input(ring) && record.frame == ring.read_frame_count)
            slot(ring, ring.read_frame_count++).real_input_state = record.pad;
    return ring.read_frame_count != first;
}

bool netplay_ring_lacks_input(const netplay_ring &ring)
{
    return ring.read_frame_count <= ring.frame_count;
}

bool netplay_ring_is_full(const netplay_ring &ring)
{
    return ring.frame_count + 1 - ring.read_frame_count == ring.buffer.size();
}

void netplay_ring_predict(netplay_ring &ring)
{
    delta_frame &frame = slot(ring, ring.frame_count);
    frame.used_real = !netplay_ring_lacks_input(ring);
    frame.simulated_input_state = slot(ring, ring.read_frame_count - 1).real_input_state;
}

bool netplay_ring_end_frame(netplay_ring &ring)
{
    ++ring.frame_count;
    uint32_t doubted = ring.other_frame_count;
    while (doubted < ring.read_frame_count && guessed_right(slot(ring, doubted)))
        ++doubted;
    ring.other_frame_count = ring.read_frame_count;
    if (doubted == ring.read_frame_count)
        return true;

    ring.is_replay = true;
    const bool replayed = replay_from(ring, doubted);
    ring.is_replay = false;
    return replayed;
}

const netplay_pad &netplay_ring_pad(const netplay_ring &ring, unsigned port, unsigned own_port)
{
    const uint32_t number = ring.is_replay ? ring.tmp_frame_count : ring.frame_count;
    const delta_frame &frame = slot(ring, number);
    const bool flipped = ring.flip_frame != 0 && ring.flip != (number < ring.flip_frame);
    if ((port == own_port) != flipped)
        return frame.self_state;
    return number < ring.read_frame_count ? frame.real_input_state : frame.simulated_input_state;
}
