// The events of a scanline: the refresh of the work RAM, the start of H-blank, the timer IRQ, and
// the line's end with all that depends on the new line's number.
#include <algorithm>
#include <climits>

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

// $4210's flag rises 2 cycles into V-blank, the NMI line 4 cycles after it; so for the timer's
// flag in $4211 and the IRQ line. The timer's flag rises 3.5 dots after H reaches HTIME, and with
// the V timer alone 2.5 dots into line VTIME.
constexpr int32_t VBLANK_FLAG_CYCLE = 2;
constexpr int32_t LINE_AFTER_FLAG = 4;
constexpr int32_t HTIMER_DELAY = 14;
constexpr int32_t VTIMER_ONLY_CYCLE = 10;
constexpr int32_t NO_TIMER = INT32_MAX;

// In an NTSC frame without interlace whose field bit is set, line 240 lacks the two long dots.
constexpr int32_t SHORT_LINE = 240;
constexpr int32_t SHORT_LINE_SAVING = 4;

constexpr uint16_t LAST_DOT = DOTS_PER_LINE - 1;

bool odd_field()
{
    return shadow(STAT78) & STAT78_FIELD;
}

bool interlaced()
{
    return shadow(SETINI) & SETINI_INTERLACE;
}

bool is_short(int32_t line)
{
    return line == SHORT_LINE && !Settings.Pal && !interlaced() && odd_field();
}

int32_t cycles_of_line(int32_t line)
{
    return Settings.LineCycles - (is_short(line) ? SHORT_LINE_SAVING : 0);
}

// A frame's first line has HDMA's set-up before the refresh, under the same event.
int32_t hdma_cycle()
{
    return HdmaSetUpDue ? hdma_set_up_moment() : hdma_moment();
}

// The fixed events come in this order: the refresh, HDMA and the line's end.
int32_t cycle_of(ScanlineEvent fixed)
{
    if (fixed == EVENT_REFRESH)
        return REFRESH_START;
    return fixed == EVENT_LINE_END ? current_line_cycles() : hdma_cycle();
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

// HDMA can come between an instruction's cycles only where it is the next event. The handlers
// that watch for it are chosen from the event before it on, which an instruction may meet on its
// way: a timer, or the frame's last line end, which HDMA's set-up follows closely.
[[gnu::always_inline]] inline bool hdma_may_come_next(ScanlineEvent kind)
{
    switch (fixed_event_of(kind)) {
    case EVENT_HBLANK_START:
        return HdmaSetUpDue || IPPU.HdmaChannels != 0;
    case EVENT_LINE_END: // the shortest frame's last line first, which no other line passes
        return CPU.VCounter + 1 >= NTSC_LINES && CPU.VCounter + 1 >= lines_per_frame();
    default:
        return false;
    }
}

[[gnu::always_inline]] inline void schedule(ScanlineEvent kind, int32_t cycle)
{
    CPU.NextEventKind = kind;
    CPU.NextEventCycle = cycle;
    watch_for_hdma(hdma_may_come_next(kind));
}

ScanlineEvent timer_before(ScanlineEvent fixed)
{
    if (fixed == EVENT_REFRESH)
        return EVENT_HTIMER_BEFORE_REFRESH;
    return fixed == EVENT_LINE_END ? EVENT_HTIMER_AFTER_HBLANK : EVENT_HTIMER_BEFORE_HBLANK;
}

bool vtimer_meets(int32_t line)
{
    return !PPU.VTimerEnabled || line == PPU.IrqVPosition;
}

// The H timer's moment on this line after `after`. Where it lies past the end of its line it
// comes early in the next, but not after the short line, nor into a new frame, nor for the last
// dot of a line that has it only in name.
int32_t htimer_cycle_after(int32_t after)
{
    const int32_t timer = PPU.HTimerPosition;
    if (PPU.IrqHPosition > LAST_DOT)
        return NO_TIMER;
    const int32_t line = CPU.VCounter;
    if (timer < current_line_cycles() && timer > after && vtimer_meets(line))
        return timer;
    const int32_t last = line - 1;
    if (last < 0 || !vtimer_meets(last) || (PPU.IrqHPosition == LAST_DOT && is_short(last)))
        return NO_TIMER;
    const int32_t carried = timer - cycles_of_line(last);
    return carried >= 0 && carried > after ? carried : NO_TIMER;
}

// Where the timer that is on raises its flag next on this line, after `after`.
int32_t timer_cycle_after(int32_t after)
{
    if (PPU.HTimerEnabled)
        return htimer_cycle_after(after);
    if (PPU.VTimerEnabled && CPU.VCounter == PPU.IrqVPosition && VTIMER_ONLY_CYCLE > after)
        return VTIMER_ONLY_CYCLE;
    return NO_TIMER;
}

// Schedules the fixed event at `cycle`, or the timer where that comes after `after` and before it.
// Returns the timer's moment.
[[gnu::noinline]] int32_t schedule_fixed_or_timer(ScanlineEvent fixed, int32_t cycle, int32_t after)
{
    const int32_t timer = timer_cycle_after(after);
    if (timer < cycle)
        schedule(timer_before(fixed), timer);
    else
        schedule(fixed, cycle);
    return timer;
}

// HDMA has work on this line: its set-up, or a channel that runs. A line without it has no event
// for it.
bool hdma_due()
{
    return HdmaSetUpDue || IPPU.HdmaChannels != 0;
}

// The fixed event that comes next where the line's order leads to `fixed`: H-blank's HDMA only
// where it has work. Channels that begin later bring it back (follow_hdma_channels).
ScanlineEvent fixed_event_after(ScanlineEvent fixed)
{
    return fixed == EVENT_HBLANK_START && !hdma_due() ? EVENT_LINE_END : fixed;
}

// Schedules the fixed event, or the timer if that lies between the event just handled and it.
[[gnu::always_inline]] inline void reschedule(ScanlineEvent order)
{
    const ScanlineEvent fixed = fixed_event_after(order);
    const int32_t cycle = cycle_of(fixed);
    if (PPU.HTimerEnabled || PPU.VTimerEnabled) [[unlikely]] {
        schedule_fixed_or_timer(fixed, cycle, CPU.NextEventCycle);
        return;
    }
    schedule(fixed, cycle);
}

// The stamps of time that outlive a line move onto the new line's scale. Each is named, not taken
// from a list of pointers, so that it is reached at its place in the record.
void move_stamps(int32_t cycles)
{
    const auto move = [cycles](int32_t &stamp) { stamp = std::max(stamp - cycles, LONG_AGO); };
    move(CPU.PollCycle);
    move(CPU.NmiLine);
    move(CPU.IrqLine);
    move(CPU.IrqDropped);
    move(CPU.VBlankFlagRise);
    move(CPU.TimerFlagRise);
    move(CPU.IdleLoopReadCycle);
    move(CPU.IdleLoopTurnEnd);
    CPU.IdleLoopChange = NO_CHANGE; // a polling loop's turn is looked at again after the event
}

// Time that the bus is taken from the processor at `cycle`. Where its instruction had a bus cycle
// after that moment, that cycle began the later.
void hold_processor(int32_t cycle, int32_t cycles)
{
    if (CPU.PollCycle >= cycle)
        CPU.PollCycle += cycles;
    CPU.IdleLoopTurnEnd = LONG_AGO; // a polling loop's turn is longer for it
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
    HdmaSetUpDue = true;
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
    CPU.VBlankFlagRise = VBLANK_FLAG_CYCLE;
    if (shadow(NMITIMEN) & NMITIMEN_NMI)
        raise_nmi(VBLANK_FLAG_CYCLE + LINE_AFTER_FLAG);
}

void start_picture()
{
    MvxStartScreenRefresh();
}

void end_line()
{
    if (Settings.SuperFx)
        MvxSuperFXExec();
    const int32_t length = current_line_cycles();
    CPU.Cycles -= length;
    pass_line_on_dma_clock(length);
    move_stamps(length);
    MvxAPUEndLine(length);
    CPU.NextEventCycle = -1;
    ++ICPU.LineCount;
    if (++CPU.VCounter >= frame_lines())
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

// HDMA's work, `serve`, from where the processor stopped for it: what the processor did after
// that, up to now, comes as much later as HDMA held it. A transfer of $420B, which holds the
// processor, stands now at the end of its byte in progress.
template <typename Serve> void serve_hdma(Serve serve)
{
    const int32_t now = CPU.Cycles;
    const int32_t moment = hdma_cycle();
    const int32_t stop =
        CPU.Flags & DMA_RUNNING_FLAG ? now : processor_stop_for_hdma(CPU.NextEventCycle, now);
    CPU.Cycles = stop;
    serve();
    HdmaHeldCycle = 0;
    const int32_t held = CPU.Cycles - stop;
    CPU.Cycles = now + held;
    hold_processor(moment, held);
}

// Each event in a function of its own, so that one saves no more registers than it needs.
[[gnu::noinline]] void start_hblank()
{
    if (HdmaSetUpDue) {
        serve_hdma(MvxStartHDMA);
        return reschedule(EVENT_REFRESH);
    }
    if (IPPU.HdmaChannels != 0 && CPU.VCounter <= PPU.ScreenHeight)
        serve_hdma([] { IPPU.HdmaChannels = MvxDoHDMA(IPPU.HdmaChannels); });
    reschedule(EVENT_LINE_END);
}

[[gnu::noinline]] void start_line()
{
    end_line();
    reschedule(HdmaSetUpDue ? EVENT_HBLANK_START : EVENT_REFRESH);
}

void raise_timer_irq(ScanlineEvent event)
{
    // A timer moved or switched since its event was scheduled is not due here.
    const int32_t cycle = CPU.NextEventCycle;
    if (timer_cycle_after(cycle - 1) == cycle) {
        CPU.TimerFlagRise = cycle;
        MvxSetIRQ(PPU.HTimerEnabled ? IRQ_SOURCE_HTIMER : IRQ_SOURCE_VTIMER,
                  cycle + LINE_AFTER_FLAG);
    }
    reschedule(fixed_event_of(event));
}

[[gnu::noinline]] void refresh_memory()
{
    CPU.Cycles += REFRESH_CYCLES;
    hold_processor(REFRESH_START, REFRESH_CYCLES);
    if (Settings.Sa1) [[unlikely]]
        MvxSA1ExecuteDuringSleep(REFRESH_CYCLES);
    reschedule(EVENT_HBLANK_START);
}

} // namespace

void run_events_before_access(int32_t effect)
{
    for (;;) {
        const int32_t due = CPU.NextEventCycle;
        if (due > CPU.Cycles + effect)
            return;
        const ScanlineEvent kind = CPU.NextEventKind;
        if (due > CPU.Cycles && (kind == EVENT_REFRESH || kind == EVENT_HBLANK_START))
            return;
        MvxDoHBlankProcessing();
    }
}

void set_next_event(ScanlineEvent kind, int32_t cycle)
{
    schedule(kind, cycle);
}

void pass_refresh()
{
    reschedule(EVENT_HBLANK_START);
}

void follow_hdma_channels()
{
    // A line end scheduled where no channel ran gives way to the HDMA that has begun.
    const ScanlineEvent kind = CPU.NextEventKind;
    if (fixed_event_of(kind) != EVENT_LINE_END || !hdma_due() || CPU.Cycles >= hdma_cycle())
        return schedule(kind, CPU.NextEventCycle);
    schedule_fixed_or_timer(EVENT_HBLANK_START, hdma_cycle(), CPU.Cycles - 1);
}

namespace {

void handle_event()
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

} // namespace

void MvxDoHBlankProcessing()
{
    handle_event();
    forget_charge_past_event();
}

int32_t current_line_cycles()
{
    return cycles_of_line(CPU.VCounter);
}

int32_t frame_lines()
{
    const int32_t lines = lines_per_frame();
    return interlaced() && !odd_field() ? lines + 1 : lines;
}

bool fit_timer_into_line()
{
    const ScanlineEvent fixed = fixed_event_of(CPU.NextEventKind);
    return schedule_fixed_or_timer(fixed, cycle_of(fixed), CPU.Cycles - 1) != NO_TIMER;
}

int16_t htimer_position()
{
    const int32_t timer = PPU.IrqHPosition * Settings.LineCycles / (DOTS_PER_LINE + 1);
    return static_cast<int16_t>(timer + HTIMER_DELAY);
}

void MvxUpdateHTimer()
{
    if (!PPU.HTimerEnabled)
        return;
    PPU.HTimerPosition = htimer_position();
    fit_timer_into_line();
}

uint16_t dot_of(int32_t cycle)
{
    if (Settings.LineCycles != STANDARD_LINE_CYCLES || is_short(CPU.VCounter)) {
        const int32_t dot = std::max(cycle, 0) * (DOTS_PER_LINE + 1) / Settings.LineCycles;
        return std::min<int32_t>(dot, LAST_DOT);
    }
    // The long dots, 323 and 327, take 6 cycles each.
    constexpr int32_t first_long = 323 * CYCLES_PER_DOT;
    constexpr int32_t second_long = first_long + 6 + 3 * CYCLES_PER_DOT;
    if (cycle < first_long)
        return std::max(cycle, 0) / CYCLES_PER_DOT;
    if (cycle < first_long + 6)
        return 323;
    if (cycle < second_long)
        return 324 + (cycle - first_long - 6) / CYCLES_PER_DOT;
    if (cycle < second_long + 6)
        return 327;
    return std::min<int32_t>(328 + (cycle - second_long - 6) / CYCLES_PER_DOT, LAST_DOT);
}

} // namespace snes
