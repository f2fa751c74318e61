/*
 * Computes one bass sample at the start, then plays it under a looping tune of 32 notes.
 * start_music must come first, as it fills the sample and switches the sound on; step_music then
 * acts on every 16th frame, and play_chime uses another channel, so it does not cut the tune off.
 */
#include "music.h"

#include "display.h"
#include "sound.h"

enum {
    FRAMES_PER_NOTE = 16,
    NOTES_PER_BASS = 4,
    SAMPLE_RATE = 8192,
    BASS_SAMPLES = 9216, // a little longer than it is ever played
    BASS_FADE = 8192,
};

enum {
    REST,
    A4 = SOUND_PITCH(440),
    B4 = SOUND_PITCH(494),
    C5 = SOUND_PITCH(523),
    D5 = SOUND_PITCH(587),
    E5 = SOUND_PITCH(659),
    G5 = SOUND_PITCH(784),
    A5 = SOUND_PITCH(880)
};

static const uint16_t tune[32] = {
    A4, C5, E5, A5, G5, E5, C5, REST, A4, C5, E5, G5, E5, D5, C5, REST,
    B4, D5, G5, D5, B4, D5, E5, REST, A5, G5, E5, D5, C5, B4, A4, REST,
};

// There is one bass sample, played faster or slower for each note.
#define BASS_CLOCK(hertz) (CYCLES_PER_SECOND / SAMPLE_RATE * 128 / (hertz))
static const uint16_t bass_line[4] = {BASS_CLOCK(110), BASS_CLOCK(87), BASS_CLOCK(98),
                                      BASS_CLOCK(110)};

LARGE_DATA static _Alignas(4) int8_t bass[BASS_SAMPLES];

void start_music(void)
{
    // The two waves add up to 768 at most, and 768 / 8 = 96 fits a signed byte. The samples past
    // BASS_FADE stay zero, so the note ends in silence.
    for (int i = 0; i < BASS_FADE; ++i) // 128 Hz and its octave
        bass[i] = (2 * sine(4 * i) + sine(8 * i)) * (BASS_FADE - i) / (8 * BASS_FADE);

    SOUNDCNT_X = SOUND_ON;
    SOUNDCNT_L = SOUND_ALL_TONES;
    SOUNDCNT_H = SOUND_TONES_LOUD | SOUND_FIFO_A_BOTH;
}

void step_music(int frame)
{
    if (frame % FRAMES_PER_NOTE != 0)
        return;
    const int note = frame / FRAMES_PER_NOTE % 32;
    if (tune[note] != REST) {
        SOUND2CNT_L = SOUND_ENVELOPE(9, 3) | SOUND_DUTY_QUARTER;
        SOUND2CNT_H = tune[note] | SOUND_RESTART;
    }
    if (note % NOTES_PER_BASS == 0) {
        start_samples(0, bass);
        // Each entry of the bass line serves eight notes of the tune and is struck twice, the
        // first at notes 0 and 4.
        start_sample_clock(bass_line[note / 8]);
    }
}

void play_chime(void)
{
    SOUND1CNT_H = SOUND_ENVELOPE(12, 1) | SOUND_DUTY_HALF;
    SOUND1CNT_X = SOUND_PITCH(1760) | SOUND_RESTART;
}
