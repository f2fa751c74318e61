// Waits of every kind between short bits of work, under display and timer interrupts, with sound
// playing from samples that the work changes: for the next frame, for the end of V-blank, for
// VCOUNT twice, the second time at an address that the loop loads itself, for a flag in RAM, for a
// request in IF, for the counters of a timer at full speed and of one at 64 cycles a tick, and at
// last in a branch to itself. Where an interrupt came shows in the
// picture: each timer interrupt paints the backdrop with the counter of another timer.
#include "display.h"
#include "sound.h"

enum {
    TICK_CYCLES = 7000,       // timer 1 interrupts the frame 40 times
    OVERFLOW_CYCLES = 20000,  // of timer 2, which is polled
    CYCLES_PER_SAMPLE = 1024, // 16384 Hz
    LAST_WORKING_FRAME = 40,
};

static _Alignas(4) int8_t samples[336];
static volatile uint32_t frame, ticks;
static volatile int tick_flag;

static void on_interrupt(uint32_t requests)
{
    if (requests & IRQ_TIMER1) {
        ++ticks;
        tick_flag = 1;
        BG_PALETTE[0] = TMCNT_L(3);
    }
    if (requests & IRQ_VBLANK) {
        ++frame;
        start_samples(0, samples);
        BGHOFS(0) = frame;
        place_sprite(0, frame % 240, ticks % 160, 0, 0);
    }
}

// As much work as the frame asks for, so that the waits end at ever other places.
static uint32_t work(uint32_t amount)
{
    uint32_t value = amount;
    for (uint32_t step = 0; step < 40 + amount % 97 * 8; ++step)
        value = value * 2654435761u ^ value >> 7;
    return value;
}

IWRAM_CODE ARM_CODE static void wait_for_tick(void)
{
    tick_flag = 0;
    while (!tick_flag)
        ;
}

// The same wait for VCOUNT with its address loaded in the loop, from a literal in the cartridge,
// as code built without optimisation has it.
ARM_CODE __attribute__((noinline)) static void wait_for_line_by_literal(uint32_t line)
{
    __asm__ volatile("1:  ldr     r1, =0x04000006\n"
                     "    ldrh    r1, [r1]\n"
                     "    cmp     r1, %0\n"
                     "    bne     1b\n"
                     "    b       2f\n"
                     "    .pool\n"
                     "2:\n"
                     :
                     : "r"(line)
                     : "r1", "cc");
}

IWRAM_CODE ARM_CODE static void wait_forever(void)
{
    __asm__ volatile("b .");
}

static void start(void)
{
    for (unsigned i = 0; i < sizeof samples; ++i)
        samples[i] = sine(24 * i) / 3;
    for (int i = 16; i < 0x800; ++i) // tile 0 stays clear
        TILE_BLOCK(0)[i] = i * 0x1357;
    for (int i = 0; i < 0x400; ++i) // the lower half shows the backdrop
        MAP_BLOCK(24)[i] = i < 0x140 ? i % 64 : 0;
    for (int i = 1; i < 256; ++i)
        BG_PALETTE[i] = OBJ_PALETTE[i] = i * 0x0421;
    hide_sprites();
    BGCNT(0) = BGCNT_PLACES(0, 24);
    DISPCNT = DISPCNT_OBJ_1D | DISPCNT_BG0 | DISPCNT_OBJ;

    SOUNDCNT_X = SOUND_ON;
    SOUNDCNT_H = SOUND_FIFO_A_BOTH;
    start_sample_clock(CYCLES_PER_SAMPLE);

    TMCNT_L(1) = -TICK_CYCLES;
    TMCNT_H(1) = TIMER_ENABLE | TIMER_IRQ;
    TMCNT_L(2) = -OVERFLOW_CYCLES;
    TMCNT_H(2) = TIMER_ENABLE | TIMER_IRQ; // left out of IE
    TMCNT_H(3) = TIMER_ENABLE | 1;         // counts every 64 cycles

    irq_handler = on_interrupt;
    DISPSTAT = DISPSTAT_VBLANK_IRQ;
    IE = IRQ_VBLANK | IRQ_TIMER1;
    IME = 1;
}

int main(void)
{
    start();
    uint32_t result = 0, seen = 0;
    while (frame < LAST_WORKING_FRAME) {
        while (frame == seen)
            ;
        seen = frame;
        while (DISPSTAT & 1)
            ;
        const uint32_t line = 20 + seen % 100;
        result ^= work(seen);
        while (VCOUNT != line)
            ;
        wait_for_line_by_literal(line + 1);
        result ^= work(result);
        wait_for_tick();
        IF = IRQ_TIMER2;
        while (!(IF & IRQ_TIMER2))
            ;
        while (TMCNT_L(2) < 0x10000 - OVERFLOW_CYCLES / 2)
            ;
        result ^= work(ticks);
        const uint16_t until = TMCNT_L(3) + 30 + seen % 20;
        while (TMCNT_L(3) != until)
            ;
        samples[seen % sizeof samples] = result;
    }
    wait_forever();
    return 0;
}
