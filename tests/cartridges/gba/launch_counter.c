// Counts its launches in the first byte of save memory, and then its frames on the backdrop.
#include "hardware.h"

int main(void)
{
    SRAM[0]++; // an erased chip reads 0xFF
    DISPCNT = 0;
    DISPSTAT = DISPSTAT_VBLANK_IRQ;
    IE = IRQ_VBLANK;
    IME = 1;
    for (;;) {
        bios_wait_vblank();
        BG_PALETTE[0]++;
    }
}
