// The GBA scenes. The processor never rests, all six sound channels play, and 64 sprites move.
//   gba-play:  four full text layers in mode 0, and Thumb code from ROM
//   gba-blend: (with BLEND) two full affine layers, blended, with two windows; ARM code from IWRAM
#include "display.h"
#include "sound.h"
#include "workload.h"

enum {
    SPRITES = 64,
    FIRST_MAP = 24,
    CYCLES_PER_SAMPLE = 924, // 18157 Hz: 304 samples a frame
};

static _Alignas(4) int8_t samples[2][336];

// No texel is transparent, so every layer costs as much as it can.
static void fill_opaque(volatile uint16_t *memory, int halfwords, uint32_t *seed)
{
    for (int i = 0; i < halfwords; ++i)
        memory[i] = next_random(seed) | 0x1111;
}

static void start_picture(void)
{
    uint32_t seed = 1;
    fill_opaque(TILE_BLOCK(0), 0x4000, &seed);
    fill_opaque(OBJ_VRAM, SPRITES * 64, &seed);
    for (int i = 0; i < 4 * 0x400; ++i)
        MAP_BLOCK(FIRST_MAP)[i] = next_random(&seed);
    for (int i = 0; i < 512; ++i)
        BG_PALETTE[i] = next_random(&seed);
    hide_sprites();

#ifdef BLEND
    for (int background = 2; background < 4; ++background)
        BGCNT(background) = BGCNT_PLACES(0, FIRST_MAP + background) | BGCNT_WRAP |
                            BGCNT_AFFINE_256_PIXELS | background;
    BLDCNT = 0x14 | BLDCNT_BLEND | 0x2C00; // BG2 and the sprites over whatever lies below
    BLDALPHA = 10 | 9 << 8;
    WINH(0) = 20 << 8 | 120;
    WINH(1) = 100 << 8 | 220;
    WINV(0) = 10 << 8 | 110;
    WINV(1) = 50 << 8 | 150;
    WININ = 0x1F | 0x3F << 8;
    WINOUT = 0x3F;
    DISPCNT =
        2 | DISPCNT_OBJ_1D | DISPCNT_BG2 | DISPCNT_BG3 | DISPCNT_OBJ | DISPCNT_WIN0 | DISPCNT_WIN1;
#else
    for (int background = 0; background < 4; ++background)
        BGCNT(background) = BGCNT_PLACES(0, FIRST_MAP + background) | background;
    DISPCNT = DISPCNT_OBJ_1D | DISPCNT_BG0 | DISPCNT_BG1 | DISPCNT_BG2 | DISPCNT_BG3 | DISPCNT_OBJ;
#endif
}

static void start_sound(void)
{
    for (unsigned i = 0; i < sizeof samples[0]; ++i) {
        samples[0][i] = sine(16 * i) / 4;
        samples[1][i] = sine(32 * i) / 4;
    }
    SOUNDCNT_X = SOUND_ON;
    SOUNDCNT_L = SOUND_ALL_TONES;
    SOUNDCNT_H = SOUND_FIFO_A_BOTH | SOUND_FIFO_B_BOTH;
    SOUND1CNT_H = SOUND2CNT_L = SOUND4CNT_L = SOUND_ENVELOPE(8, 0) | SOUND_DUTY_HALF;
    SOUND1CNT_X = SOUND_PITCH(440) | SOUND_RESTART;
    SOUND2CNT_H = SOUND_PITCH(660) | SOUND_RESTART;
    SOUND3CNT_L = 0x40; // writes go to the bank that is not selected
    for (int word = 0; word < 4; ++word)
        WAVE_RAM(word) = 0xFD962013;
    SOUND3CNT_L = 0x80;
    SOUND3CNT_H = 0x2000;
    SOUND3CNT_X = SOUND_PITCH(220) | SOUND_RESTART;
    SOUND4CNT_H = 0x32 | SOUND_RESTART;
    start_sample_clock(CYCLES_PER_SAMPLE);
}

static void on_vblank(uint32_t requests)
{
    static int frame;
    (void)requests;
    ++frame;
    start_samples(0, samples[0]);
    start_samples(1, samples[1]);
    for (int background = 0; background < 4; ++background)
        BGHOFS(background) = BGVOFS(background) = frame * (background + 1);
    turn_background(2, 8 + frame % 32, 0, 0, 0);
    turn_background(3, 100 - frame % 32, 0, 0, 0);
    for (int i = 0; i < SPRITES; ++i)
        place_sprite(i, i % 8 * 28 + frame % 16, i / 8 * 19 + frame % 8, 4 * i | (i % 4) << 10,
                     OBJ_16X16);
}

int main(void)
{
    start_picture();
    start_sound();
    irq_handler = on_vblank;
    DISPSTAT = DISPSTAT_VBLANK_IRQ;
    IE = IRQ_VBLANK;
    IME = 1;
    for (uint32_t seed = 1;;)
        seed = run_workload(seed);
}
