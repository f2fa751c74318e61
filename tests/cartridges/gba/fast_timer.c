// A timer that overflows every 4 cycles, whose interrupt would stop it, left running while the
// interrupts are masked: its request stays flagged, and the game goes on drawing a frame at a time
// by polling VCOUNT, as a busy one does. Nothing of the timer shows; only its cost does.
#include "hardware.h"

static void stop_timer(uint32_t requests)
{
    if (requests & IRQ_TIMER0)
        TMCNT_H(0) = 0;
}

int main(void)
{
    irq_handler = stop_timer;
    TMCNT_L(0) = 0x10000 - 4;
    TMCNT_H(0) = TIMER_ENABLE | TIMER_IRQ;
    IE = IRQ_TIMER0; // IME stays 0
    DISPCNT = 0;
    for (uint16_t frame = 0;; ++frame) {
        while (VCOUNT != 160)
            ;
        BG_PALETTE[0] = frame;
        while (VCOUNT == 160)
            ;
    }
}
