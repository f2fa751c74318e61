// The four DMA channels. A run moves its whole block at the moment of its trigger, and the
// processor then waits for as long as the transfer takes: each unit is read and written in the
// regions that it comes from and goes to, the first ones nonsequentially. The copy loops are in
// dma_copy.h.
#pragma once

#include "cores/gba/system/io_writes.h"
#include "cores/gba/system/timing.h"

#include <cstdint>

namespace gba {

constexpr uint32_t DMA_CHANNEL_COUNT = 4;
constexpr uint32_t GENERAL_CHANNEL = 3; // the one that counts in 16 bits and serves the EEPROM

enum dma_start_timing : uint32_t {
    DMA_START_IMMEDIATELY,
    DMA_START_VBLANK,
    DMA_START_HBLANK,
    DMA_START_SPECIAL, // channels 1 and 2 feed a FIFO; the others wait for ever
    DMA_INACTIVE,
};

enum dma_address_control : uint32_t {
    DMA_INCREMENT,
    DMA_DECREMENT,
    DMA_FIXED,
    DMA_RELOAD, // a destination increments, and starts over for each run; a source is prohibited
};

constexpr uint32_t DMA_NO_FIFO = 2;

struct dma_channel_record {
    uint32_t channel;
    uint32_t source; // these two go on from run to run; the registers keep what was written
    uint32_t destination;
    uint32_t unit_count;
    uint32_t repeat;
    uint32_t sound_fifo; // the FIFO that it feeds, until a write disables the channel
    dma_address_control source_control;
    dma_address_control destination_control;
    uint32_t unit_32bit;
    dma_start_timing start_timing;
    uint32_t irq_enable;
    // Channel 3's video capture: 1 from the start of a frame whose capture it takes, which a
    // channel armed later waits for, to the capture's end.
    uint32_t capturing;
};

extern dma_channel_record dma[DMA_CHANNEL_COUNT];

void reset_dma();

// A write of DMAnCNT_H that disables the channel, or arms one that is not armed. An armed channel
// ignores every value that does not disable it, so its register's writer stops those writes.
cpu_alert dma_control_write(uint32_t channel, uint16_t value);

// Runs a channel once, unless the request comes from inside its own run.
cpu_alert dma_transfer(dma_channel_record &record);

// When a write of the running transfer into the registers that the picture times lands, though
// the transfer runs at once: the cycles from where the processor stands to the write of the unit
// at `offset`, and from one unit to the next, each of 1 << `unit_shift` bytes; with `timed` clear,
// as while no transfer runs, a write lands where the processor stands and the rest means nothing.
// Those that come less than `at_once_below` cycles on take effect at once (line_writes.h), and
// with `all_at_once` all of them do.
struct transfer_write_moment {
    bool timed;
    bool all_at_once;
    uint32_t delay;
    uint32_t unit_cycles;
    uint32_t offset;
    uint32_t unit_shift;
    int32_t at_once_below;
};
extern transfer_write_moment transfer_write;

// The cycles after where the processor stands at which a write to the register at `offset` lands,
// of a unit at or after transfer_write's.
inline uint32_t write_delay(uint32_t offset)
{
    const transfer_write_moment &moment = transfer_write;
    if (!moment.timed)
        return 0;
    return moment.delay + ((offset - moment.offset) >> moment.unit_shift) * moment.unit_cycles;
}

// A transfer that a store of the processor starts takes the bus DMA_START_DELAY cycles after the
// write. The processor goes on meanwhile: its next accesses that begin before then are made, its
// internal cycles go on beside the transfer, and its first access after them waits for the end.
// The store returns CPU_ALERT_DMA, which has the code call update_gba_at_instruction() before the
// next instruction. Code runs whole instructions, so the transfer then runs at once, where that
// instruction's fetch takes the delay or more, or after it, where it reaches the bus again within
// the delay: the processor then steps through it. Either way the processor waits for the
// transfer less the cycles that it had no use for the bus.
enum class held_place : uint8_t {
    none,
    at_store,
    after_instruction, // the instruction after the store runs first
};

// A transfer that a store has started, where held_dma_start says.
struct held_start {
    uint32_t channel;
    uint32_t pc;        // of the instruction after the store
    uint32_t opcode;    // that instruction's
    uint32_t load_idle; // 1 where it is a single load, whose internal cycle ends it
    uint32_t slice_end; // where the running slice ends once the instruction has run
};

// The instruction whose first data access waited for the last transfer, as the prefetch address
// that its load passes, and the cycle at which it went on. Only a read made close to that cycle is
// that access: a loop that comes back to the instruction later finds the opcode again.
struct held_access_record {
    bool is_held;
    uint32_t pc;
    uint32_t resumed_at;
    uint32_t value;
};

// When code last read where nothing answers. Only such a read sees the exact instruction at which
// a blanking's transfer starts, so the processor steps up to one only while code reads so: where
// it has in the last frame's time.
struct open_bus_read {
    bool any;
    uint32_t last_at; // timing_loop.cpu_ticks
};

// What the controller holds beside its channels' records: what decides the open bus after a
// transfer, and whether a slice steps, and a start that waits for an instruction. A state holds
// the whole record.
struct dma_bus_record {
    uint32_t bus_values[DMA_CHANNEL_COUNT]; // what each channel last moved, read back where nothing
                                            // answers
    open_bus_read open_bus_reads;
    held_access_record held_access;
    held_place held_dma_start;
    held_start held;
};
extern dma_bus_record dma_bus;

inline bool dma_start_is_held()
{
    return dma_bus.held_dma_start != held_place::none;
}

// Runs a transfer that a store has just started at once, as where the processor goes no further,
// and returns what it alerts to.
cpu_alert run_held_dma_start();

// Runs the held transfer where it falls, or lets the processor run up to it; true when the running
// slice goes on, which it may not after a transfer that comes after an instruction.
bool go_on_with_held_dma_start();

// The video capture of channel 3 (its special start timing) runs once a line from line
// CAPTURE_FIRST_LINE to the one before CAPTURE_END_LINE, where it ends and disables the channel.
// A frame's capture takes the channel armed by the frame's start; one armed later waits for the
// next frame's.
// Its request comes CAPTURE_REQUEST_DELAY cycles after the line's start, as the V-count request
// does.
constexpr uint32_t CAPTURE_FIRST_LINE = 2;
constexpr uint32_t CAPTURE_END_LINE = 162;
constexpr int32_t CAPTURE_REQUEST_DELAY = 3;
void dma_capture_line(uint32_t line);

// Run the channels that wait for a blanking period, or that feed a FIFO.
void dma_trigger(dma_start_timing timing);
void dma_refill_fifo(uint32_t fifo);

// Whether a channel refills the FIFO when it runs low.
inline bool dma_feeds_fifo(uint32_t fifo)
{
    return dma[1].sound_fifo == fifo || dma[2].sound_fifo == fifo;
}

// The same for both, a bit for each FIFO.
inline uint32_t fifos_fed_by_dma()
{
    return (1u << dma[1].sound_fifo | 1u << dma[2].sound_fifo) & ((1u << DMA_NO_FIFO) - 1);
}

// Whether a channel waits for this blanking period, which most of them find none does.
inline bool dma_waits_for(dma_start_timing timing)
{
#pragma GCC unroll 4
    for (const dma_channel_record &record : dma) {
        if (record.start_timing == timing)
            return true;
    }
    return false;
}

inline bool open_bus_is_read_lately()
{
    return dma_bus.open_bus_reads.any &&
           timing_loop.cpu_ticks - dma_bus.open_bus_reads.last_at < FRAME_CYCLES;
}

// A channel that a blanking period or a FIFO starts takes the bus DMA_START_DELAY cycles after
// its request. The processor's first access after that waits for the transfer; where it is a
// data read where nothing answers, it finds the channel's last unit rather than the prefetched
// opcode: in the instruction that it had begun by then, or in one that runs past the blanking's
// start far enough for its read to end where the transfer takes the bus, or later. `pc` is the
// prefetch address that the load passes; true when `word` holds the unit, which only the first such
// read gets.
constexpr uint32_t DMA_START_DELAY = 2;
bool dma_left_on_bus(uint32_t pc, uint32_t &word);

bool dma_state_is_possible();

} // namespace gba
