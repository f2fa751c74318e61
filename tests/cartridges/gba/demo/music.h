// The demonstration's sound: a tune on a square-wave channel, a sampled bass through direct sound.
#pragma once

void start_music(void);

// Once in every vertical blank.
void step_music(int frame);

void play_chime(void);
