#include "cores/snes/cpu/cpu.h"

#include <algorithm>
#include <array>

#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/sa1.h"
#include "cores/snes/cpu/opcode_table.h"
#include "cores/snes/cpu/sa1_cpu.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/hdma.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/ppu_registers.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr uint32_t INTERRUPT_PENDING = NMI_PENDING_FLAG | IRQ_PENDING_FLAG;

// Nothing can change for a waiting program before the next scanline event, which is where an
// interrupt may become due, but what an SA-1 does: the wait ends early where it raises one. The
// refresh of the memory changes nothing that the program could see, so a wait goes on through it
// to the next event, and at least to the refresh's end; not with an SA-1, which may end the wait
// before it. An event that an instruction has passed already is left to the main loop.
void skip_to_next_event()
{
    if (CPU.Cycles >= CPU.NextEventCycle)
        return;
    int32_t end = CPU.NextEventCycle;
    if (CPU.NextEventKind == EVENT_REFRESH && !Settings.Sa1) {
        pass_refresh();
        end = std::max(CPU.NextEventCycle, REFRESH_START + REFRESH_CYCLES);
    }
    int32_t skipped = end - CPU.Cycles;
    if (Settings.Sa1)
        skipped = run_sa1_through_wait(skipped);
    CPU.Cycles += skipped;
    MvxAPURunToEvent(CPU.Cycles);
}

// Lets a loop that only waits go round, `turn` cycles at a time, as often as it would have before
// the next event, all at once; through the refresh, which holds it on the way once it has gone
// round to it. The sound processor gets as far as the main loop would have taken it before the
// last turn, so that it sees the event at the same point of its program.
void go_round_until_next_event(int32_t turn)
{
    const int32_t start = CPU.Cycles;
    if (start >= CPU.NextEventCycle)
        return;
    int32_t held = 0;
    if (CPU.NextEventKind == EVENT_REFRESH) {
        held = REFRESH_CYCLES;
        pass_refresh();
    }
    int32_t turns = (CPU.NextEventCycle - held - start + turn - 1) / turn;
    if (held && start + turns * turn < REFRESH_START) [[unlikely]]
        turns = (REFRESH_START - start + turn - 1) / turn; // an event in the refresh
    const int32_t skipped = turns * turn + held;
    MvxAPUCatchUp(start + skipped - turn);
    CPU.Cycles = start + skipped;
    CPU.PollCycle += skipped; // the last turn's
}

// The time that a skip of turns has let pass, given to the SA-1 and the sound processor.
void catch_up_with(int32_t start)
{
    if (Settings.Sa1)
        CPU.Cycles = start + run_sa1_through_wait(CPU.Cycles - start);
    MvxAPURunToEvent(CPU.Cycles);
}

// Lets a polling loop go round, all at once, as many turns as it would have before the next
// event, and no more: the turns whose read comes before the event's moment, so that the loop sees
// the event in the same turn as it would have. A turn is measured between two returns of the
// branch; the refresh, which holds the loop on the way, is passed through where the turns reach
// it (not with an SA-1, which may end the wait before it).
void skip_polling_turns()
{
    const int32_t start = CPU.Cycles;
    const int32_t last_turn_end = CPU.IdleLoopTurnEnd;
    const int32_t turn = start - last_turn_end;
    const int32_t read = CPU.IdleLoopReadCycle; // in the turn that has just ended
    int32_t change = CPU.IdleLoopChange;        // of what it read
    begin_polling_turn(start);
    const bool measured = last_turn_end > LONG_AGO && turn > 0 && turn < Settings.LineCycles;
    if (!measured || read < last_turn_end || read > start || start >= CPU.NextEventCycle)
        return;
    const bool through_refresh = CPU.NextEventKind == EVENT_REFRESH && !Settings.Sa1;
    int32_t event = CPU.NextEventCycle;
    if (through_refresh) {
        pass_refresh();
        event = CPU.NextEventCycle - REFRESH_CYCLES; // on the scale of the turns before it
        if (change > REFRESH_START)
            change -= REFRESH_CYCLES;
    }
    // The turns stop where what they read changes, as they do at the event.
    event = std::min(event, change);
    int32_t turns = (event - 1 - read) / turn;
    bool passed_refresh = through_refresh && start + turns * turn >= REFRESH_START;
    if (through_refresh && !passed_refresh) {
        // Only the turns before the refresh: it is the next event again.
        set_next_event(EVENT_REFRESH, REFRESH_START);
        turns = std::min(turns, (REFRESH_START - 1 - read) / turn);
    }
    if (turns <= 0)
        return;
    const int32_t skipped = turns * turn + (passed_refresh ? REFRESH_CYCLES : 0);
    CPU.Cycles = start + skipped;
    CPU.PollCycle += skipped; // the last turn's, which sees what rises before it
    CPU.IdleLoopReadCycle = read + skipped;
    CPU.IdleLoopTurnEnd = CPU.Cycles;
    if (passed_refresh)
        CPU.IdleLoopTurnEnd = LONG_AGO; // the turn that held it was longer
    catch_up_with(start);
}

// A branch has come back to a poll with no write or count in between. After a scanline event the
// loop gets two more turns to notice what changed, and so it does while an interrupt is pending.
[[gnu::noinline]] void CPUShutdown()
{
    if (!Settings.IdleLoopSkip)
        return;
    if (CPU.IdleLoopCounter >= 2) {
        CPU.IdleLoopCounter = 1;
    } else if (CPU.IdleLoopCounter == 1 || (CPU.Flags & INTERRUPT_PENDING)) {
        --CPU.IdleLoopCounter;
    } else {
        skip_polling_turns();
        return;
    }
    begin_polling_turn(CPU.Cycles);
}

// Out of line, so that a word's writes to the registers that games write most keep no more
// registers for it.
[[gnu::noinline]] void write_device_before_second_byte(BlockEntry entry, uint8_t byte,
                                                       uint32_t address, int32_t second)
{
    SecondByteCycle = second;
    write_device(entry, byte, address);
    SecondByteCycle = 0;
}

// The interpreter's context for the console; see processor.h. Its handlers are built twice, as
// they keep where they charge past the next event, `watching`, or not.
template <bool watching> struct ConsoleCpuOf {
    static constexpr auto &regs = ICPU;
    static constexpr auto &carry = ICPU.CarryFlag;
    static constexpr auto &zero = ICPU.ZeroTest;
    static constexpr auto &negative = ICPU.NegativeTest;
    static constexpr auto &overflow = ICPU.OverflowFlag;
    static constexpr auto &program_base = ICPU.ProgramBankBase;
    static constexpr auto &data_base = ICPU.DataBankBase;
    static constexpr auto &opcodes = ICPU.OpcodeTable;
    static constexpr auto &pc_base = CPU.PCBase;
    static constexpr auto &pc = CPU.PC;
    static constexpr auto &read_map = Memory.BlockRead;
    static constexpr auto &write_map = Memory.BlockWrite;
    static constexpr bool has_page_one_stack = true;

    static void choose_table();

    // A status pulled from a stack in the registers may have met an event that chose the other
    // set of handlers on the way: the table is that set's, as watch_for_hdma() expects.
    static void choose_table_after_access();

    static int32_t cycles_of(cpu::Cost cost)
    {
        return cost.fetches * CPU.FetchSpeed + cost.internal * FAST_CYCLE;
    }

    // The fetches come before the internal operations; the last of them is what polls. HDMA
    // takes the bus between two bus cycles, and the one that waits for it comes back on the
    // processor's clock, so where the next event falls among these cycles is kept for it. Where
    // all of them are fetches, HDMA met at the instruction's end takes what it would have between
    // them; an event due by the opcode's fetch has been met before it.
    static void charge(cpu::Cost cost)
    {
        const int32_t cycles = cycles_of(cost);
        if (watching && cost.internal != 0 && CPU.Cycles + cycles > CPU.NextEventCycle &&
            CPU.NextEventCycle > CPU.PollCycle) [[unlikely]]
            last_charge_past_event = {CPU.Cycles, cost.fetches | cost.internal << FIELD_BITS |
                                                      CPU.FetchSpeed << 2 * FIELD_BITS};
        const int32_t last = cost.internal ? FAST_CYCLE : CPU.FetchSpeed;
        CPU.PollCycle = CPU.Cycles + cycles - last;
        CPU.Cycles += cycles;
    }

    static void charge_opcode()
    {
        CPU.PollCycle = CPU.Cycles;
        CPU.Cycles += CPU.FetchSpeed;
    }

    static uint8_t *plain_low_ram_at(uint32_t address, uint32_t bytes)
    {
        return in_plain_low_ram(address, bytes);
    }

    // A bus cycle that does not reach memory sees the time: it begins here, and the events that
    // are due by its moment run first. A read takes effect 2 cycles into its cycle, a write at
    // once.
    static constexpr int32_t READ_EFFECT = 2;

    static void begin_device_access(int32_t effect)
    {
        CPU.PollCycle = CPU.Cycles;
        if (CPU.NextEventCycle <= CPU.Cycles + effect) [[unlikely]] // may be due
            run_events_before_access(effect);
        CPU.Cycles += effect;
    }

    static void polled_with_old_i(bool disabled)
    {
        CPU.IrqDisabledAtPoll = disabled;
        CPU.Flags |= OLD_I_POLLED_FLAG;
    }

    // Bus cycles of `cycles` in all that begin now; the last, of `last`, polls.
    static void bus_cycles(int32_t cycles, int32_t last)
    {
        CPU.PollCycle = CPU.Cycles + cycles - last;
        CPU.Cycles += cycles;
    }

    // No instruction begins during a DMA transfer, so every access is charged. Those to plain
    // low RAM do what the block map would have them do, without asking it. What is not plain
    // memory may see the time: the events due before it are run first, and a read sees the time
    // 2 cycles into its bus cycle, a write as its cycle begins.
    static uint8_t read8(uint32_t address)
    {
        if (const uint8_t *byte = plain_low_ram_at(address, 1)) [[likely]] {
            note_poll_at(CPU.Cycles);
            bus_cycles(SLOW_CYCLE, SLOW_CYCLE);
            return *byte;
        }
        const BlockEntry entry = Memory.BlockRead[block_of(address)];
        const int32_t time = access_time(address);
        if (is_host_memory(entry)) [[likely]] {
            if (Memory.BlockIsRam[block_of(address)])
                note_poll_at(CPU.Cycles);
            bus_cycles(time, time);
            return *host_byte(entry, address);
        }
        return read_device_at_its_time(address, time);
    }

    [[gnu::noinline]] static uint8_t read_device_at_its_time(uint32_t address, int32_t time)
    {
        begin_device_access(READ_EFFECT);
        const uint8_t byte = read_device(address);
        CPU.Cycles += time - READ_EFFECT;
        return byte;
    }

    static uint16_t read16(uint32_t address)
    {
        if (const uint8_t *bytes = plain_low_ram_at(address, 2)) [[likely]] {
            note_poll_at(CPU.Cycles + SLOW_CYCLE);
            bus_cycles(2 * SLOW_CYCLE, SLOW_CYCLE);
            return bytes[0] | bytes[1] << 8;
        }
        const BlockEntry entry = Memory.BlockRead[block_of(address)];
        if (is_host_memory(entry)) [[likely]] {
            const int32_t time = access_time(address);
            if (Memory.BlockIsRam[block_of(address)])
                note_poll_at(CPU.Cycles + time);
            bus_cycles(2 * time, time);
            const uint8_t *bytes = host_byte(entry, address);
            return bytes[0] | bytes[1] << 8;
        }
        return cpu::read_apart<ConsoleCpuOf>(address, address + 1);
    }

    static void write8(uint8_t byte, uint32_t address)
    {
        if (uint8_t *target = plain_low_ram_at(address, 1)) [[likely]] {
            bus_cycles(SLOW_CYCLE, SLOW_CYCLE);
            CPU.IdleLoopAddress = nullptr;
            wake_sa1_for_write(target);
            *target = byte;
            return;
        }
        const BlockEntry entry = Memory.BlockWrite[block_of(address)];
        const int32_t time = access_time(address);
        if (is_host_memory(entry)) [[likely]] {
            bus_cycles(time, time);
            CPU.IdleLoopAddress = nullptr;
            *reach_for_write(entry, address) = byte;
            return;
        }
        write_device_at_its_time(byte, address, time);
    }

    // A write that no device answers is a bus cycle like a write to ROM. Where a word's second
    // byte follows, in a bus cycle as long, a transfer that this write starts, at $420B, waits
    // for that.
    template <bool second_follows = false>
    static void write_device_byte(BlockEntry entry, uint8_t byte, uint32_t address, int32_t time)
    {
        if (is_unanswered(entry, address)) [[unlikely]]
            return bus_cycles(time, time);
        begin_device_access(0);
        if (entry == BLOCK_PPU) [[likely]] { // the registers that games write most
            MvxSetPPU(byte, address & 0xFFFF);
        } else if (second_follows) {
            write_device_before_second_byte(entry, byte, address, time);
        } else {
            write_device(entry, byte, address);
        }
        CPU.Cycles += time;
    }

    [[gnu::noinline]] static void write_device_at_its_time(uint8_t byte, uint32_t address,
                                                           int32_t time)
    {
        CPU.IdleLoopAddress = nullptr;
        write_device_byte(Memory.BlockWrite[block_of(address)], byte, address, time);
    }

    // Both bytes lie in the block, whose entry and time no write to a device changes.
    [[gnu::noinline]] static void write_device_word_at_its_time(uint16_t word, uint32_t address,
                                                                BlockEntry entry)
    {
        const int32_t time = access_time(address);
        CPU.IdleLoopAddress = nullptr;
        write_device_byte<true>(entry, word & 0xFF, address, time);
        write_device_byte(entry, word >> 8, address + 1, time);
    }

    static void write16(uint16_t word, uint32_t address)
    {
        if (uint8_t *bytes = plain_low_ram_at(address, 2)) [[likely]] {
            bus_cycles(2 * SLOW_CYCLE, SLOW_CYCLE);
            CPU.IdleLoopAddress = nullptr;
            wake_sa1_for_write(bytes);
            bytes[0] = word & 0xFF;
            bytes[1] = word >> 8;
            return;
        }
        const BlockEntry entry = Memory.BlockWrite[block_of(address)];
        if (is_host_memory(entry)) [[likely]] {
            const int32_t time = access_time(address);
            bus_cycles(2 * time, time);
            CPU.IdleLoopAddress = nullptr;
            uint8_t *bytes = reach_for_write(entry, address);
            bytes[0] = word & 0xFF;
            bytes[1] = word >> 8;
            return;
        }
        write_device_word_at_its_time(word, address, entry);
    }

    // A stack word in one block of host memory: its two accesses, high byte first for a push,
    // with nothing in between that could tell them from one.
    static void pushed_stack_word(uint16_t low, uint8_t *bytes)
    {
        const int32_t time = plain_low_ram_at(low, 2) ? SLOW_CYCLE : access_time(low);
        bus_cycles(2 * time, time);
        CPU.IdleLoopAddress = nullptr;
        wake_sa1_for_write(bytes, 2);
    }

    static void pulled_stack_word(uint16_t low)
    {
        if (plain_low_ram_at(low, 2)) [[likely]] {
            note_poll_at(CPU.Cycles + SLOW_CYCLE);
            return bus_cycles(2 * SLOW_CYCLE, SLOW_CYCLE);
        }
        const int32_t time = access_time(low);
        if (Memory.BlockIsRam[block_of(low)])
            note_poll_at(CPU.Cycles + time);
        bus_cycles(2 * time, time);
    }

    static void jump(uint32_t address) { MvxSetPCBase(address); }

    // Without a sound processor, a loop that waits for its answer runs once and falls through.
    static bool skips_branch(uint16_t target)
    {
        if (!CPU.PollBranchSkip) [[likely]]
            return false;
        CPU.PollBranchSkip = false;
        return target < CPU.PC;
    }

    static void branched()
    {
        if (CPU.PCBase + CPU.PC == CPU.IdleLoopAddress)
            CPUShutdown();
    }

    static void jumped() {}
    static void counted() { CPU.IdleLoopAddress = nullptr; }

    // Nothing but an interrupt can end such a loop. A pending one counts down in instructions,
    // and an SA-1 at work runs three for each of them, so then the loop is left to run.
    static void spin(cpu::Cost cost)
    {
        if (!Settings.IdleLoopSkip || CPU.Flags & INTERRUPT_PENDING ||
            (Settings.Sa1 && SA1.running))
            return;
        go_round_until_next_event(CPU.FetchSpeed + cycles_of(cost));
    }

    // The main loop ends the wait in the next pass when an interrupt is already pending.
    static void wait()
    {
        CPU.WaitingForIrq = true;
        if (Settings.IdleLoopSkip && !(CPU.Flags & INTERRUPT_PENDING))
            skip_to_next_event();
        else
            charge({0, 2});
    }

    // Until a reset the processor does nothing, not even take an interrupt (see the main loop).
    static void stop()
    {
        CPU.Flags |= STOPPED_FLAG;
        skip_to_next_event();
    }
    static void note_brk() { CPU.BrkSeen = true; }
};

using ConsoleCpu = ConsoleCpuOf<false>;
using WatchfulCpu = ConsoleCpuOf<true>;

// Both sets of tables in one, so that the same mode's table in the other set lies a set away.
constexpr auto CONSOLE_TABLES = [] {
    std::array<OpcodeHandler, 2 * std::tuple_size_v<cpu::TableSet>> tables{};
    const auto watchful = std::ranges::copy(cpu::table_set<ConsoleCpu>(), tables.begin()).out;
    std::ranges::copy(cpu::table_set<WatchfulCpu>(), watchful);
    return tables;
}();

constexpr ptrdiff_t TABLE_SET_SIZE = CONSOLE_TABLES.size() / 2;
static_assert(TABLE_SET_SIZE == 5 * 256, "the step that watch_for_hdma takes");

// Makes the table for the processor's E, M and X the current one, of the handlers that keep where
// they charge past the next event, `watching`, or of those that do not.
[[gnu::always_inline]] inline void choose_console_table(bool watching)
{
    const OpcodeHandler *set = CONSOLE_TABLES.data() + (watching ? TABLE_SET_SIZE : 0);
    ICPU.OpcodeTable = set + cpu::table_mode<ConsoleCpu>() * cpu::OPCODE_COUNT;
}

template <bool watching> void ConsoleCpuOf<watching>::choose_table()
{
    choose_console_table(watching);
}

template <bool watching> void ConsoleCpuOf<watching>::choose_table_after_access()
{
    if (CPU.WatchingForHdma != watching) [[unlikely]]
        choose_console_table(!watching);
}

// The entry begins as an instruction would, with the fetch of the opcode that it puts off, a real
// read where that lies in a register, and an internal operation. An SA-1 can put a vector of its
// own in place of the one in ROM.
template <typename Cpu>
void take_interrupt(cpu::Vector vector, uint8_t sa1_switch, uint16_t sa1_vector)
{
    Cpu::read8(ICPU.ProgramBankBase | CPU.PC);
    Cpu::charge(cpu::ONE_INTERNAL);
    cpu::begin_interrupt<Cpu>(cpu::Cause::Signal);
    const bool replaced = Settings.Sa1 && (shadow(SA1_CONSOLE_CONTROL) & sa1_switch);
    cpu::jump_far<Cpu>(replaced ? shadow_word(sa1_vector) : cpu::read_vector<Cpu>(vector));
}

void take_interrupt(cpu::Vector vector, uint8_t sa1_switch, uint16_t sa1_vector)
{
    if (CPU.WatchingForHdma)
        take_interrupt<WatchfulCpu>(vector, sa1_switch, sa1_vector);
    else
        take_interrupt<ConsoleCpu>(vector, sa1_switch, sa1_vector);
}

// The operand bytes of each opcode: a digit, or m and x for an immediate as wide as A or the
// index registers.
constexpr char OPERAND_BYTES[] = "111111110m0022231111111102002223213111110m0022231111111102002223"
                                 "011121110m0022231111211102003223012111110m0022231111111102002223"
                                 "112111110m0022231111111102002223x1x111110m0022231111111102002223"
                                 "x11111110m0022231111111102002223x11111110m0022231111211102002223";

unsigned operand_bytes(uint8_t opcode)
{
    const char bytes = OPERAND_BYTES[opcode];
    if (bytes == 'm')
        return ICPU.P & STATUS_MEMORY_8BIT ? 1 : 2;
    if (bytes == 'x')
        return ICPU.P & STATUS_INDEX_8BIT ? 1 : 2;
    return bytes - '0';
}

// The bytes that the instruction from a device was fetched as, at their offsets in the bank.
std::array<uint8_t, BANK_SIZE> device_code;

// An instruction without operands still reads the byte after its opcode in the internal
// operation that follows the fetch, as though it had an operand: the byte goes unused, but the
// read moves a port and leaves the byte on the data bus, which only code in a device can tell.
// The operation keeps its own length, charged by the handler.
void read_in_first_internal_operation(uint32_t address)
{
    OpenBus = ConsoleCpu::read8(address);
    CPU.Cycles -= access_time(address);
}

} // namespace

NextBusCycles bus_cycles_after_instruction()
{
    const bool operands = operand_bytes(*next_opcode()) != 0;
    return {CPU.FetchSpeed, operands ? CPU.FetchSpeed : FAST_CYCLE};
}

NextBusCycles bus_cycles_after_write()
{
    if (SecondByteCycle != 0)
        return {SecondByteCycle, CPU.FetchSpeed};
    return bus_cycles_after_instruction();
}

int32_t processor_stop_for_hdma(int32_t moment, int32_t now)
{
    constexpr int32_t FIELD = (1 << FIELD_BITS) - 1;
    const auto [start, cycles] = last_charge_past_event;
    const int32_t fetches = cycles & FIELD;
    const int32_t internal = cycles >> FIELD_BITS & FIELD;
    const int32_t fetch_speed = cycles >> 2 * FIELD_BITS;
    int32_t cycle = start;
    for (int32_t count = 0; count < fetches + internal; ++count) {
        const int32_t length = count < fetches ? fetch_speed : FAST_CYCLE;
        if (cycle >= moment) {
            HdmaHeldCycle = length;
            return cycle;
        }
        cycle += length;
    }
    // Fetches and accesses to memory are not kept: taken as of the fetches' length, they end
    // whole fetches before `now`.
    return now - std::max(now - moment, 0) / CPU.FetchSpeed * CPU.FetchSpeed;
}

void execute_from_device()
{
    const uint16_t pc = CPU.PC;
    const auto fetch = [pc](unsigned offset) {
        const uint16_t at = pc + offset;
        OpenBus = device_code[at] = ConsoleCpu::read8(ICPU.ProgramBankBase | at);
    };
    fetch(0);
    const unsigned bytes = operand_bytes(device_code[pc]);
    for (unsigned offset = 1; offset <= bytes; ++offset)
        fetch(offset);
    if (bytes == 0)
        read_in_first_internal_operation(ICPU.ProgramBankBase | static_cast<uint16_t>(pc + 1));
    CPU.Cycles -= (1 + bytes) * CPU.FetchSpeed; // the handler charges them in its own order
    const uint8_t *base = CPU.PCBase;
    CPU.PCBase = device_code.data();
    execute_opcode(&device_code[pc]);
    if (CPU.PCBase == device_code.data())
        CPU.PCBase = base; // no jump
}

// The processor leaves reset this far into line 0, as consoles that log the beam from power-on
// show, and then spends its reset sequence: two internal operations, three cycles on the stack
// in which it reads rather than pushes, and the vector's two bytes.
constexpr int32_t RESET_RELEASE_CYCLE = 30;

int32_t reset_sequence_cycles()
{
    constexpr uint32_t STACK_PAGE = 0x0100;
    return 2 * FAST_CYCLE + 3 * access_time(STACK_PAGE) + 2 * access_time(cpu::RESET_VECTOR);
}

void MvxResetCPU()
{
    const uint16_t start = MvxGetWord(cpu::RESET_VECTOR);
    cpu::reset_registers<ConsoleCpu>();
    CPU = {
        .Flags = CPU.Flags & STOPPED_FLAG,
        .Cycles = RESET_RELEASE_CYCLE + reset_sequence_cycles(),
        .NextEventCycle = REFRESH_START, // the first event of line 0
        .NextEventKind = EVENT_REFRESH,
        .NmiDelay = CPU.NmiDelay,
        .InterleaveRetry = CPU.InterleaveRetry,
    };
    MvxSetPCBase(start);
}

void MvxPackStatus()
{
    cpu::pack_status<ConsoleCpu>();
}

void MvxUnpackStatus()
{
    cpu::unpack_flags<ConsoleCpu>();
    if (cpu::in_emulation<ConsoleCpu>())
        cpu::settle_stack<ConsoleCpu, cpu::Stack::PageOne>();
    cpu::apply_mode<ConsoleCpu>();
    choose_console_table(CPU.WatchingForHdma); // of the set that is being watched with
}

void MvxOpcode_IRQ()
{
    take_interrupt(cpu::IRQ_VECTOR, SA1_REPLACES_IRQ_VECTOR, SA1_CONSOLE_IRQ_VECTOR);
}

void MvxOpcode_NMI()
{
    take_interrupt(cpu::NMI_VECTOR, SA1_REPLACES_NMI_VECTOR, SA1_CONSOLE_NMI_VECTOR);
}

} // namespace snes
