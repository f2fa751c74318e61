// The four hardware timers. They move at the end of a time slice, which is chosen so that no
// overflow that matters falls inside one: one that requests an interrupt not yet requested, moves
// a cascade or feeds a FIFO that DMA fills. Other overflows, however fast they come, are counted at
// the slice's end. Within a slice, and past its end, a counter that is read is brought up to the
// cycle of the read, and a timer that a write starts begins to count 2 cycles after the write, at
// the prescaler's next tick: translated code charges the cycles before an I/O access, its own
// included. So no overflow comes early, and its interrupt is taken at the instruction where it
// falls due, as docs/architecture.md says. A running timer keeps its settings until it is started
// again.
#pragma once

#include "cores/gba/system/io_registers.h"

#include <algorithm>
#include <cstdint>

namespace gba {

constexpr uint32_t TIMER_COUNT = 4;
constexpr uint32_t SOUND_TIMER_COUNT = 2;         // only the first two can drive a FIFO
constexpr uint32_t TIMER_COUNTER_RANGE = 0x10000; // a counter has 16 bits

// The ticks from a start value that TMnCNT_L sets to the overflow.
constexpr uint32_t timer_reload_of(uint16_t start_value)
{
    return TIMER_COUNTER_RANGE - start_value;
}

// Whether an I/O offset is one of the timers' registers.
constexpr bool is_timer_register(uint32_t offset)
{
    return offset - REG_TM0CNT_L < TIMER_COUNT * TIMER_STRIDE;
}

enum timer_status : uint32_t {
    TIMER_INACTIVE,
    TIMER_PRESCALE, // counts cycles
    TIMER_CASCADE,  // counts the overflows of the timer below
};

struct timer_record {
    int32_t count;     // cycles, or overflows below, until the next overflow
    uint32_t reload;   // ticks from the start value to the overflow
    uint32_t prescale; // a tick is 1 << prescale cycles
    uint32_t spare;
    uint32_t frequency_step; // FIFO samples for each output frame, 16.16
    uint32_t fifo_mask;      // bit n: it drives FIFO n
    uint32_t irq;
    timer_status status;
};

extern "C" timer_record timer[TIMER_COUNT]; // the load routines read them too

void reset_timers();

// Writes of TMnCNT_L and TMnCNT_H. A reload's write returns the interrupts that an overflow in
// its cycle requests.
uint32_t timer_reload_write(uint32_t number, uint16_t value);
void timer_control_write(uint32_t number, uint16_t value);

// Moves the timers on by the slice that has just ended. Returns the interrupts that they request.
uint32_t advance_timers();

// Brings the counters of the timers that count cycles up to the cycle in the running slice. The
// load routines of translated code do the same for the one that they read.
void show_live_counters();

// Ends the running slice at the next overflow of each timer whose overflows now matter, after a
// change in what they do: an acknowledged request, a cascade started, a FIFO given to DMA.
void notice_timer_changes();

// The cycles from one overflow to the next.
inline int32_t period_of(const timer_record &record)
{
    return static_cast<int32_t>(record.reload << record.prescale);
}

// The cycles of a counting timer until its next overflow, `used` cycles into the running slice. One
// that overflows at that cycle has reloaded already, as often as it has overflowed.
inline int32_t live_count(const timer_record &record, uint32_t used)
{
    const int32_t count = record.count - static_cast<int32_t>(used);
    if (count > 0)
        return count;
    const auto period = static_cast<uint32_t>(period_of(record));
    return static_cast<int32_t>(period - static_cast<uint32_t>(-count) % period);
}

// What the counter shows with `count` cycles left to the overflow. A tick comes at the end of its
// cycles, so the ticks left are rounded up.
inline uint16_t shown_count(const timer_record &record, int32_t count)
{
    count = std::min(count, period_of(record)); // it starts counting a little after its start
    return static_cast<uint16_t>(-((count + (1 << record.prescale) - 1) >> record.prescale));
}

// What a read of the timer's counter gives `used` cycles into the running slice.
inline uint16_t counter_at(uint32_t number, uint32_t used)
{
    const timer_record &record = timer[number];
    if (record.status != TIMER_PRESCALE)
        return io16(REG_TM0CNT_L + number * TIMER_STRIDE);
    return shown_count(record, live_count(record, used));
}

// The cycles from `used` cycles into the running slice until the timer's counter next moves within
// the slice, or UINT32_MAX when it moves only at the slice's end or not at all. The counter shows
// the ticks left rounded up, so it moves when they reach a whole number.
inline uint32_t cycles_to_next_tick(uint32_t number, uint32_t used)
{
    const timer_record &record = timer[number];
    if (record.status != TIMER_PRESCALE)
        return UINT32_MAX;
    const auto count = static_cast<uint32_t>(live_count(record, used));
    return ((count - 1) & ((1u << record.prescale) - 1)) + 1;
}

// Whether a timer that counts cycles may request an interrupt within `cycles` of the running
// slice's start: by its own overflow, or by moving a cascade to its overflow.
bool timer_may_request_by(uint32_t cycles);

// Whether a timer that counts cycles overflows within `cycles` of the running slice's start into a
// sample after which its FIFO asks DMA for a refill, which holds the processor where it comes.
bool timer_may_refill_by(uint32_t cycles);

// Before a read that shows the time, where a FIFO may ask: the overflows of the timers that drive
// FIFOs that DMA refills, which the processor has run past, are taken at once, so that the read
// sees the time of the refills that have taken the bus by now; the slice's end would take them
// after the read. Those from an overflow or a refill that requests an interrupt are left to the
// slice's end, where the processor can take it; a slice steps to a timer's request that IE
// enables anyway.
void take_refills_passed();

// Works out refill_watch.fast_sound_timer (direct_sound.h) after a change of a sound timer's
// period or a state's load.
void note_sound_timer_pace();

// The cycles until the next overflow, if that is below `limit`; otherwise `limit`.
uint32_t cycles_to_next_overflow(uint32_t limit);

bool timers_state_is_possible();

} // namespace gba
