// The fields of the sound registers.
#pragma once

#include "hardware.h"

enum {
    SOUND_ON = 0x0080,          // SOUNDCNT_X
    SOUND_ALL_TONES = 0xFF77,   // SOUNDCNT_L: four channels on both sides, at full volume
    SOUND_TONES_LOUD = 0x0002,  // SOUNDCNT_H
    SOUND_FIFO_A_BOTH = 0x0B00, // on both sides, paced by timer 0, emptied now
    SOUND_FIFO_B_BOTH = 0xB000,
    SOUND_DUTY_QUARTER = 0x0040,
    SOUND_DUTY_HALF = 0x0080,
    SOUND_RESTART = 0x8000,

    CYCLES_PER_SECOND = 1 << 24,
};

#define SOUND_ENVELOPE(volume, fade_time) ((volume) << 12 | (fade_time) << 8)
#define SOUND_PITCH(hertz) (2048 - 131072 / (hertz))

static inline void start_sample_clock(int cycles_per_sample)
{
    TMCNT_L(0) = -cycles_per_sample;
    TMCNT_H(0) = TIMER_ENABLE;
}

// Feeds FIFO A (0) or B (1) from `samples` on, which are word-aligned.
static inline void start_samples(int fifo, const void *samples)
{
    dma_start(1 + fifo, samples, &FIFO_A + fifo, 4,
              DMA_DESTINATION_FIXED | DMA_REPEAT | DMA_WORDS | DMA_FOR_FIFO);
}
