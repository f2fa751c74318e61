// The console processor's place in time: program counter, cycle counter, scanline, the next
// scanline event and the interrupt lines. Its programmer-visible registers are in cpu/cpu.h.
#pragma once

#include <cstdint>

namespace snes {

// Bits of MainCpuState::Flags. While none is set the main loop tests nothing else.
constexpr uint32_t STOPPED_FLAG = 0x01;
constexpr uint32_t FRAME_DONE_FLAG = 0x10;
constexpr uint32_t DMA_RUNNING_FLAG = 0x20;  // a general DMA transfer holds the processor: dma.h
constexpr uint32_t OLD_I_POLLED_FLAG = 0x40; // the last instruction polled with I as it was before
constexpr uint32_t NMI_PENDING_FLAG = 0x80;
constexpr uint32_t CODE_IN_DEVICE_FLAG = 0x200; // the program counter is not in memory: cpu.h
constexpr uint32_t IRQ_PENDING_FLAG = 0x800;    // the IRQ line is high
constexpr uint32_t IRQ_DROPPED_FLAG = 0x1000;   // it fell after a poll that saw it: CPU.IrqDropped

// Bits of MainCpuState::IrqSources.
constexpr uint8_t IRQ_SOURCE_HTIMER = 0x01;
constexpr uint8_t IRQ_SOURCE_VTIMER = 0x02;
constexpr uint8_t IRQ_SOURCE_SUPERFX = 0x04;
constexpr uint8_t IRQ_SOURCE_SA1_DMA = 0x20;
constexpr uint8_t IRQ_SOURCE_SA1 = 0x80;
constexpr uint8_t IRQ_SOURCE_TIMERS = IRQ_SOURCE_HTIMER | IRQ_SOURCE_VTIMER;

// Master cycles of one bus access or internal operation.
constexpr int32_t FAST_CYCLE = 6;
constexpr int32_t SLOW_CYCLE = 8;

// Once a line the work RAM is refreshed: the bus is taken from the processor, and from a DMA
// transfer, for 40 master cycles from about dot 134.5. HDMA is not held.
constexpr int32_t REFRESH_START = 538;
constexpr int32_t REFRESH_CYCLES = 40;

// The processor polls its interrupt lines as the last bus cycle of an instruction begins, and
// takes what it saw once the instruction is over. The NMI is then taken at once, unless a title
// needs it this many instructions later.
constexpr int32_t STANDARD_NMI_DELAY = 1;
// A line that has not risen on this line or the last.
constexpr int32_t LONG_AGO = -(1 << 20);
// A polled value that stays until the next scanline event.
constexpr int32_t NO_CHANGE = 1 << 20;

// The events of a line, as stored in a state. The timer's, which also serve the V timer alone, are
// named for the fixed event that follows them.
enum ScanlineEvent : uint8_t {
    EVENT_HBLANK_START,
    EVENT_LINE_END,
    EVENT_HTIMER_BEFORE_HBLANK, // and after the refresh
    EVENT_HTIMER_AFTER_HBLANK,
    EVENT_REFRESH, // of the work RAM, which holds the processor and a DMA transfer
    EVENT_HTIMER_BEFORE_REFRESH,
    SCANLINE_EVENT_COUNT,
};

struct MainCpuState {
    uint32_t Flags = 0;

    // Code is fetched from PCBase[PC], past the memory map. Only a jump changes the base.
    const uint8_t *PCBase = nullptr;
    uint16_t PC = 0;
    int32_t FetchSpeed = SLOW_CYCLE;
    int32_t FastRomSpeed = SLOW_CYCLE;

    int32_t Cycles = 0;         // where the next bus cycle begins
    int32_t PollCycle = 0;      // where the running instruction's last bus cycle so far began
    int32_t NextEventCycle = 0; // -1 while a new line is set up
    ScanlineEvent NextEventKind = EVENT_HBLANK_START;
    bool WatchingForHdma = false; // the handlers keep where they pass the next event: cpu.h
    int32_t VCounter = 0;

    // Idle-loop detection. The two addresses are compared, never followed.
    const uint8_t *OpcodeStart = nullptr;
    const uint8_t *IdleLoopAddress = nullptr; // the last poll with no write or count after it
    uint32_t IdleLoopCounter = 0;
    bool PollBranchSkip = false; // the next backward branch falls through

    // Each line stamped with the cycle where it rose, on the current line's scale; a poll that
    // begins at or after it sees it.
    uint8_t IrqSources = 0;
    bool WaitingForIrq = false;
    bool NmiRaised = false;                // in this V-blank
    int32_t NmiDelay = STANDARD_NMI_DELAY; // instructions from the poll that sees the NMI
    int32_t NmiCountdown = 0;
    int32_t NmiLine = LONG_AGO;
    int32_t IrqLine = LONG_AGO;
    int32_t IrqDropped = LONG_AGO;  // where the bus cycle began that cleared the last IRQ source
    bool IrqDisabledAtPoll = false; // with OLD_I_POLLED_FLAG

    // Where the $4210 and $4211 flags rose: a read just after that sees them and leaves them set.
    int32_t VBlankFlagRise = LONG_AGO;
    int32_t TimerFlagRise = LONG_AGO;

    // A polling loop's last read, and where the turn before this one ended, for the idle-loop skip;
    // and the first moment, before the next event, at which a value that the reads of the turn in
    // progress returned changes, if one does.
    int32_t IdleLoopReadCycle = LONG_AGO;
    int32_t IdleLoopTurnEnd = LONG_AGO;
    int32_t IdleLoopChange = NO_CHANGE;

    bool InDma = false; // a piece of DMA or HDMA runs: bus accesses cost no cycles
    bool SramModified = false;
    bool BrkSeen = false;
    bool InterleaveRetry = false; // the loader converted an interleaved image
};

inline MainCpuState CPU;

// The last byte seen on the data bus, which unmapped addresses read as. The SA-1 shares it.
inline uint8_t OpenBus;

// A processor that waits in WAI sees a line as it rises.
inline void wake_for(int32_t line)
{
    if (CPU.WaitingForIrq && CPU.PollCycle < line)
        CPU.PollCycle = line;
}

// Ends a WAI, which leaves the program counter on its own opcode while it waits.
inline void leave_wai()
{
    if (CPU.WaitingForIrq) {
        CPU.WaitingForIrq = false;
        ++CPU.PC;
    }
}

// Raises IRQ sources, whose line rises at `line` (by default now). A waiting processor wakes at
// once, whether or not I lets it take the IRQ.
inline void MvxSetIRQ(uint8_t sources, int32_t line)
{
    if (!(CPU.Flags & IRQ_PENDING_FLAG) || CPU.IrqSources == 0)
        CPU.IrqLine = line;
    CPU.IrqSources |= sources;
    CPU.Flags |= IRQ_PENDING_FLAG;
    wake_for(CPU.IrqLine);
    leave_wai();
}

inline void MvxSetIRQ(uint8_t sources)
{
    MvxSetIRQ(sources, CPU.Cycles);
}

// Drops IRQ sources, and the line with the last of them. A poll that saw it high has seen it: the
// main loop judges whether that was the last instruction's.
inline void MvxClearIRQ(uint8_t sources)
{
    CPU.IrqSources &= ~sources;
    if (CPU.IrqSources != 0 || !(CPU.Flags & IRQ_PENDING_FLAG))
        return;
    CPU.Flags &= ~IRQ_PENDING_FLAG;
    if (CPU.IrqLine <= CPU.PollCycle) {
        CPU.Flags |= IRQ_DROPPED_FLAG;
        CPU.IrqDropped = CPU.PollCycle;
    }
}

// Raises the NMI, whose line rises at `line`.
inline void raise_nmi(int32_t line)
{
    CPU.NmiRaised = true;
    CPU.Flags |= NMI_PENDING_FLAG;
    CPU.NmiCountdown = CPU.NmiDelay;
    CPU.NmiLine = line;
    wake_for(line);
}

// Notes that the running instruction polls something, so a branch back to it may be a wait; and
// when the read looked.
inline void note_poll_at(int32_t cycle)
{
    CPU.IdleLoopAddress = CPU.OpcodeStart;
    CPU.IdleLoopReadCycle = cycle;
}

inline void note_poll()
{
    note_poll_at(CPU.Cycles);
}

// Notes a poll of a register whose value changes at `change`, on the current line, where that
// lies ahead: a skip of the loop's turns stops before it.
inline void note_poll_until(int32_t change)
{
    note_poll();
    if (change > CPU.Cycles && change < CPU.IdleLoopChange)
        CPU.IdleLoopChange = change;
}

// A polling loop's turn begins at `cycle`, or at a moment that cannot be measured (LONG_AGO):
// nothing that its reads return has been seen to change yet.
inline void begin_polling_turn(int32_t cycle)
{
    CPU.IdleLoopTurnEnd = cycle;
    CPU.IdleLoopChange = NO_CHANGE;
}

// A loop that takes bytes from a port, or asks another processor, does more than wait: skipping
// its turns would lose what it reads between events.
inline void forget_poll()
{
    CPU.IdleLoopAddress = nullptr;
}

} // namespace snes
