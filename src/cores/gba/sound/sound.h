// The sound unit's output. The two FIFOs and the four GB-style channels add into one ring of stereo
// frames, which is handed to the frontend once a frame. The GB channels' position is the master
// one: what a FIFO has written beyond it is discarded.
#pragma once

#include "api/ruzidaze.h"

#include <cstdint>
#include <span>

namespace gba {

constexpr uint32_t SOUND_FREQUENCY = 88200; // Hz
constexpr uint32_t FIXED_ONE = 0x10000;     // steps and phases are 16.16

// In samples. Positions are even: a frame is a left sample and a right one.
constexpr uint32_t SOUND_RING_SIZE = 0x10000;

enum : uint32_t {
    SIDE_RIGHT = 1,
    SIDE_LEFT = 2,
    SIDE_BOTH = SIDE_RIGHT | SIDE_LEFT,
};

extern int16_t sound_buffer[SOUND_RING_SIZE];
// Where the output stands. A state holds the whole record.
struct sound_output_record {
    uint32_t sound_on;               // the master switch, 0 or 1
    uint32_t sound_read_offset;      // what is handed over next
    uint32_t sound_last_cpu_ticks;   // only a word of the state
    uint32_t gbc_sound_buffer_index; // the master position, where the GB channels have rendered to
};
extern sound_output_record sound_output;
extern zelto_audio_sample_batch_t audio_batch_cb;

constexpr bool is_ring_position(uint32_t position)
{
    return position < SOUND_RING_SIZE && position % 2 == 0;
}

// Adds to the frame at `position`, wrapping round on overflow, and moves on to the next.
template <uint32_t sides> inline void mix_frame(uint32_t &position, int32_t left, int32_t right)
{
    int16_t *frame = sound_buffer + position;
    if (sides & SIDE_LEFT)
        frame[0] = static_cast<int16_t>(frame[0] + left);
    if (sides & SIDE_RIGHT)
        frame[1] = static_cast<int16_t>(frame[1] + right);
    position = (position + 2) % SOUND_RING_SIZE;
}

void reset_sound();

// Hands over the finished part of the ring in batches of 256 frames.
void render_audio();

// What the ring holds from the part not yet handed over: the frames that the channels have
// rendered and those that a FIFO has written ahead, less than a frame's and a batch. The ring is
// silent beyond them. A state keeps them, for the loaded machine to sound on as the saving one.
constexpr uint32_t PENDING_SOUND_SIZE = 8192; // samples
void copy_pending_sound(std::span<int16_t, PENDING_SOUND_SIZE> samples);
void place_pending_sound(std::span<const int16_t, PENDING_SOUND_SIZE> samples);

void sound_write_mem_savestate();
void sound_read_mem_savestate();
bool sound_state_is_possible();

} // namespace gba
