// What a peer sends: the two headers, and a packet for each frame of a game with rollback.
#include "api/ruzidaze.h"
#include "bare_frontend.h"
#include "netplay/netplay_rollback.h"

#include <algorithm>

namespace {

// A short input leaves the rest of the header zero, and a long one is cut.
template <typename Header> Header header_from(fuzz_input input)
{
    Header header = {};
    std::copy_n(input.begin(), std::min(input.size(), header.size()), header.begin());
    return header;
}

} // namespace

void fuzz(fuzz_input input)
{
    np_info_parse_header(header_from<netplay_info_header>(input), {});
    np_bsv_parse_header(header_from<netplay_bsv_header>(input), {});

    // Loaded once per process, and before the ring, whose state size is asked of the core.
    [[maybe_unused]] static const bool loaded = load_game(as_file({}, "game.bin"));
    netplay_ring ring;
    netplay_ring_init(ring, input.size() % NETPLAY_PACKET_FRAMES, zelto_serialize_size());
    netplay_ring_begin_frame(ring, {});
    constexpr size_t PACKET_SIZE = sizeof(netplay_packet_bytes);
    // A tail shorter than a packet is ignored.
    for (; input.size() >= PACKET_SIZE; input = input.subspan(PACKET_SIZE)) {
        netplay_ring_take(ring, *np_packet_parse(input.first(PACKET_SIZE)));
        // While the ring is full no frame is played, but packets are still taken.
        if (netplay_ring_is_full(ring))
            continue;
        netplay_ring_predict(ring);
        netplay_ring_pad(ring, 0, 1);
        netplay_ring_end_frame(ring);
        // Leaves a frame begun for the next packet, as the call before the loop does for the
        // first.
        netplay_ring_begin_frame(ring, {});
    }
}
