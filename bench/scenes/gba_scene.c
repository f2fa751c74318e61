// The GBA scenes. The processor never rests, all six sound channels play, and 64 sprites move.
//   gba-play:  four full text layers in mode 0, and Thumb code from ROM
//   gba-blend: (with BLEND) two full affine layers, blended, with two windows; ARM code from IWRAM
//   gba-io-dma: (with IO_DMA) gba-play, and at every H-blank a DMA of 300 halfwords from a table
//               in EWRAM into the I/O registers from DISPCNT on, as a game does that keeps a copy
//               of them all: the scrolls make a wave, and every other register keeps its value
//   gba-io-dma-fixed: (with IO_DMA_FIXED too) the same DMA, all into BG0HOFS
//   gba-vram-dma: (with VRAM_DMA) gba-play, and at every V-blank a DMA of the sprites' 8 KB of
//                 tiles, one of four sets in EWRAM, as a game that animates its sprites does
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

#ifdef IO_DMA
enum {
    IO_HALFWORDS = 300, // DISPCNT up to past IME
    WAVE_LINES = 2 * SCREEN_HEIGHT,
    IO_DMA_CONTROL = DMA_DESTINATION_RELOAD | DMA_REPEAT | DMA_AT_HBLANK,
};

static LARGE_DATA uint16_t io_lines[WAVE_LINES][IO_HALFWORDS];

static void set_io(uint16_t *line, uint32_t offset, uint32_t value)
{
    line[offset / 2] = value;
}

static void set_io32(uint16_t *line, uint32_t offset, uint32_t value)
{
    set_io(line, offset, value);
    set_io(line, offset + 2, value >> 16);
}

// What the registers hold once the picture and the sound have started, less the bits that act at
// once (a channel's restart, a FIFO's reset), and a scroll of its own for each line.
static void start_io_lines(void)
{
    uint16_t *base = io_lines[0];
    set_io(base, 0x000, DISPCNT);
    set_io(base, 0x004, DISPSTAT_VBLANK_IRQ);
    for (int background = 0; background < 4; ++background)
        set_io(base, 0x008 + 2 * background, BGCNT(background));
    for (int background = 2; background < 4; ++background) {
        set_io(base, 0x10 * background, 0x100);
        set_io(base, 0x10 * background + 6, 0x100);
    }
    set_io(base, 0x062, SOUND_ENVELOPE(8, 0) | SOUND_DUTY_HALF);
    set_io(base, 0x064, SOUND_PITCH(440));
    set_io(base, 0x068, SOUND_ENVELOPE(8, 0) | SOUND_DUTY_HALF);
    set_io(base, 0x06C, SOUND_PITCH(660));
    set_io(base, 0x070, 0x80);
    set_io(base, 0x072, 0x2000);
    set_io(base, 0x074, SOUND_PITCH(220));
    set_io(base, 0x078, SOUND_ENVELOPE(8, 0) | SOUND_DUTY_HALF);
    set_io(base, 0x07C, 0x32);
    set_io(base, 0x080, SOUND_ALL_TONES);
    set_io(base, 0x082, (SOUND_FIFO_A_BOTH | SOUND_FIFO_B_BOTH) & ~0x0800 & ~0x8000);
    set_io(base, 0x084, SOUND_ON);
    set_io(base, 0x088, 0x200);
    for (int word = 0; word < 4; ++word)
        set_io32(base, 0x090 + 4 * word, 0xFD962013);
    set_io32(base, 0x0A0, 0x10203040);
    set_io32(base, 0x0A4, 0xF0E0D0C0);
    set_io32(base, 0x0B0, (uint32_t)io_lines);
    set_io32(base, 0x0B4, 0x04000000);
    set_io(base, 0x0B8, IO_HALFWORDS);
    set_io(base, 0x0BA, IO_DMA_CONTROL | DMA_ENABLE);
    for (int fifo = 0; fifo < 2; ++fifo) {
        const uint32_t channel = 0x0B0 + 12 * (1 + fifo);
        set_io32(base, channel, (uint32_t)samples[fifo]);
        set_io32(base, channel + 4, 0x040000A0 + 4 * fifo);
        set_io(base, channel + 8, 4);
        set_io(base, channel + 10,
               DMA_DESTINATION_FIXED | DMA_REPEAT | DMA_WORDS | DMA_FOR_FIFO | DMA_ENABLE);
    }
    set_io(base, 0x100, -CYCLES_PER_SAMPLE);
    set_io(base, 0x102, TIMER_ENABLE);
    set_io(base, 0x200, IRQ_VBLANK);
    set_io(base, 0x208, 1);

    for (int line = 0; line < WAVE_LINES; ++line) {
        uint16_t *copy = io_lines[line];
        if (line != 0)
            for (int i = 0; i < IO_HALFWORDS; ++i)
                copy[i] = base[i];
        for (int background = 0; background < 4; ++background) {
            set_io(copy, 0x010 + 4 * background, line * (background + 1) + sine(4 * line) / 16);
            set_io(copy, 0x012 + 4 * background, line * background);
        }
    }
}
#endif

#ifdef VRAM_DMA
enum {
    SPRITE_FRAME_WORDS = SPRITES * 32
};

static LARGE_DATA uint32_t sprite_frames[4][SPRITE_FRAME_WORDS];

static void start_sprite_frames(void)
{
    uint32_t seed = 2;
    fill_opaque((volatile uint16_t *)sprite_frames, sizeof sprite_frames / 2, &seed);
}
#endif

static void on_vblank(uint32_t requests)
{
    static int frame;
    (void)requests;
    ++frame;
#ifdef IO_DMA
#ifdef IO_DMA_FIXED
    dma_start(0, io_lines[frame % SCREEN_HEIGHT], &BGHOFS(0), IO_HALFWORDS,
              DMA_DESTINATION_FIXED | DMA_REPEAT | DMA_AT_HBLANK);
#else
    dma_start(0, io_lines[frame % SCREEN_HEIGHT], &DISPCNT, IO_HALFWORDS, IO_DMA_CONTROL);
#endif
#endif
#ifdef VRAM_DMA
    dma_start(3, sprite_frames[frame % 4], OBJ_VRAM, SPRITE_FRAME_WORDS, DMA_WORDS);
#endif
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
#ifdef IO_DMA
    start_io_lines();
#endif
#ifdef VRAM_DMA
    start_sprite_frames();
#endif
    irq_handler = on_vblank;
    DISPSTAT = DISPSTAT_VBLANK_IRQ;
    IE = IRQ_VBLANK;
    IME = 1;
    for (uint32_t seed = 1;;)
        seed = run_workload(seed);
}
