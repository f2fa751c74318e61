// The events of a scanline: the start of H-blank, the H timer, and the line's end with all that
// depends on the new line's number.
#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/superfx.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/system/controllers.h"
#include "cores/snes/system/hdma.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/ppu_ports.h"
#include "cores/snes/system/registers.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr int32_t FIRST_VISIBLE_LINE = 1;
constexpr int32_t AUTO_READ_DELAY = 2; // lines into V-blank

void schedule(ScanlineEvent kind, int32_t cycle)
{
    CPU.NextEventKind = kind;
    CPU.NextEventCycle = cycle;
}

bool htimer_armed_on_this_line()
{
    return PPU.HTimerEnabled && (!PPU.VTimerEnabled || CPU.VCounter == PPU.IrqVPosition);
}

// Schedules one of the two fixed events, or the H timer if that lies between the event just
// handled and it.
void reschedule(ScanlineEvent fixed)
{
    const int32_t cycle = fixed == EVENT_LINE_END ? Settings.LineCycles : Settings.HBlankStart;
    const int32_t timer = PPU.HTimerPosition;
    if (!htimer_armed_on_this_line() || timer >= cycle || timer <= CPU.NextEventCycle)
        schedule(fixed, cycle);
    else if (timer < Settings.HBlankStart)
        schedule(EVENT_HTIMER_BEFORE_HBLANK, timer);
    else
        schedule(EVENT_HTIMER_AFTER_HBLANK, timer);
}

void wrap_frame()
{
    ++ICPU.FrameCount;
    CPU.VCounter = 0;
    CPU.NmiRaised = false;
    CPU.Flags |= FRAME_DONE_FLAG;
    shadow(STAT78) ^= STAT78_FIELD;
    PPU.ObjRangeTimeOver = 0;
    PPU.CountersLatched = false;
    MvxStartHDMA();
}

void start_vblank()
{
    MvxEndScreenRefresh();
    IPPU.MaxBrightness = PPU.Brightness;
    IPPU.HdmaChannels = 0;
    PPU.ForcedBlanking = shadow(INIDISP) & INIDISP_FORCED_BLANK;
    if (!PPU.ForcedBlanking)
        reload_oam_address();
    shadow(RDNMI) = Model->Cpu | RDNMI_VBLANK;
    if (shadow(NMITIMEN) & NMITIMEN_NMI)
        raise_nmi();
}

void start_picture()
{
    CPU.Flags &= ~NMI_PENDING_FLAG;
    shadow(RDNMI) = Model->Cpu;
    MvxStartScreenRefresh();
}

void end_line()
{
    if (Settings.SuperFx)
        MvxSuperFXExec();
    CPU.Cycles -= Settings.LineCycles;
    MvxAPUEndLine(Settings.LineCycles);
    CPU.NextEventCycle = -1;
    ++ICPU.LineCount;
    if (++CPU.VCounter >= lines_per_frame())
        wrap_frame();

    const int32_t line = CPU.VCounter;
    const int32_t vblank_line = PPU.ScreenHeight + FIRST_VISIBLE_LINE;
    if (PPU.VTimerEnabled && !PPU.HTimerEnabled && line == PPU.IrqVPosition)
        MvxSetIRQ(IRQ_SOURCE_VTIMER);
    if (line == vblank_line)
        start_vblank();
    if (line == vblank_line + AUTO_READ_DELAY)
        MvxUpdateJoypads();
    if (line == FIRST_VISIBLE_LINE)
        start_picture();
    if (line >= FIRST_VISIBLE_LINE && line < vblank_line)
        RenderLine(line - FIRST_VISIBLE_LINE);
    MvxAPUStepTimers(line);
}

// Each event in a function of its own, so that one saves no more registers than it needs.
[[gnu::noinline]] void start_hblank()
{
    if (IPPU.HdmaChannels != 0 && CPU.VCounter <= PPU.ScreenHeight)
        IPPU.HdmaChannels = MvxDoHDMA(IPPU.HdmaChannels);
    reschedule(EVENT_LINE_END);
}

[[gnu::noinline]] void start_line()
{
    end_line();
    reschedule(EVENT_HBLANK_START);
}

} // namespace

void MvxDoHBlankProcessing()
{
    ++CPU.IdleLoopCounter;
    switch (const ScanlineEvent event = CPU.NextEventKind) {
    case EVENT_HBLANK_START:
        return start_hblank();
    case EVENT_LINE_END:
        return start_line();
    case EVENT_HTIMER_BEFORE_HBLANK:
    case EVENT_HTIMER_AFTER_HBLANK:
        if (htimer_armed_on_this_line())
            MvxSetIRQ(IRQ_SOURCE_HTIMER);
        return reschedule(event == EVENT_HTIMER_AFTER_HBLANK ? EVENT_LINE_END : EVENT_HBLANK_START);
    }
}

void MvxUpdateHTimer()
{
    if (!PPU.HTimerEnabled)
        return;
    int32_t timer = PPU.IrqHPosition * Settings.LineCycles / DOTS_PER_LINE;
    if (timer == Settings.LineCycles || timer == Settings.HBlankStart)
        --timer; // it must not coincide with a fixed event
    PPU.HTimerPosition = timer;
    if (!htimer_armed_on_this_line())
        return;

    const bool ahead = timer >= CPU.Cycles;
    if (CPU.NextEventKind == EVENT_LINE_END || CPU.NextEventKind == EVENT_HTIMER_AFTER_HBLANK) {
        if (ahead)
            schedule(EVENT_HTIMER_AFTER_HBLANK, timer);
        else
            schedule(EVENT_LINE_END, Settings.LineCycles);
    } else if (ahead && timer <= Settings.HBlankStart) {
        schedule(EVENT_HTIMER_BEFORE_HBLANK, timer);
    } else {
        schedule(EVENT_HBLANK_START, Settings.HBlankStart);
    }
}

} // namespace snes
