// gba-wait: a game that spends most of its frame waiting. Its main code sits in a branch to itself
// in IWRAM; the V-blank interrupt moves eight sprites over a backdrop that changes colour, then
// polls VCOUNT from the cartridge until the next frame begins.
#include "waiting_picture.h"

static void on_vblank(uint32_t requests)
{
    static int frame;
    (void)requests;
    move_waiting_picture(++frame);
    while (VCOUNT >= SCREEN_HEIGHT)
        ;
}

IWRAM_CODE ARM_CODE static void wait_forever(void)
{
    __asm__ volatile("b .");
}

int main(void)
{
    start_waiting_picture();
    irq_handler = on_vblank;
    DISPSTAT = DISPSTAT_VBLANK_IRQ;
    IE = IRQ_VBLANK;
    IME = 1;
    wait_forever();
    return 0;
}
