#include "cores/snes/system/cpu_registers.h"

#include "cores/snes/chips/sdd1.h"
#include "cores/snes/chips/spc7110.h"
#include "cores/snes/system/controllers.h"
#include "cores/snes/system/cpu_state.h"
#include "cores/snes/system/dma.h"
#include "cores/snes/system/hdma.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/memory.h"
#include "cores/snes/system/ppu_registers.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

// Bits of the status registers; the others show the open bus.
constexpr uint8_t RDNMI_OPEN_BUS = 0x70;
constexpr uint8_t TIMEUP_RAISED = 0x80;
constexpr uint8_t TIMEUP_OPEN_BUS = 0x3F;
constexpr uint8_t HVBJOY_VBLANK = 0x80;
constexpr uint8_t HVBJOY_HBLANK = 0x40; // $4211 shows it too
constexpr uint8_t HVBJOY_OPEN_BUS = 0x3E;
constexpr uint8_t HVBJOY_AUTO_READ = 0x01;

// In lines from the start of V-blank
constexpr int32_t AUTO_READ_LINES = 3;

// A read of $4210 or $4211 that takes effect this soon after the flag rose sees it, but does not
// clear it. A read takes effect 2 cycles into its bus cycle, which is the time these registers see.
constexpr int32_t FLAG_SETTLING_CYCLES = 4;

// Negative during the picture.
int32_t lines_into_vblank()
{
    return CPU.VCounter - (PPU.ScreenHeight + 1);
}

// ---- Timers and the NMI

void update_vtimer()
{
    if (PPU.HTimerEnabled)
        MvxUpdateHTimer();
    else if (!fit_timer_into_line() && PPU.IrqVPosition == CPU.VCounter)
        MvxSetIRQ(IRQ_SOURCE_VTIMER); // on its line, but after its moment
}

// Each enabling of the NMI while $4210 shows an unread V-blank raises it, after the instruction
// that follows.
void raise_late_nmi()
{
    if ((shadow(RDNMI) & RDNMI_VBLANK) && CPU.Cycles >= CPU.VBlankFlagRise) {
        raise_nmi(CPU.Cycles);
        ++CPU.NmiCountdown; // this instruction's poll sees it, and lets one more run
    }
}

// Both switches are in place before the V timer is looked at: with V alone on its line, the IRQ
// comes at once; with H as well, at H's moment.
void write_nmitimen(uint8_t byte)
{
    const bool vtimer_was_on = PPU.VTimerEnabled;
    const bool htimer_was_on = PPU.HTimerEnabled;
    PPU.VTimerEnabled = byte & NMITIMEN_VTIMER;
    PPU.HTimerEnabled = byte & NMITIMEN_HTIMER;
    if (!PPU.HTimerEnabled)
        PPU.HTimerPosition = Settings.LineCycles + 1;
    else if (!htimer_was_on)
        PPU.HTimerPosition = htimer_position();
    fit_timer_into_line();
    if (PPU.VTimerEnabled && !vtimer_was_on && !PPU.HTimerEnabled &&
        PPU.IrqVPosition == CPU.VCounter)
        MvxSetIRQ(IRQ_SOURCE_VTIMER);

    if (!PPU.HTimerEnabled && !PPU.VTimerEnabled && !Settings.KeepTimerIrq)
        MvxClearIRQ(IRQ_SOURCE_TIMERS);
    if (byte & ~shadow(NMITIMEN) & NMITIMEN_NMI)
        raise_late_nmi();
}

// Writes half of a 9-bit timer position and says whether it changed.
bool set_timer_position(uint16_t &position, uint8_t byte, bool high)
{
    const uint16_t old = position;
    position = high ? (byte & 1) << 8 | (old & 0xFF) : (old & 0x100) | byte;
    return position != old;
}

// Whether a read now is within the settling time of a flag that rose at `rise`.
bool settling(int32_t rise)
{
    return CPU.Cycles < rise + FLAG_SETTLING_CYCLES;
}

uint8_t hblank_bit()
{
    return CPU.Cycles >= Settings.HBlankStart ? HVBJOY_HBLANK : 0;
}

uint8_t REGISTER_4212()
{
    const int32_t lines = lines_into_vblank();
    if (lines < 0)
        return hblank_bit();
    return hblank_bit() | HVBJOY_VBLANK | (lines < AUTO_READ_LINES ? HVBJOY_AUTO_READ : 0);
}

// ---- $4200-$421F

// The I/O port's line falls as the write's bus cycle ends, and the counters latch then.
void latch_at_end_of_write()
{
    CPU.Cycles += FAST_CYCLE;
    MvxLatchCounters(false);
    CPU.Cycles -= FAST_CYCLE;
}

void write_wrio(uint8_t byte)
{
    if (!(byte & WRIO_PORT2))
        latch_at_end_of_write(); // only if the line was high
    shadow(RDIO) = byte;
}

void divide(uint8_t divisor)
{
    const uint16_t dividend = shadow_word(WRDIVL);
    set_shadow_word(RDDIV, divisor ? dividend / divisor : 0xFFFF);
    set_shadow_word(RDMPY, divisor ? dividend % divisor : dividend);
}

void write_memsel(uint8_t byte)
{
    if (((byte ^ shadow(MEMSEL)) & 1) == 0)
        return;
    CPU.FastRomSpeed = byte & 1 ? FAST_CYCLE : SLOW_CYCLE;
    FixROMSpeed();
}

void write_control_register(uint8_t byte, uint16_t address)
{
    switch (address) {
    case NMITIMEN:
        return write_nmitimen(byte);
    case WRIO:
        return write_wrio(byte);
    case WRMPYB:
        return set_shadow_word(RDMPY, shadow(WRMPYA) * byte);
    case WRDIVB:
        return divide(byte);
    case HTIMEL:
    case HTIMEH:
        if (set_timer_position(PPU.IrqHPosition, byte, address == HTIMEH))
            MvxUpdateHTimer();
        return;
    case VTIMEL:
    case VTIMEH:
        if (set_timer_position(PPU.IrqVPosition, byte, address == VTIMEH) && PPU.VTimerEnabled)
            update_vtimer();
        return;
    case MDMAEN:
        return start_dma(byte);
    case HDMAEN:
        IPPU.HdmaChannels = running_hdma_channels(byte);
        return follow_hdma_channels();
    case MEMSEL:
        return write_memsel(byte);
    case TIMEUP:
        return MvxClearIRQ(IRQ_SOURCE_TIMERS);
    default:
        return;
    }
}

uint8_t read_status_register(uint16_t address)
{
    switch (address) {
    case RDNMI: {
        note_poll_until(CPU.VBlankFlagRise);
        uint8_t flag = shadow(RDNMI) & RDNMI_VBLANK;
        if (CPU.Cycles < CPU.VBlankFlagRise)
            flag = 0; // it rises later in this cycle
        else if (!settling(CPU.VBlankFlagRise))
            shadow(RDNMI) = Model->Cpu;
        return flag | (OpenBus & RDNMI_OPEN_BUS) | Model->Cpu;
    }
    case TIMEUP: {
        forget_poll();
        const uint8_t flag = CPU.IrqSources & IRQ_SOURCE_TIMERS ? TIMEUP_RAISED : 0;
        if (!settling(CPU.TimerFlagRise))
            MvxClearIRQ(IRQ_SOURCE_TIMERS);
        return flag | hblank_bit() | (OpenBus & TIMEUP_OPEN_BUS);
    }
    case HVBJOY:
        note_poll_until(Settings.HBlankStart); // its other bits change at a line's end
        return REGISTER_4212() | (OpenBus & HVBJOY_OPEN_BUS);
    default:
        return shadow(address);
    }
}

// ---- The chips' windows

void write_chip_register(uint8_t byte, uint16_t address)
{
    if (Settings.Spc7110)
        MvxSetSPC7110(byte, address);
    else if (Settings.Sdd1 && address >= SDD1_BANKS && address < SDD1_REGISTERS_END)
        MvxSetSDD1MemoryMap(address - SDD1_BANKS, byte & 7);
}

uint8_t read_chip_register(uint16_t address)
{
    if (Settings.Spc7110) {
        forget_poll();
        return MvxGetSPC7110(address);
    }
    return Settings.Sdd1 && address < SDD1_REGISTERS_END ? shadow(address) : OpenBus;
}

bool is_dma_register(uint16_t address)
{
    return address >= DMA_REGISTERS && address < DMA_REGISTERS_END;
}

} // namespace

void MvxSetCPU(uint8_t byte, uint16_t address)
{
    if (is_dma_register(address))
        return write_dma_register(byte, address);

    if (address < NMITIMEN) {
        CPU.Cycles += FAST_CYCLE; // the pad ports take twice as long as other registers
        if (address == JOYSER0)
            write_pad_strobe(byte);
    } else if (address < HVBJOY) {
        write_control_register(byte, address);
    } else if (address < CPU_REGISTERS_END) {
        return; // read-only
    } else if (address >= CHIP_REGISTERS) {
        write_chip_register(byte, address);
    }
    shadow(address) = address == RDNMI ? Model->Cpu : byte;
}

uint8_t MvxGetCPU(uint16_t address)
{
    if (address >= RDNMI && address < CPU_REGISTERS_END)
        return read_status_register(address);
    if (is_dma_register(address))
        return read_dma_register(address);
    if (address >= CHIP_REGISTERS)
        return read_chip_register(address);
    if (address < NMITIMEN)
        CPU.Cycles += FAST_CYCLE;
    if (address != JOYSER0 && address != JOYSER1)
        return OpenBus;
    forget_poll();
    return read_pad_port(address - JOYSER0);
}

} // namespace snes
