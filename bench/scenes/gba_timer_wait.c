// gba-timer-wait: a game that paces itself by a timer rather than by V-blank. Each turn it moves
// eight sprites over a backdrop that changes colour, then polls the counter of a timer that ticks
// every 1024 cycles from the cartridge until it passes the turn's share of a frame. No interrupt is
// enabled.
#include "waiting_picture.h"

enum {
    WAIT_TIMER = 2,
    TIMER_1024_CYCLES = 0x03, // a tick every 1024 cycles
    TICKS_PER_TURN = 250,     // most of a frame
};

int main(void)
{
    start_waiting_picture();
    for (int turn = 0;; ++turn) {
        TMCNT_H(WAIT_TIMER) = 0;
        TMCNT_L(WAIT_TIMER) = 0;
        TMCNT_H(WAIT_TIMER) = TIMER_ENABLE | TIMER_1024_CYCLES;
        move_waiting_picture(turn);
        while (TMCNT_L(WAIT_TIMER) < TICKS_PER_TURN)
            ;
    }
    return 0;
}
