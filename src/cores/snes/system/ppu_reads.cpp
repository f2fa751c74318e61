// Reads of the registers behind BLOCK_PPU. The picture unit is two chips, each of which answers
// a write-only address with the last byte that was read from it.
#include <algorithm>
#include <cstdlib>

#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/sa1.h"
#include "cores/snes/chips/srtc.h"
#include "cores/snes/chips/superfx.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/ppu_ports.h"
#include "cores/snes/system/ppu_registers.h"
#include "cores/snes/system/registers.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr uint16_t FIRST_CARTRIDGE_REGISTER = 0x2191;
constexpr uint8_t STAT78_PAL = 0x10;
constexpr uint8_t STAT78_OPEN_BUS = 0x20;

constexpr Register FIRST_CHIP_WRITE_ONLY[] = {OAMDATA, BGMODE, MOSAIC,  BG2SC,   BG3SC, BG4SC,
                                              VMAIN,   VMADDL, VMDATAL, VMDATAH, M7SEL, W34SEL,
                                              WOBJSEL, WH0,    WH2,     WH3,     WBGLOG};

// The product is worked out only when asked for: write_matrix() sets MultiplyPending, and the
// first read of one of the three bytes fills the shadow of them all, which later reads reuse. The
// factors are the signed M7A and the signed high byte of M7B, the byte last written to it. With
// M7A at 0x0100 and M7B at 0xFE00 that is 256 * -2 = -512, so the bytes from low to high are 0x00,
// 0xFE and 0xFF.
uint8_t read_product(uint16_t address)
{
    if (PPU.MultiplyPending) {
        const int32_t product = PPU.M7A * (PPU.M7B >> 8);
        set_shadow_word(MPYL, product & 0xFFFF);
        shadow(MPYH) = (product >> 16) & 0xFF;
        PPU.MultiplyPending = false;
    }
    return shadow(address);
}

// The counters have nine bits, so two reads in turn give the low byte and then bit 8, with the
// caller's flag telling which is due. The second read fills its other seven bits from the open
// bus, which by then holds whatever the chip answered last. For a latched 0x132 read twice in a
// row, the first answer is 0x32 and the second (0x32 & 0xFE) | 1 = 0x33.
uint8_t read_counter(uint16_t latched, bool &read_high)
{
    const uint8_t byte = read_high ? (PPU.PpuOpenBus2 & 0xFE) | ((latched >> 8) & 1) : latched;
    read_high = !read_high;
    return byte;
}

uint8_t read_stat78()
{
    // Both counters start again with their low byte, so a program that reads this register first
    // knows which half it gets next.
    PPU.HCounterReadHigh = PPU.VCounterReadHigh = false;
    return (shadow(STAT78) & (STAT78_FIELD | STAT78_LATCHED)) |
           (~PPU.PpuOpenBus2 & STAT78_OPEN_BUS) | (Settings.Pal ? STAT78_PAL : 0) | Model->Ppu2;
}

// A colour has 15 bits: the top bit of its second byte is the picture unit's open bus.
uint8_t read_colour_byte()
{
    constexpr uint8_t COLOUR_HIGH_BITS = 0x7F;
    const bool high = PPU.CgramReadFlip;
    const uint8_t byte = read_cgram();
    return high ? (byte & COLOUR_HIGH_BITS) | (PPU.PpuOpenBus2 & ~COLOUR_HIGH_BITS) : byte;
}

// The assignment within a return keeps the byte as that chip's open bus. read_counter() and
// read_colour_byte() mix the old PpuOpenBus2 into their answers, so the new byte must be complete
// before it replaces the old one.
uint8_t read_picture_register(uint16_t address)
{
    // From SLHV on, but for STAT77, a read latches the counters or steps through a memory.
    if (address >= SLHV && address != STAT77)
        forget_poll();
    switch (address) {
    case MPYL:
    case MPYM:
    case MPYH:
        return PPU.PpuOpenBus1 = read_product(address);
    case SLHV:
        MvxLatchCounters(false);
        return OpenBus;
    case RDOAM:
        return PPU.PpuOpenBus1 = read_oam();
    case RDVRAML:
        return PPU.PpuOpenBus1 = read_vram(VRAM_LOW);
    case RDVRAMH:
        return PPU.PpuOpenBus1 = read_vram(VRAM_HIGH);
    case RDCGRAM:
        return PPU.PpuOpenBus2 = read_colour_byte();
    case OPHCT:
        return PPU.PpuOpenBus2 = read_counter(PPU.HCounterLatched, PPU.HCounterReadHigh);
    case OPVCT:
        return PPU.PpuOpenBus2 = read_counter(PPU.VCounterLatched, PPU.VCounterReadHigh);
    case STAT77:
        FLUSH_REDRAW(); // the overflow flags are found while drawing
        return PPU.PpuOpenBus1 = PPU.ObjRangeTimeOver | Model->Ppu1;
    case STAT78:
        return read_stat78();
    default:
        return std::ranges::count(FIRST_CHIP_WRITE_ONLY, address) ? PPU.PpuOpenBus1 : OpenBus;
    }
}

// With no sound processor running, tries the answers that a handshake may be waiting for.
uint8_t imitate_sound_processor(uint16_t address)
{
    constexpr uint8_t ready_signature[] = {0xBB, 0xAA};
    const unsigned port = address % APU_PORT_COUNT;
    const int choice = std::rand();
    CPU.PollBranchSkip = true;
    // Bit 1 of the random number decides between an echo and an invented answer. The echo is the
    // byte the program last wrote to this address, which write_outside_picture_unit() keeps in the
    // shadow.
    if (!(choice & 2))
        return shadow(address);
    if (port < std::size(ready_signature) && (choice & 4))
        return ready_signature[port];
    // Bits 3 to 10 make the byte, so it does not depend on the two bits tested above.
    return (choice >> 3) & 0xFF;
}

uint8_t read_sound_port(uint16_t address)
{
    forget_poll();
    const uint8_t byte = MvxAPUReadPort(address);
    if (!Settings.ApuEnabled)
        return imitate_sound_processor(address);
    if (SNESGameFixes.RandomSoundPorts && address < APUIO0 + APU_PORT_COUNT && CPU.VCounter == 0)
        return (std::rand() >> (address & 1 ? 8 : 0)) & 0xFF;
    return byte;
}

uint8_t read_superfx(uint16_t address)
{
    // Taken before the flag is cleared below, so the read that acknowledges the interrupt still
    // reports it.
    const uint8_t byte = shadow(address);
    if (address == FX_SFR_LOW) {
        note_poll();
    } else if (address == FX_SFR_HIGH) {
        forget_poll();
        MvxClearIRQ(IRQ_SOURCE_SUPERFX);
        shadow(address) &= ~FX_SFR_HIGH_IRQ;
    }
    return byte;
}

} // namespace

void MvxLatchCounters(bool force)
{
    // Without force, the latch works only while the port's bit is set in RDIO. A reset sets it, so
    // latching is allowed from the start.
    if (!force && !(shadow(RDIO) & WRIO_PORT2))
        return;
    shadow(STAT78) |= STAT78_LATCHED;
    PPU.CountersLatched = true;
    PPU.VCounterLatched = CPU.VCounter;
    PPU.HCounterLatched = dot_of(CPU.Cycles);
}

// The tests go up through the addresses and each relies on those before it: what reaches the sound
// ports' test is known to be at APUIO0 or above. An address that no present chip claims falls
// through to the open bus.
uint8_t MvxGetPPU(uint16_t address)
{
    if (address < APUIO0)
        return read_picture_register(address);
    if (address < WMDATA)
        return read_sound_port(address);
    if (address == WMDATA) {
        forget_poll();
        return read_wram_port();
    }
    if (Settings.Sa1 && address >= FIRST_CARTRIDGE_REGISTER)
        return MvxGetSA1(address);
    if (Settings.SuperFx && address >= FX_WINDOW && address < FX_WINDOW_END)
        return read_superfx(address);
    if (Settings.Srtc && address == SRTC_READ_PORT) {
        forget_poll();
        return MvxGetSRTC(address);
    }
    return OpenBus;
}

} // namespace snes
