// The Game Boy Advance as our own cartridges see it: memories, registers and BIOS calls.
#pragma once

#include <stdint.h>

// Functions that run from RAM, and large zeroed arrays. Other variables lie in IWRAM.
#define IWRAM_CODE __attribute__((section(".iwram"), noinline))
#define EWRAM_CODE __attribute__((section(".ewram"), noinline))
#define ARM_CODE __attribute__((target("arm")))
#define LARGE_DATA __attribute__((section(".bss.large")))

#define EWRAM ((volatile uint32_t *)0x02000000)
#define BG_PALETTE ((volatile uint16_t *)0x05000000)
#define OBJ_PALETTE ((volatile uint16_t *)0x05000200)
#define VRAM ((volatile uint16_t *)0x06000000)
#define OBJ_VRAM ((volatile uint16_t *)0x06010000)
#define OAM ((volatile uint16_t *)0x07000000)
#define EEPROM ((volatile uint16_t *)0x0D000000)
#define SRAM ((volatile uint8_t *)0x0E000000)

#define IO16(offset) (*(volatile uint16_t *)(0x04000000 + (offset)))
#define IO32(offset) (*(volatile uint32_t *)(0x04000000 + (offset)))

#define DISPCNT IO16(0x000)
#define DISPSTAT IO16(0x004)
#define VCOUNT IO16(0x006)
#define BGCNT(n) IO16(0x008 + 2 * (n))
#define BGHOFS(n) IO16(0x010 + 4 * (n))
#define BGVOFS(n) IO16(0x012 + 4 * (n))
#define BGPA(n) IO16(0x10 * (n)) // these six for backgrounds 2 and 3
#define BGPB(n) IO16(0x10 * (n) + 0x2)
#define BGPC(n) IO16(0x10 * (n) + 0x4)
#define BGPD(n) IO16(0x10 * (n) + 0x6)
#define BGX(n) IO32(0x10 * (n) + 0x8)
#define BGY(n) IO32(0x10 * (n) + 0xC)
#define WINH(n) IO16(0x040 + 2 * (n))
#define WINV(n) IO16(0x044 + 2 * (n))
#define WININ IO16(0x048)
#define WINOUT IO16(0x04A)
#define BLDCNT IO16(0x050)
#define BLDALPHA IO16(0x052)
#define BLDY IO16(0x054)

#define SOUND1CNT_L IO16(0x060)
#define SOUND1CNT_H IO16(0x062)
#define SOUND1CNT_X IO16(0x064)
#define SOUND2CNT_L IO16(0x068)
#define SOUND2CNT_H IO16(0x06C)
#define SOUND3CNT_L IO16(0x070)
#define SOUND3CNT_H IO16(0x072)
#define SOUND3CNT_X IO16(0x074)
#define SOUND4CNT_L IO16(0x078)
#define SOUND4CNT_H IO16(0x07C)
#define SOUNDCNT_L IO16(0x080)
#define SOUNDCNT_H IO16(0x082)
#define SOUNDCNT_X IO16(0x084)
#define WAVE_RAM(n) IO32(0x090 + 4 * (n))
#define FIFO_A IO32(0x0A0)
#define FIFO_B IO32(0x0A4)

#define DMASAD(n) IO32(0x0B0 + 12 * (n))
#define DMADAD(n) IO32(0x0B4 + 12 * (n))
#define DMACNT_L(n) IO16(0x0B8 + 12 * (n))
#define DMACNT_H(n) IO16(0x0BA + 12 * (n))
#define TMCNT_L(n) IO16(0x100 + 4 * (n))
#define TMCNT_H(n) IO16(0x102 + 4 * (n))
#define KEYINPUT IO16(0x130) // a bit is 0 while its key is held
#define IE IO16(0x200)
#define IF IO16(0x202)
#define IME IO16(0x208)

enum {
    DISPSTAT_VBLANK_IRQ = 0x08,
    DISPSTAT_HBLANK_IRQ = 0x10,
    DISPSTAT_VCOUNT_IRQ = 0x20,
};

enum {
    DMA_DESTINATION_FIXED = 0x0040,
    DMA_DESTINATION_RELOAD = 0x0060,
    DMA_SOURCE_FIXED = 0x0100,
    DMA_REPEAT = 0x0200,
    DMA_WORDS = 0x0400,
    DMA_AT_VBLANK = 0x1000,
    DMA_AT_HBLANK = 0x2000,
    DMA_FOR_FIFO = 0x3000,
    DMA_IRQ = 0x4000,
    DMA_ENABLE = 0x8000,
};

enum {
    TIMER_CASCADE = 0x04,
    TIMER_IRQ = 0x40,
    TIMER_ENABLE = 0x80,
};

enum {
    KEY_A = 0x001,
    KEY_B = 0x002,
    KEY_SELECT = 0x004,
    KEY_START = 0x008,
    KEY_RIGHT = 0x010,
    KEY_LEFT = 0x020,
    KEY_UP = 0x040,
    KEY_DOWN = 0x080,
    KEY_R = 0x100,
    KEY_L = 0x200,
};

enum {
    IRQ_VBLANK = 0x0001,
    IRQ_HBLANK = 0x0002,
    IRQ_VCOUNT = 0x0004,
    IRQ_TIMER0 = 0x0008,
    IRQ_TIMER1 = 0x0010,
    IRQ_TIMER2 = 0x0020,
    IRQ_DMA3 = 0x0800,
};

// Restarts a channel; `control` is without DMA_ENABLE.
static inline void dma_start(int channel, const volatile void *source, volatile void *destination,
                             uint16_t units, uint16_t control)
{
    __asm__ volatile("" ::: "memory"); // the compiler cannot see what DMA reads and writes
    DMACNT_H(channel) = 0;
    DMASAD(channel) = (uint32_t)source;
    DMADAD(channel) = (uint32_t)destination;
    DMACNT_L(channel) = units;
    DMACNT_H(channel) = control | DMA_ENABLE;
    __asm__ volatile("" ::: "memory");
}

// If set, it is called with the IRQ_* bits, already acknowledged, on a stack of about 130 bytes.
extern void (*volatile irq_handler)(uint32_t requests);

// The waits need their interrupt enabled in IE and at its source.
void bios_halt(void);
void bios_wait_interrupt(int discard_earlier, uint32_t requests);
void bios_wait_vblank(void);

enum {
    COPY_FILL = 1 << 24,  // repeats the first unit of the source
    COPY_WORDS = 1 << 26, // otherwise halfwords
};

// `control` is a count of units with COPY_* bits. The fast one moves words, eight at a time.
void bios_copy(const volatile void *source, volatile void *destination, uint32_t control);
void bios_fast_copy(const volatile void *source, volatile void *destination, uint32_t control);
