// A different picture on every line: after each line the H-blank interrupt gives the display
// registers (mostly with layers enabled), a colour and a sprite new values from a random stream.
// The lines of a frame so run through the display modes, priorities, windows, the OBJ window and
// the colour effects, and no two frames are alike. Video memory holds transparent, opaque and mixed
// rows of texels.
#include "display.h"
static uint32_t seed = 1;

static uint32_t next(void)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

static void fill(volatile uint16_t *memory, int halfwords)
{
    for (int i = 0; i < halfwords; ++i) {
        const uint32_t r = next();
        memory[i] = (r & 0x3000) == 0x3000 ? 0 : r & 0x1000 ? r | 0x1111 : r;
    }
}

// Mostly steps that games use, now and then any.
static uint16_t affine_step(uint16_t usual)
{
    const uint32_t r = next();
    return r & 1 ? usual : r & 2 ? r >> 8 : (r >> 8) % 1024 - 512;
}

static void change_line(uint32_t requests)
{
    (void)requests;
    const uint32_t r = next();
    const uint32_t mode = r % 8 < 6 ? r % 3 : 3 + r % 4;
    DISPCNT = ((next() | next()) & 0xFF40) | mode | (r % 64 == 0 ? 0x80 : 0);
    for (int n = 0; n < 4; ++n)
        BGCNT(n) = next();
    if (r & 0x100)
        for (int n = 0; n < 4; ++n)
            BGHOFS(n) = BGVOFS(n) = next();
    if (r & 0x200) {
        WINH(0) = next();
        WINH(1) = next();
        WINV(0) = next();
        WINV(1) = next();
    }
    WININ = next() | next();
    WINOUT = next() | next();
    BLDCNT = next();
    BLDALPHA = r & 0xC00 ? next() : 0x001F;
    BLDY = next();
    BG_PALETTE[next() % 512] = next();
    if (r & 0x1000) {
        const int background = 2 + (r >> 13) % 2;
        BGPA(background) = affine_step(0x100);
        BGPC(background) = affine_step(0);
        BGX(background) = next() % (400 * 256) - 100 * 256;
        BGY(background) = next() % (400 * 256) - 100 * 256;
    }
    if (r & 0x4000) {
        const int number = (r >> 16) % 128;
        OAM[4 * number] = next();
        OAM[4 * number + 1] = next();
        OAM[4 * number + 2] = next();
    }
}

int main(void)
{
    fill(VRAM, 0xC000);
    for (int i = 0; i < 512; ++i)
        BG_PALETTE[i] = next();
    for (int number = 0; number < 128; ++number) {
        OAM[4 * number] = next() & (number % 2 ? 0xFFFF : 0xFBFF);
        OAM[4 * number + 1] = next();
        OAM[4 * number + 2] = next();
        OAM[4 * number + 3] = affine_step(number % 4 == 0 || number % 4 == 3 ? 0x100 : 0);
    }
    irq_handler = change_line;
    DISPSTAT = DISPSTAT_HBLANK_IRQ;
    IE = IRQ_HBLANK;
    IME = 1;
    for (;;)
        bios_halt();
}
