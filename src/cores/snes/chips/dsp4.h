// What the parts of the DSP-4, the race-track chip, share. Its long commands are conversations:
// each stage answers the bytes that it was given and says how many the next stage takes.
#pragma once

#include "cores/snes/chips/chip_maths.h"
#include "cores/snes/chips/dsp_port.h"

namespace snes::dsp4 {

using Stage = void (*)();

extern DspPort DSP4;

// Goes on with `next` once there are `count` parameter bytes, counting the `kept` first ones of
// this stage. A stage that does not call this ends the command.
void continue_with(Stage next, uint32_t count, uint32_t kept = 0);

inline int16_t parameter(unsigned index)
{
    return DSP4.parameter_word(index);
}

constexpr int16_t END_OF_COMMAND = word(0x8000);

// A length at a distance, as it appears on the screen. The nearest distance is 0x7FFF.
constexpr int16_t view_plane = 0x7FFF;

constexpr int16_t project(int16_t length, int16_t plane)
{
    return word(length * plane / view_plane);
}

// What the road commands leave for the sprites: how far each player's road could be seen.
struct Horizon {
    int16_t plane;
    int16_t line;
};

constexpr unsigned TRACK_SLOTS = 4;
inline std::array<Horizon, TRACK_SLOTS> horizons;
inline unsigned track_slot; // the turn of the players, moved on by roads and sprites alike

// The first stages, in dsp4_road.cpp.
void DSP4_Op01(); // the road of one player
void DSP4_Op0D(); // the road of one of several players
void DSP4_Op07(); // a turn-off beside the last road
void DSP4_Op08(); // the edges of two paths, as window positions

// And in dsp4_sprites.cpp.
void DSP4_Op09(); // sprites from positions in the world
void add_fixed_sprite();
void clear_high_table();
void send_high_table();
void select_one_player();
void select_several_players();

} // namespace snes::dsp4
