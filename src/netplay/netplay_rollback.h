// The recent frames of a game for two. A frame whose input has not yet come from the peer runs on a
// guess: that the peer still holds what it last held. When the guess turns out wrong, the core goes
// back to its state before that frame and runs up to the present again. No sockets here.
#pragma once

#include "netplay/netplay_wire.h"

#include <vector>

struct delta_frame {
    std::vector<uint8_t> state; // of the core, before the frame
    netplay_pad self_state;
    netplay_pad real_input_state;      // the peer's, once it has come
    netplay_pad simulated_input_state; // the guess at it
    bool used_real = true;             // the frame never ran on the guess
};

struct netplay_ring {
    std::vector<delta_frame> buffer; // frame n is at n modulo the size

    uint32_t frame_count = 0;       // the present frame
    uint32_t read_frame_count = 0;  // the first whose input has not come from the peer
    uint32_t other_frame_count = 0; // the first that may have run on a wrong guess
    uint32_t tmp_frame_count = 0;   // the one that is being run again
    bool is_replay = false;

    // The players change places at `flip_frame`; from there on they are flipped if `flip` says so.
    bool flip = false;
    uint32_t flip_frame = 0;
};

// Makes room to run `delay_frames` ahead of the peer. False without the memory.
bool netplay_ring_init(netplay_ring &ring, unsigned delay_frames, size_t state_size);

// Opens the present frame with our own input. False when the core cannot save its state.
bool netplay_ring_begin_frame(netplay_ring &ring, const netplay_pad &own);

// Takes the peer's input for the frames up to the present that lack it; false when that was none.
bool netplay_ring_take(netplay_ring &ring, const netplay_packet &packet);

// Whether the present frame lacks the peer's input, and whether it must wait rather than guess.
bool netplay_ring_lacks_input(const netplay_ring &ring);
bool netplay_ring_is_full(const netplay_ring &ring);

// Settles what the peer holds in the present frame, just before that runs.
void netplay_ring_predict(netplay_ring &ring);

// Closes the frame and mends any wrong guess. False when the core cannot save or load its state.
bool netplay_ring_end_frame(netplay_ring &ring);

// What port 0 or 1 holds in the frame that is running; `own_port` is ours before any flip.
const netplay_pad &netplay_ring_pad(const netplay_ring &ring, unsigned port, unsigned own_port);
