#include "cores/snes/system/save_state.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/sdd1.h"
#include "cores/snes/chips/spc7110.h"
#include "cores/snes/chips/spc7110_clock.h"
#include "cores/snes/chips/srtc.h"
#include "cores/snes/chips/superfx.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/system/battery.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/dma.h"
#include "cores/snes/system/hdma.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/memory_map.h"
#include "cores/snes/system/ppu_record.h"
#include "cores/snes/system/reset.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/utils/record_io.h"

namespace snes {
namespace {

// A stretch of the state.
template <size_t start, size_t size> struct Section {
    template <size_t next_size> using Next = Section<start + size, next_size>;
    static constexpr size_t begin = start;
    static constexpr size_t end = start + size;
    static auto of(auto state) { return state.template subspan<start, size>(); }
};

constexpr size_t DMA_CHANNEL_SIZE = 22;

using CpuSection = Section<0, 80>;
using RegisterSection = CpuSection::Next<52>;
using PpuSection = RegisterSection::Next<PPU_STATE_SIZE>;
using DmaSection = PpuSection::Next<DMA_CHANNEL_COUNT * DMA_CHANNEL_SIZE>;
using MemorySection =
    DmaSection::Next<VIDEO_RAM_SIZE + WORK_RAM_SIZE + SAVE_RAM_SIZE + REGISTER_SHADOW_SIZE>;
using ApuSection = MemorySection::Next<APU_STATE_SIZE>;
using Sa1Section = ApuSection::Next<SA1_STATE_SIZE>;
using Spc7110Section = Sa1Section::Next<SPC7110_STATE_SIZE>;
using ClockSection = Spc7110Section::Next<SPC7110_CLOCK_SIZE>;
static_assert(ClockSection::end == STATE_SIZE);

// What the SuperFX keeps beyond its window and its RAM lies over the padding at the start of the
// registers.
using SuperFxSection = Section<CpuSection::end, FX_STATE_SIZE>;
static_assert(FX_STATE_SIZE <= 8);

// A game that reads its pads bit by bit may do so before they are next sampled, so their words are
// stored too: over bytes of the register shadow that no read can see.
constexpr size_t SHADOW_START = MemorySection::end - REGISTER_SHADOW_SIZE;
using PadSection = Section<SHADOW_START + 0x40E0, sizeof IPPU.Joypads>;

// The cartridge that the state was taken from: the image's CRC-32 over the padding of the
// processor's record where the current opcode's address once was, and its complement over the
// padding at the end of the registers' record. The zeros that a state written before the mark
// holds there are no pair of the two, and so mark no cartridge.
using GameMarkSection = Section<CpuSection::begin + 20, 4>;
using GameMarkCheckSection = Section<RegisterSection::begin + 48, 4>;

// Where the mark was until it had to make way for the SuperFX: a state of that time, of a game
// without one, is still known by it.
using EarlierGameMarkSection = Section<RegisterSection::begin, 4>;

// No two of the stretches laid over padding may share a byte.
template <typename... Sections> constexpr bool apart()
{
    constexpr std::array<std::pair<size_t, size_t>, sizeof...(Sections)> spans{
        {{Sections::begin, Sections::end}...}};
    for (size_t i = 0; i < spans.size(); ++i) {
        for (size_t j = i + 1; j < spans.size(); ++j) {
            if (spans[i].first < spans[j].second && spans[j].first < spans[i].second)
                return false;
        }
    }
    return true;
}
static_assert(apart<SuperFxSection, GameMarkSection, GameMarkCheckSection, PadSection>());

// Places in the program bank are stored as if its memory lay at this address.
constexpr uint32_t STORED_BANK_BASE = 0x10000;

// Far beyond a line, and whatever may overrun its end.
constexpr int32_t MAX_CYCLES = DMA_CHANNEL_COUNT * (BANK_SIZE + 0x400) * SLOW_CYCLE;
constexpr int32_t MAX_COUNTDOWN = 255;
constexpr int32_t LAST_TIMER_DOT = 511;

// The idle-loop candidate's offset in the program bank; beyond the bank for none.
uint32_t idle_loop_offset()
{
    const uintptr_t offset = block_entry(CPU.IdleLoopAddress) - block_entry(CPU.PCBase);
    return std::min<uintptr_t>(offset, BANK_SIZE);
}

template <typename Io> void transfer_code_places(Io &io, uint32_t &idle_offset)
{
    uint32_t pc = STORED_BANK_BASE + CPU.PC;
    uint32_t base = STORED_BANK_BASE;
    uint32_t idle_loop = idle_offset < BANK_SIZE ? STORED_BANK_BASE + idle_offset : 0;
    io.u32(pc);
    io.u32(base);
    io.padding(4);
    io.u32(idle_loop);
    idle_offset = idle_loop - base;
}

template <typename Io> void transfer_cpu(Io io, uint32_t &idle_offset)
{
    io.u32(CPU.Flags);
    io.boolean(CPU.PollBranchSkip);
    io.boolean(CPU.NmiRaised);
    io.u8(CPU.IrqSources);
    io.boolean(CPU.WaitingForIrq);
    io.u8(DmaQueue.channels); // 0 in states from before transfers took time
    io.u8(CPU.NextEventKind);
    io.u16(DmaQueue.sent);
    transfer_code_places(io, idle_offset);
    io.u32(CPU.IdleLoopCounter);
    io.s32(CPU.Cycles);
    io.s32(CPU.NextEventCycle);
    io.s32(CPU.VCounter);
    for (int32_t derived : {CPU.FetchSpeed, 2 * CPU.FetchSpeed})
        io.s32(derived);
    io.s32(CPU.FastRomSpeed);
    io.boolean(DmaQueue.begun);
    io.u8(DmaQueue.source);
    io.u16(DmaQueue.offset);
    io.boolean(CPU.SramModified);
    io.u8(DmaClockAtLineStart); // 0 in older states, which knew no such clock
    io.pad_to(62);
    int16_t poll = static_cast<int16_t>(std::clamp(CPU.PollCycle, INT16_MIN, INT16_MAX));
    io.s16(poll); // the last instruction's poll, which the next pass judges by
    CPU.PollCycle = poll;
    int32_t nmi_delay = CPU.NmiDelay; // the title's, which an older state holds longer
    io.s32(nmi_delay);
    io.boolean(CPU.BrkSeen);
    io.boolean(CPU.InterleaveRetry);
    uint8_t nmi_countdown = static_cast<uint8_t>(std::clamp(CPU.NmiCountdown, 0, MAX_COUNTDOWN));
    io.u8(nmi_countdown);
    CPU.NmiCountdown = nmi_countdown;
    io.boolean(HdmaSetUpDue);
    io.pad_to(72);
    io.s32(CPU.NmiLine); // where the interrupt lines rose
    io.s32(CPU.IrqLine);
}

template <typename Io> void transfer_registers(Io io)
{
    bool running = true;
    io.pad_to(8);
    io.u8(ICPU.PB);
    io.u8(ICPU.DB);
    for (uint16_t *word : {&ICPU.P, &ICPU.A, &ICPU.D, &ICPU.S, &ICPU.X, &ICPU.Y, &CPU.PC})
        io.u16(*word);
    for (uint8_t *flag : {&ICPU.CarryFlag, &ICPU.ZeroTest, &ICPU.NegativeTest, &ICPU.OverflowFlag})
        io.u8(*flag);
    io.boolean(running);
    io.pad_to(32);
    io.u32(ICPU.ProgramBankBase);
    io.u32(ICPU.DataBankBase);
    io.u32(ICPU.FrameCount);
    io.u32(ICPU.LineCount);
    io.padding(4);
}

// HDMA's line counters hold their top bit, and this says so; an older state has 0 there and
// keeps the bit apart.
constexpr uint8_t HDMA_COUNTER_WHOLE = 1;

template <typename Io> void transfer_dma(Io io, uint8_t &hdma_form)
{
    for (DmaChannel &channel : DMA) {
        io.boolean(channel.ToCpu);
        io.boolean(channel.FixedAddress);
        io.boolean(channel.Decrement);
        io.u8(channel.TransferMode);
        io.u8(channel.ABank);
        if (&channel == &DMA[0])
            io.u8(DmaProcessorPhase); // 0 in older states; spare in the other channels
        else
            io.padding(1);
        io.u16(channel.AAddress);
        io.u16(channel.TableAddress);
        io.u8(channel.BAddress);
        io.boolean(channel.HdmaEnded);
        io.u16(channel.ByteCount);
        io.boolean(channel.Indirect);
        io.u8(hdma_form);
        io.u16(channel.IndirectAddress);
        io.u8(channel.IndirectBank);
        channel.SingleTransfer = !(channel.HdmaLineCount & HDMA_REPEAT);
        io.boolean(channel.SingleTransfer);
        io.u8(channel.HdmaLineCount);
        io.boolean(channel.HdmaDoTransfer);
        if (channel.TransferMode >= DMA_MODE_COUNT)
            channel.TransferMode = DMA_MODE_UNSET;
    }
}

template <typename Io> void transfer_memories(Io io)
{
    io.bytes(Memory.VideoRam, VIDEO_RAM_SIZE);
    io.bytes(Memory.WorkRam, WORK_RAM_SIZE);
    io.bytes(Memory.SaveRam, SAVE_RAM_SIZE);
    io.bytes(Memory.RegisterShadow, REGISTER_SHADOW_SIZE);
}

template <typename Io> void transfer_pads(Io io)
{
    for (uint32_t &word : IPPU.Joypads)
        io.u32(word);
}

template <typename Io> void transfer_game_mark(auto state, uint32_t &mark, uint32_t &check)
{
    Io(GameMarkSection::of(state)).u32(mark);
    Io(GameMarkCheckSection::of(state)).u32(check);
}

// The cartridge that a state is marked with, where it holds a mark in either place; none for a
// state written before states were marked.
std::optional<uint32_t> game_mark_of(std::span<const uint8_t, STATE_SIZE> state)
{
    uint32_t mark = 0;
    uint32_t check = 0;
    transfer_game_mark<record_reader>(state, mark, check);
    if (check == ~mark)
        return mark;
    record_reader(EarlierGameMarkSection::of(state)).u32(mark);
    return check == ~mark ? std::optional(mark) : std::nullopt;
}

template <typename Io> void transfer_console(auto state, uint32_t &idle_offset, uint8_t &hdma_form)
{
    transfer_cpu(Io(CpuSection::of(state)), idle_offset);
    transfer_registers(Io(RegisterSection::of(state)));
    transfer_dma(Io(DmaSection::of(state)), hdma_form);
    transfer_memories(Io(MemorySection::of(state)));
    transfer_pads(Io(PadSection::of(state)));
}

void constrain_timing()
{
    CPU.Flags &= STOPPED_FLAG | NMI_PENDING_FLAG | IRQ_PENDING_FLAG;
    CPU.VCounter =
        std::clamp(CPU.VCounter, 0, lines_per_frame()); // an interlaced frame has one more
    CPU.Cycles = std::clamp(CPU.Cycles, 0, MAX_CYCLES);
    CPU.FastRomSpeed = CPU.FastRomSpeed == FAST_CYCLE ? FAST_CYCLE : SLOW_CYCLE;
    DmaProcessorPhase %= PROCESSOR_CLOCK_PERIOD;
    CPU.NmiCountdown = std::clamp(CPU.NmiCountdown, 0, MAX_COUNTDOWN);
    CPU.NmiLine = std::clamp(CPU.NmiLine, LONG_AGO, MAX_CYCLES);
    CPU.IrqLine = std::clamp(CPU.IrqLine, LONG_AGO, MAX_CYCLES);
    CPU.IrqDropped = CPU.VBlankFlagRise = CPU.TimerFlagRise = LONG_AGO;
    CPU.IdleLoopReadCycle = CPU.IdleLoopTurnEnd = LONG_AGO;

    if (CPU.NextEventKind >= SCANLINE_EVENT_COUNT)
        CPU.NextEventKind = EVENT_HBLANK_START;
    const int32_t earliest = CPU.NextEventKind == EVENT_LINE_END ? Settings.LineCycles : 0;
    CPU.NextEventCycle = std::clamp(CPU.NextEventCycle, earliest,
                                    LAST_TIMER_DOT * Settings.LineCycles / DOTS_PER_LINE);
}

// Applies what the chips derive from their restored registers, the mappings above all.
void restore_chips()
{
    if (Settings.Sdd1)
        MvxSDD1PostLoadState();
    if (Settings.Spc7110)
        SPC7110Sram(spc7110_register(SPC7110_RAM_CONTROL));
    if (Settings.SuperFx)
        fx_dirtySCBR();
}

// The maps must stand by now.
void resume_processor(uint32_t idle_offset)
{
    FixROMSpeed();
    ICPU.P &= STATUS_ALL;
    ICPU.ProgramBankBase = ICPU.PB << 16;
    ICPU.DataBankBase = ICPU.DB << 16;
    MvxUnpackStatus();
    MvxSetPCBase(ICPU.ProgramBankBase + CPU.PC);
    CPU.IdleLoopAddress = idle_offset < BANK_SIZE ? CPU.PCBase + idle_offset : nullptr;
    OpenBus = 0;
}

} // namespace

void save_state(std::span<uint8_t, STATE_SIZE> state)
{
    if (Settings.Spc7110Rtc)
        MvxUpdateRTC();
    if (has_srtc_trailer())
        MvxSRTCPreSaveState();
    // There and back, so that equal flags are always stored as equal bytes.
    MvxPackStatus();
    MvxUnpackStatus();

    uint32_t idle_offset = idle_loop_offset();
    uint8_t hdma_form = HDMA_COUNTER_WHOLE;
    transfer_console<record_writer>(state, idle_offset, hdma_form);
    uint32_t mark = Memory.RomCrc32;
    uint32_t check = ~mark;
    transfer_game_mark<record_writer>(state, mark, check);
    if (Settings.SuperFx)
        FxSaveState(SuperFxSection::of(state));
    MvxSavePPUState(PpuSection::of(state));
    MvxSaveAPUState(ApuSection::of(state));
    MvxSaveSA1State(Sa1Section::of(state));
    MvxSaveSPC7110State(Spc7110Section::of(state));
    store_spc7110_clock(rtc_f9, ClockSection::of(state));
}

void load_state(std::span<const uint8_t, STATE_SIZE> state)
{
    MvxReset();
    uint32_t idle_offset = BANK_SIZE;
    uint8_t hdma_form = 0;
    transfer_console<record_reader>(state, idle_offset, hdma_form);
    if (Settings.SuperFx)
        FxLoadState(SuperFxSection::of(state));
    constrain_timing();
    MvxLoadPPUState(PpuSection::of(state));
    if (PPU.HTimerEnabled)
        PPU.HTimerPosition = htimer_position(); // an older state has the beam's place without delay
    MvxLoadAPUState(ApuSection::of(state));
    MvxLoadSA1State(Sa1Section::of(state));
    MvxLoadSPC7110State(Spc7110Section::of(state));
    rtc_f9 = load_spc7110_clock(ClockSection::of(state));

    restore_chips();
    resume_dma();
    resume_processor(idle_offset);
    resume_hdma(hdma_form != HDMA_COUNTER_WHOLE);
    follow_hdma_channels();
}

bool is_state_of_another_game(std::span<const uint8_t, STATE_SIZE> state)
{
    const std::optional<uint32_t> mark = game_mark_of(state);
    return mark && *mark != Memory.RomCrc32;
}

bool is_state_of_this_game(std::span<const uint8_t, STATE_SIZE> state)
{
    return game_mark_of(state) == Memory.RomCrc32;
}

} // namespace snes
