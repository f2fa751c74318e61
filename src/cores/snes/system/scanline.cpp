// The events of a scanline: the refresh of the work RAM, the start of H-blank, the timer IRQ, and
// the line's end with all that depends on the new line's number.
#include <algorithm>

#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/superfx.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/cpu/sa1_cpu.h"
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

// The timer IRQ rises a little after the beam meets its place: 3.5 dots after H reaches HTIME,
// and with the V timer alone 2.5 dots into line VTIME.
constexpr int32_t HTIMER_DELAY = 14;
constexpr int32_t VTIMER_ONLY_CYCLE = 10;

void schedule(ScanlineEvent kind, int32_t cycle)
{
    CPU.NextEventKind = kind;
    CPU.NextEventCycle = cycle;
}

// The fixed events come in this order: the refresh, H-blank and the line's end.
int32_t cycle_of(ScanlineEvent fixed)
{
    if (fixed == EVENT_REFRESH)
        return REFRESH_START;
    return fixed == EVENT_LINE_END ? Settings.LineCycles : Settings.HBlankStart;
}

// The fixed event that an event leads to: itself, or the one after the timer.
ScanlineEvent fixed_event_of(ScanlineEvent kind)
{
    switch (kind) {
    case EVENT_HTIMER_BEFORE_REFRESH:
        return EVENT_REFRESH;
    case EVENT_HTIMER_BEFORE_HBLANK:
        return EVENT_HBLANK_START;
    case EVENT_HTIMER_AFTER_HBLANK:
        return EVENT_LINE_END;
    default:
        return kind;
    }
}

ScanlineEvent timer_before(ScanlineEvent fixed)
{
    if (fixed == EVENT_REFRESH)
        return EVENT_HTIMER_BEFORE_REFRESH;
    return fixed == EVENT_LINE_END ? EVENT_HTIMER_AFTER_HBLANK : EVENT_HTIMER_BEFORE_HBLANK;
}

bool timer_armed_on_this_line()
{
    return (PPU.HTimerEnabled || PPU.VTimerEnabled) &&
           (!PPU.VTimerEnabled || CPU.VCounter == PPU.IrqVPosition);
}

int32_t timer_cycle()
{
    return PPU.HTimerEnabled ? PPU.HTimerPosition : VTIMER_ONLY_CYCLE;
}

[[gnu::noinline]] void reschedule_with_timer(ScanlineEvent fixed, int32_t cycle)
{
    const int32_t timer = timer_cycle();
    if (timer_armed_on_this_line() && timer > CPU.NextEventCycle && timer < cycle)
        schedule(timer_before(fixed), timer);
    else
        schedule(fixed, cycle);
}

// Schedules the fixed event, or the timer if that lies between the event just handled and it.
[[gnu::always_inline]] inline void reschedule(ScanlineEvent fixed)
{
    const int32_t cycle = cycle_of(fixed);
    if (PPU.HTimerEnabled || PPU.VTimerEnabled) [[unlikely]]
        return reschedule_with_timer(fixed, cycle);
    schedule(fixed, cycle);
}

[[gnu::noinline]] void wrap_frame()
{
    ++ICPU.FrameCount;
    CPU.VCounter = 0;
    CPU.NmiRaised = false;
    CPU.Flags |= FRAME_DONE_FLAG;
    shadow(STAT78) ^= STAT78_FIELD;
    PPU.ObjRangeTimeOver = 0;
    PPU.CountersLatched = false;
    shadow(RDNMI) = Model->Cpu; // V-blank is over
    MvxStartHDMA();
}

[[gnu::noinline]] void start_vblank()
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
    reschedule(EVENT_REFRESH);
}

void raise_timer_irq(ScanlineEvent event)
{
    // A timer moved or switched since its event was scheduled is not due here.
    if (timer_armed_on_this_line() && CPU.NextEventCycle == timer_cycle())
        MvxSetIRQ(PPU.HTimerEnabled ? IRQ_SOURCE_HTIMER : IRQ_SOURCE_VTIMER);
    reschedule(fixed_event_of(event));
}

[[gnu::noinline]] void refresh_memory()
{
    CPU.Cycles += REFRESH_CYCLES;
    if (Settings.Sa1) [[unlikely]]
        MvxSA1ExecuteDuringSleep(REFRESH_CYCLES);
    reschedule(EVENT_HBLANK_START);
}

} // namespace

void pass_refresh_with_timer()
{
    reschedule_with_timer(EVENT_HBLANK_START, Settings.HBlankStart);
}

void MvxDoHBlankProcessing()
{
    // The refresh changes nothing that a program polls, so a loop that polls is not given more
    // turns to see it.
    const ScanlineEvent event = CPU.NextEventKind;
    if (event == EVENT_REFRESH)
        return refresh_memory();
    ++CPU.IdleLoopCounter;
    switch (event) {
    case EVENT_HBLANK_START:
        return start_hblank();
    case EVENT_LINE_END:
        return start_line();
    default:
        return raise_timer_irq(event);
    }
}

bool fit_timer_into_line()
{
    const ScanlineEvent fixed = fixed_event_of(CPU.NextEventKind);
    const int32_t timer = timer_cycle();
    const bool ahead = timer_armed_on_this_line() && timer >= CPU.Cycles;
    if (ahead && timer < cycle_of(fixed))
        schedule(timer_before(fixed), timer);
    else
        schedule(fixed, cycle_of(fixed));
    return ahead && timer < Settings.LineCycles;
}

int16_t htimer_position()
{
    int32_t timer = PPU.IrqHPosition * Settings.LineCycles / DOTS_PER_LINE;
    if (timer < Settings.LineCycles)
        timer = std::min(timer + HTIMER_DELAY, Settings.LineCycles - 1);
    for (const ScanlineEvent fixed : {EVENT_REFRESH, EVENT_HBLANK_START, EVENT_LINE_END}) {
        if (timer == cycle_of(fixed))
            --timer; // where a fixed event is, it would be passed over
    }
    return static_cast<int16_t>(timer);
}

void MvxUpdateHTimer()
{
    if (!PPU.HTimerEnabled)
        return;
    PPU.HTimerPosition = htimer_position();
    fit_timer_into_line();
}

} // namespace snes
