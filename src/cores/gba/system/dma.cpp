#include "cores/gba/system/dma.h"

#include "cores/gba/cpu/code_fetches.h"
#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/system/backup.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/bus.h"
#include "cores/gba/system/dma_copy.h"
#include "cores/gba/system/dma_video.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/timers.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/video/line_writes.h"

#include <algorithm>
#include <utility>

namespace gba {

dma_channel_record dma[DMA_CHANNEL_COUNT];
transfer_write_moment transfer_write;
dma_bus_record dma_bus;

namespace {

// Channel 0 reaches only the internal memories, and only channel 3 writes to the cartridge: their
// addresses have 27 bits, the others 28.
constexpr uint32_t INTERNAL_ADDRESS_MASK = 0x07FFFFFF;
constexpr uint32_t FULL_ADDRESS_MASK = 0x0FFFFFFF;

constexpr uint32_t source_mask(uint32_t channel)
{
    return channel == 0 ? INTERNAL_ADDRESS_MASK : FULL_ADDRESS_MASK;
}

constexpr uint32_t destination_mask(uint32_t channel)
{
    return channel == GENERAL_CHANNEL ? FULL_ADDRESS_MASK : INTERNAL_ADDRESS_MASK;
}
constexpr uint32_t MAX_UNITS = 0x4000;
constexpr uint32_t GENERAL_MAX_UNITS = 0x10000;
constexpr uint32_t FIFO_REFILL_WORDS = 4;

// Only while a channel runs, which it never does between frames, where states are taken.
bool is_running[DMA_CHANNEL_COUNT];

bool is_within_cartridge(const dma_channel_record &record)
{
    return is_rom_address(record.source) && is_rom_address(record.destination);
}

// A transfer begins with two internal cycles. From the cartridge to the cartridge, the write that
// goes nowhere leaves the reads in one burst, and there are none.
uint32_t internal_cycles_of(const dma_channel_record &record)
{
    return is_within_cartridge(record) ? 0 : 2;
}

constexpr uint32_t HELD_ACCESS_WINDOW = 16; // cycles, more than an instruction's own first ones

// A transfer at a slice's end, where the processor stopped `timing_loop.slice_overrun` cycles past
// the request.
void note_held_access(uint32_t channel)
{
    dma_bus.held_access.is_held = timing_loop.slice_overrun < DMA_START_DELAY;
    dma_bus.held_access.pc = reg[REG_PC] + (in_thumb_state() ? 4 : 8);
    dma_bus.held_access.resumed_at = cycles_now() + timing_loop.slice_overrun;
    dma_bus.held_access.value = dma_bus.bus_values[channel];
}

constexpr uint32_t channel_register(uint32_t offset, uint32_t channel)
{
    return offset + channel * DMA_STRIDE;
}

void decode_fifo_mode(dma_channel_record &record)
{
    record.unit_count = FIFO_REFILL_WORDS;
    record.unit_32bit = 1;
    record.destination_control = DMA_FIXED;
    record.sound_fifo = record.destination == region_start(REGION_IO) + REG_FIFO_B;
    note_fifo_queues(); // whose refills the timing loop now looks for
}

void decode_block_mode(dma_channel_record &record, uint16_t control)
{
    const uint32_t count = io16(channel_register(REG_DMA0CNT_L, record.channel));
    const bool is_general = record.channel == GENERAL_CHANNEL;
    if (is_general && region_of(record.destination) == REGION_EEPROM)
        note_eeprom_request_length(count);

    const uint32_t most = is_general ? GENERAL_MAX_UNITS : MAX_UNITS;
    record.unit_count = count % most == 0 ? most : count % most;
    record.unit_32bit = bit(control, 10);
    record.destination_control = static_cast<dma_address_control>(field(control, 5, 2));
}

void decode(uint32_t channel, uint16_t control)
{
    dma_channel_record &record = dma[channel];
    record.channel = channel;
    record.source = io32(channel_register(REG_DMA0SAD, channel)) & source_mask(channel);
    record.destination = io32(channel_register(REG_DMA0DAD, channel)) & destination_mask(channel);
    record.source_control = static_cast<dma_address_control>(field(control, 7, 2));
    record.repeat = bit(control, 9);
    record.start_timing = static_cast<dma_start_timing>(field(control, 12, 2));
    record.irq_enable = bit(control, 14);
    record.capturing = 0;

    if (record.start_timing == DMA_START_SPECIAL && (channel == 1 || channel == 2)) {
        decode_fifo_mode(record);
        notice_timer_changes(); // the FIFO's timer now has to end its slices
    } else
        decode_block_mode(record, control);
}

int32_t step_for(dma_address_control control, uint32_t unit_size)
{
    const auto step = static_cast<int32_t>(unit_size);
    return control == DMA_FIXED ? 0 : control == DMA_DECREMENT ? -step : step;
}

// How many of the `left` units from `address` on, `step` apart, lie in its region.
uint32_t units_in_region(uint32_t address, int32_t step, uint32_t left, uint32_t unit_size)
{
    if (step == 0)
        return left;
    const uint32_t offset = address % REGION_SIZE;
    const uint32_t room = step > 0 ? REGION_SIZE - offset : offset + unit_size;
    return std::min(left, room / unit_size);
}

// The cartridge is read in bursts that only go up, whatever the control says.
dma_address_control source_control_of(const dma_channel_record &record)
{
    return is_rom_address(record.source) ? DMA_INCREMENT : record.source_control;
}

// The cartridge counts its own address: a nonsequential access sets it, and each sequential one
// goes to the unit after the last, wherever the channel's address points. A transfer's first
// access to the cartridge, read or write, is nonsequential, and so is one after an access to the
// last halfword of a 128 KiB block, where the counter ends: by the channel's own address, which
// may count down.
struct cartridge_counter {
    bool is_set;
    uint32_t next; // the address of the next sequential access
    uint32_t last; // the channel's address of the last unit
};

constexpr uint32_t CARTRIDGE_COUNTER_SPAN = 0x20000;

// How many of `count` units, `step` apart from `first`, are the last of a 128 KiB block.
uint32_t units_at_block_end(uint32_t first, int32_t step, uint32_t count, uint32_t unit_size)
{
    if (count == 0)
        return 0;
    if (step == 0)
        return (first + unit_size) % CARTRIDGE_COUNTER_SPAN == 0 ? count : 0;
    uint32_t low = first, high = first + (count - 1) * static_cast<uint32_t>(step);
    if (step < 0)
        std::swap(low, high);
    // Of the units up to `address`, those that end a block.
    const auto ends_up_to = [&](uint32_t address) {
        return (address + unit_size) / CARTRIDGE_COUNTER_SPAN;
    };
    return ends_up_to(high) - ends_up_to(low - unit_size);
}

// What `units` accesses in the cartridge at `address` and on, `step` apart, cost, and where they
// go.
[[gnu::noinline]] uint32_t cartridge_side_cycles(uint32_t address, int32_t step, uint32_t units,
                                                 uint32_t unit_size, cartridge_counter &counter,
                                                 uint32_t &goes_to)
{
    const auto cost = [&](access_kind kind) { return access_cost(address, unit_size, kind); };
    const bool is_first = !counter.is_set;
    if (is_first)
        counter = {.is_set = true, .next = address};
    const uint32_t nonsequential = units_at_block_end(counter.last, 0, !is_first, unit_size) +
                                   is_first +
                                   units_at_block_end(address, step, units - 1, unit_size);
    goes_to = counter.next;
    counter.next += units * unit_size;
    counter.last = address + (units - 1) * static_cast<uint32_t>(step);
    return nonsequential * cost(ACCESS_NONSEQUENTIAL) +
           (units - nonsequential) * cost(ACCESS_SEQUENTIAL);
}

// The same anywhere. Elsewhere the first access is nonsequential, and each goes where it points.
[[gnu::always_inline]] inline uint32_t side_cycles(uint32_t address, int32_t step, uint32_t units,
                                                   uint32_t unit_size, cartridge_counter &counter,
                                                   uint32_t &goes_to)
{
    if (is_rom_address(address))
        return cartridge_side_cycles(address, step, units, unit_size, counter, goes_to);
    goes_to = address;
    return access_cost(address, unit_size, ACCESS_NONSEQUENTIAL) +
           (units - 1) * access_cost(address, unit_size, ACCESS_SEQUENTIAL);
}

// The processor waits while the transfer runs, and takes what that is of its slice.
void hold_processor(uint32_t cycles)
{
    timing_loop.slice_cycles_left -= static_cast<int32_t>(cycles);
}

// The registers whose writes the picture times lie below this offset: the green swap and the
// reference points.
constexpr uint32_t TIMED_REGISTERS_END = REG_BG3Y + 4;

// What a run's moments add to its `cycles`: the start after the write of the transfer whose write
// started it, or, where the processor stands at its first access, less its internal cycles.
[[gnu::always_inline]] inline uint32_t run_lead(const dma_channel_record &record)
{
    return transfer_write.timed ? transfer_write.delay + DMA_START_DELAY
                                : -internal_cycles_of(record);
}

// A unit's sequential read and write.
[[gnu::always_inline]] inline uint32_t sequential_unit_cycles(uint32_t source, uint32_t destination,
                                                              uint32_t unit_size)
{
    return access_cost(source, unit_size, ACCESS_SEQUENTIAL) +
           access_cost(destination, unit_size, ACCESS_SEQUENTIAL);
}

// Where a run into the registers may reach those that the picture times, when their writes land:
// each at its cycle from the one of the run's first unit, which is read from `run.source`
// `cycles` after the transfer's first access, or all at once. The processor stands at the first
// access, or at the write of the transfer whose write started this one.
[[gnu::always_inline]] inline void time_register_run(const dma_run &run,
                                                     const dma_channel_record &record,
                                                     uint32_t cycles, uint32_t source,
                                                     uint32_t unit_size)
{
    transfer_write_moment &moment = transfer_write;
    const uint32_t delay =
        run_lead(record) + cycles + access_cost(source, unit_size, ACCESS_NONSEQUENTIAL);
    const uint32_t unit_cycles = sequential_unit_cycles(source, run.destination, unit_size);
    const uint32_t offset = run.destination % REGION_SIZE;
    const uint32_t unit_shift = unit_size == 4 ? 2 : 1;
    const int32_t at_once_below = line_writes_wait() ? INT32_MIN : cycles_to_undrawn_line();
    // The last unit that may reach them.
    uint32_t last = run.unit_count - 1;
    if (run.destination_step > 0)
        last = std::min(last, (TIMED_REGISTERS_END - 1 - offset) >> unit_shift);
    moment.timed = true;
    if (static_cast<int32_t>(delay + last * unit_cycles) < at_once_below) {
        moment.all_at_once = true;
        moment.delay = 0;
        moment.unit_cycles = 0;
        moment.at_once_below = INT32_MAX;
        return;
    }
    moment.delay = delay;
    moment.unit_cycles = unit_cycles;
    moment.offset = offset;
    moment.unit_shift = unit_shift;
    moment.at_once_below = at_once_below;
}

// Where a run reads the registers, when it reads each unit, as time_register_run() counts: its
// first `cycles` after the transfer's first access, the next after that one's write, the others
// each a sequential read and write later. Returns the moment of the transfer whose write started
// this one, which the run gives back at its end.
[[gnu::noinline]] transfer_read_moment time_register_reads(const dma_channel_record &record,
                                                           uint32_t cycles, uint32_t source,
                                                           uint32_t destination, uint32_t unit_size)
{
    const transfer_read_moment outer = transfer_read;
    transfer_read = {
        .timed = true,
        .next = static_cast<int32_t>(run_lead(record) + cycles),
        .gap = static_cast<int32_t>(access_cost(source, unit_size, ACCESS_SEQUENTIAL) +
                                    access_cost(destination, unit_size, ACCESS_NONSEQUENTIAL)),
        .later_gaps = static_cast<int32_t>(sequential_unit_cycles(source, destination, unit_size)),
    };
    return outer;
}

// The same for a transfer that the write of another starts, within that one's run, whose moment
// it keeps.
[[gnu::noinline]] dma_outcome copy_inner_timed_run(const dma_run &run,
                                                   const dma_channel_record &record,
                                                   uint32_t cycles, uint32_t source,
                                                   uint32_t unit_size)
{
    const transfer_write_moment outer = transfer_write;
    time_register_run(run, record, cycles, source, unit_size);
    const dma_outcome outcome = dma_copy(run, unit_size, dma_bus.bus_values[record.channel]);
    transfer_write = outer;
    return outcome;
}

// Returns CPU_ALERT_SMC when translated code was overwritten, or the gravest alert of the
// registers written. The units are copied in runs that stay in one region at both ends.
cpu_alert copy_block(dma_channel_record &record, uint32_t &cycles)
{
    const uint32_t unit_size = record.unit_32bit ? 4 : 2;
    const bool reloads = record.destination_control == DMA_RELOAD;
    // From the cartridge to the cartridge, the writes go nowhere and the reads are one burst.
    const bool within_cartridge = is_within_cartridge(record);
    uint32_t source = record.source & -unit_size;
    uint32_t destination = record.destination & -unit_size;
    const int32_t source_step =
        step_for(within_cartridge ? source_control_of(record) : record.source_control, unit_size);
    const int32_t destination_step = step_for(record.destination_control, unit_size);

    cartridge_counter counter{}, writes_counter{};
    cartridge_counter &destination_counter = within_cartridge ? writes_counter : counter;
    cpu_alert alert = CPU_ALERT_NONE;
    for (uint32_t left = record.unit_count; left > 0;) {
        const uint32_t units =
            std::min(units_in_region(source, source_step, left, unit_size),
                     units_in_region(destination, destination_step, left, unit_size));
        // The cartridge gives the units that its own count reaches.
        dma_run run = {
            .source_step = source_step, .destination_step = destination_step, .unit_count = units};
        const uint32_t run_start = cycles;
        cycles += side_cycles(source, source_step, units, unit_size, counter, run.source);
        if (within_cartridge)
            run.source = source;
        else if (is_rom_address(source))
            run.source_step = static_cast<int32_t>(unit_size);
        cycles += side_cycles(destination, destination_step, units, unit_size, destination_counter,
                              run.destination);
        run.destination = destination;
        if (meets_video_memory(run.source, destination) && !transfer_write.timed) [[unlikely]] {
            const uint32_t internal = internal_cycles_of(record);
            cycles += time_video_run(run, unit_size, run_start - internal, cycles - internal);
        }
        const bool is_timed =
            region_of(destination) == REGION_IO &&
            (destination % REGION_SIZE < TIMED_REGISTERS_END || destination_step < 0);
        // One that the write of another starts lies within that one's run, whose moment it keeps.
        const bool reads_registers = region_of(source) == REGION_IO;
        transfer_read_moment outer_reads;
        if (reads_registers) [[unlikely]]
            outer_reads = time_register_reads(record, run_start, source, destination, unit_size);
        dma_outcome outcome;
        if (is_timed && transfer_write.timed) [[unlikely]] {
            outcome = copy_inner_timed_run(run, record, run_start, source, unit_size);
        } else {
            if (is_timed) [[unlikely]]
                time_register_run(run, record, run_start, source, unit_size);
            outcome = dma_copy(run, unit_size, dma_bus.bus_values[record.channel]);
            transfer_write.timed = transfer_write.all_at_once = false;
        }
        if (reads_registers) [[unlikely]]
            transfer_read = outer_reads;
        left -= units;
        source += units * static_cast<uint32_t>(source_step);
        destination += units * static_cast<uint32_t>(destination_step);
        if (!outcome.copied)
            continue;
        alert = graver_alert(alert, outcome.alert);
        record.source = source;
        if (!reloads)
            record.destination = destination;
    }
    return alert;
}

// Runs the transfer that a store started, the processor idle for `idle` of its cycles. The
// transfer takes the bus `start` cycles from where the processor stands, or before it where the
// processor has gone on in idle cycles, and makes its first access after its internal cycles: the
// registers that it reads show that cycle. Where the timing loop runs it, what it alerts to needs
// nothing more: the code after it is looked up afresh, and a halt is the loop's to see.
cpu_alert run_held(uint32_t idle, int32_t start)
{
    dma_channel_record &record = dma[dma_bus.held.channel];
    dma_bus.held_dma_start = held_place::none;
    if (record.start_timing != DMA_START_IMMEDIATELY) // a write has disabled it meanwhile
        return CPU_ALERT_NONE;
    // What the processor waited for: the transfer, and the entry of its interrupt, which takes
    // it past any idle cycles.
    const clock_moved_on at_first_access(start + static_cast<int32_t>(internal_cycles_of(record)));
    const int32_t left = timing_loop.slice_cycles_left;
    const cpu_alert alert = dma_transfer(record);
    timing_loop.slice_cycles_left +=
        std::min(static_cast<int32_t>(idle), left - timing_loop.slice_cycles_left);
    return alert;
}

instruction_set running_set()
{
    return in_thumb_state() ? instruction_set::thumb : instruction_set::arm;
}

uint32_t opcode_at_pc()
{
    return fetch_opcode(reg[REG_PC], reg[REG_PC], running_set());
}

// Lets the processor run the instruction at REG_PC and stop before the next one, by a slice that
// ends where it stands, which it steps through. Once the instruction has run the slice ends where
// the processor stood, or where it was to end if that had passed.
void run_one_instruction()
{
    const auto used = static_cast<uint32_t>(static_cast<int32_t>(timing_loop.execute_cycles) -
                                            timing_loop.slice_cycles_left);
    dma_bus.held.slice_end = std::min(timing_loop.execute_cycles, used);
    timing_loop.execute_cycles = used;
    timing_loop.slice_cycles_left = 0;
    timing_loop.slice_steps = 1;
}

// The instruction after the store reached the bus within the delay, and has run. A single load
// ends in an internal cycle. An instruction that has no access of its own and falls through leaves
// the bus to the next one's fetch, whose internal cycles go on beside the transfer.
void run_after_instruction()
{
    const uint32_t past_end = timing_loop.execute_cycles - dma_bus.held.slice_end;
    timing_loop.execute_cycles = dma_bus.held.slice_end;
    timing_loop.slice_cycles_left -= static_cast<int32_t>(past_end);
    const instruction_set set = running_set();
    uint32_t idle = dma_bus.held.load_idle;
    if (bus_use_of(dma_bus.held.opcode, set).data_accesses == 0 &&
        reg[REG_PC] == dma_bus.held.pc + instruction_size(set))
        idle = idle_cycles_after_fetch(opcode_at_pc(), set);
    run_held(idle, -static_cast<int32_t>(idle));
}

// The store has ended, and REG_PC holds the next instruction. Where that one's fetch takes the
// delay or more, or where it goes on in internal cycles, the transfer takes the bus before the
// instruction's next access, and runs now; those of the internal cycles that come after the delay
// go on beside it. Otherwise the instruction's next access comes first. True where the processor
// goes on in the running slice.
bool place_held_start()
{
    const instruction_set set = running_set();
    dma_bus.held.pc = reg[REG_PC];
    dma_bus.held.opcode = opcode_at_pc();
    const uint32_t fetch = fetch_cycles_at(dma_bus.held.pc, set);
    const uint32_t idle = idle_cycles_after_fetch(dma_bus.held.opcode, set);
    if (reg[CPU_HALT_STATE] != CPU_ACTIVE || fetch >= DMA_START_DELAY || idle > 0) {
        const uint32_t busy = std::max(fetch, DMA_START_DELAY); // till the transfer starts
        const bool runs = dma[dma_bus.held.channel].start_timing == DMA_START_IMMEDIATELY;
        run_held(fetch + idle > busy ? fetch + idle - busy : 0, static_cast<int32_t>(busy));
        // The instruction goes on after the transfer, unless its interrupt is taken first.
        if (runs && reg[REG_PC] == dma_bus.held.pc && reg[CPU_HALT_STATE] == CPU_ACTIVE)
            hold_processor(fetch_cycles_added_by_transfer(dma_bus.held.pc, set));
        return reg[CPU_HALT_STATE] == CPU_ACTIVE && timing_loop.slice_cycles_left > 0;
    }
    const bus_use use = bus_use_of(dma_bus.held.opcode, set);
    dma_bus.held.load_idle = use.data_accesses == 1 && !use.stores;
    dma_bus.held_dma_start = held_place::after_instruction;
    run_one_instruction();
    return true;
}

} // namespace

void reset_dma()
{
    for (dma_channel_record &record : dma)
        record = {.sound_fifo = DMA_NO_FIFO, .start_timing = DMA_INACTIVE};
    std::ranges::fill(dma_bus.bus_values, 0);
    dma_bus.held_access = {};
    dma_bus.open_bus_reads = {};
    dma_bus.held = {};
    dma_bus.held_dma_start = held_place::none;
}

// The last unit that the blanking's transfers will leave on the bus, from memory that a read
// leaves as it is; false where that is not known without the transfer.
bool unit_to_come(dma_start_timing timing, uint32_t &word)
{
    const dma_channel_record *last = dma; // the channel that runs last: one waits for `timing`
    for (const dma_channel_record &channel : dma) {
        if (channel.start_timing == timing)
            last = &channel;
    }
    const dma_channel_record &record = *last;
    const uint32_t region = region_of(record.source);
    if (region == REGION_BIOS || region == REGION_BIOS + 1) {
        word = dma_bus.bus_values[record.channel]; // what it reads there
        return record.source_control != DMA_RELOAD;
    }
    if (record.source_control == DMA_RELOAD ||
        (region != REGION_EWRAM && region != REGION_IWRAM &&
         (region < REGION_PALETTE || region >= REGION_EEPROM)))
        return false;
    const uint32_t unit_size = record.unit_32bit ? 4 : 2;
    const dma_address_control control = source_control_of(record);
    const uint32_t source =
        (record.source & -unit_size) +
        (record.unit_count - 1) * static_cast<uint32_t>(step_for(control, unit_size));
    word = unit_size == 4 ? read_memory32(source) : read_memory16(source) * 0x00010001u;
    return true;
}

bool dma_left_on_bus(uint32_t pc, uint32_t &word)
{
    dma_bus.open_bus_reads = {.any = true, .last_at = timing_loop.cpu_ticks};
    if (std::exchange(dma_bus.held_access.is_held, false) && pc == dma_bus.held_access.pc &&
        cycles_now() - dma_bus.held_access.resumed_at < HELD_ACCESS_WINDOW) {
        word = dma_bus.held_access.value;
        return true;
    }
    // The read, as of its access's last cycle, against the transfer's start past the slice's end:
    // a read sees the display as that cycle ends, and one that ends where the transfer takes the
    // bus waits for it.
    const auto timing = static_cast<dma_start_timing>(transfers_at_slice_end());
    return timing != DMA_INACTIVE &&
           timing_loop.slice_cycles_left <= -static_cast<int32_t>(DMA_START_DELAY) &&
           unit_to_come(timing, word);
}

cpu_alert dma_control_write(uint32_t channel, uint16_t value)
{
    dma_channel_record &record = dma[channel];
    io16(channel_register(REG_DMA0CNT_H, channel)) = value;
    if (!(value & DMA_CONTROL_ENABLE)) {
        record.start_timing = DMA_INACTIVE;
        record.sound_fifo = DMA_NO_FIFO;
        record.capturing = 0;
        return CPU_ALERT_NONE;
    }
    decode(channel, value);
    if (record.start_timing != DMA_START_IMMEDIATELY)
        return CPU_ALERT_NONE;
    // A transfer's own writes start another at once.
    if (std::ranges::any_of(is_running, std::identity{}))
        return dma_transfer(record);
    // One that a store started before runs first, where it stands.
    if (dma_bus.held_dma_start == held_place::after_instruction)
        run_after_instruction();
    run_held_dma_start();
    dma_bus.held = {.channel = channel};
    dma_bus.held_dma_start = held_place::at_store;
    return CPU_ALERT_DMA;
}

cpu_alert run_held_dma_start()
{
    return dma_bus.held_dma_start == held_place::at_store ? run_held(0, DMA_START_DELAY)
                                                          : CPU_ALERT_NONE;
}

bool go_on_with_held_dma_start()
{
    if (dma_bus.held_dma_start == held_place::at_store)
        return place_held_start();
    run_after_instruction();
    return false;
}

cpu_alert dma_transfer(dma_channel_record &record)
{
    const uint32_t channel = record.channel;
    if (is_running[channel])
        return CPU_ALERT_NONE;

    uint32_t cycles = internal_cycles_of(record);
    cpu_alert alert = CPU_ALERT_NONE;
    {
        // One that the display or a FIFO requests takes the bus DMA_START_DELAY cycles after the
        // request, and begins with its internal cycles: the registers that it reads show its
        // first access's cycle. The processor still waits from where it stands. run_held places
        // one that a store starts so, and one that a transfer's write starts runs at once.
        const clock_moved_on at_first_access(record.start_timing == DMA_START_IMMEDIATELY
                                                 ? 0
                                                 : static_cast<int32_t>(DMA_START_DELAY + cycles));
        is_running[channel] = true;
        if (record.source_control != DMA_RELOAD)
            alert = copy_block(record, cycles);
        is_running[channel] = false;
    }
    hold_processor(cycles);
    // The store that starts a transfer has made its access; and the held access matters
    // only to code that reads the open bus.
    if (record.start_timing != DMA_START_IMMEDIATELY && open_bus_is_read_lately())
        note_held_access(channel);
    else
        dma_bus.held_access.is_held = false;

    if (!record.repeat || record.start_timing == DMA_START_IMMEDIATELY) {
        record.start_timing = DMA_INACTIVE;
        io16(channel_register(REG_DMA0CNT_H, channel)) &= ~DMA_CONTROL_ENABLE;
    }
    if (record.irq_enable) {
        raise_interrupt(IRQ_DMA0 << channel);
        return graver_alert(alert, CPU_ALERT_IRQ);
    }
    return alert;
}

namespace {

[[gnu::noinline]] void run_channels_waiting_for(dma_start_timing timing)
{
    for (dma_channel_record &record : dma) {
        if (record.start_timing == timing)
            dma_transfer(record);
    }
}

} // namespace

void dma_trigger(dma_start_timing timing)
{
    if (dma_waits_for(timing))
        run_channels_waiting_for(timing);
}

void dma_capture_line(uint32_t line)
{
    dma_channel_record &record = dma[GENERAL_CHANNEL];
    if (record.start_timing != DMA_START_SPECIAL)
        return;
    if (line == 0)
        record.capturing = 1;
    if (!record.capturing || line < CAPTURE_FIRST_LINE)
        return;
    if (line != CAPTURE_END_LINE) {
        // Its accesses come as much later; the processor waits from where it stands, as it does
        // for a blanking's transfer.
        const clock_moved_on at_request(CAPTURE_REQUEST_DELAY);
        dma_transfer(record); // which disables it, unless it repeats
        return;
    }
    record.capturing = 0;
    record.start_timing = DMA_INACTIVE;
    io16(channel_register(REG_DMA0CNT_H, GENERAL_CHANNEL)) &= ~DMA_CONTROL_ENABLE;
}

void dma_refill_fifo(uint32_t fifo)
{
    for (const uint32_t channel : {1, 2}) {
        if (dma[channel].sound_fifo == fifo)
            dma_transfer(dma[channel]);
    }
}

bool dma_state_is_possible()
{
    const bool channels_are_possible =
        std::ranges::all_of(dma, [](const dma_channel_record &record) {
            const bool never_started = record.channel == 0 && record.start_timing == DMA_INACTIVE;
            return (never_started || record.channel == static_cast<uint32_t>(&record - dma)) &&
                   record.unit_count <= GENERAL_MAX_UNITS && record.sound_fifo <= DMA_NO_FIFO &&
                   record.source_control <= DMA_RELOAD &&
                   record.destination_control <= DMA_RELOAD &&
                   record.start_timing != DMA_START_IMMEDIATELY &&
                   record.start_timing <= DMA_INACTIVE && record.capturing <= 1;
        });
    return channels_are_possible && dma_bus.held_dma_start <= held_place::after_instruction &&
           dma_bus.held.channel < DMA_CHANNEL_COUNT;
}

} // namespace gba
