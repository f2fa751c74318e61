// The demonstration's pictures. In display mode 1, BG0 holds the lettering, BG1 the hills and the
// affine BG2 the sun, whose rays are blended into a sky that changes colour on every line.
#pragma once

// Sprites of 16x16.
enum {
    TILE_BIRD_UP = 0,
    TILE_BIRD_DOWN = 4,
    TILE_SPARK = 8,
};

void load_art(void);

// These two belong in the vertical blank.
void show_scenery(int frame);
void show_scores(int score, int best);
