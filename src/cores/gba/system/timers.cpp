#include "cores/gba/system/timers.h"

#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/sound/gb_channels.h"
#include "cores/gba/sound/sound.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/dma.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/timing.h"

#include <algorithm>
#include <initializer_list>

namespace gba {

timer_record timer[TIMER_COUNT];

namespace {

constexpr uint32_t CONTROL_PRESCALER = 0x03;
constexpr uint32_t CONTROL_COUNT_UP = 0x04;
constexpr uint32_t CONTROL_IRQ = 0x40;
constexpr uint32_t CONTROL_ENABLE = 0x80;

constexpr uint32_t prescale_table[] = {0, 6, 8, 10};

// The counter shows its start value for this many cycles after the write that starts it, before it
// begins to count.
constexpr uint32_t TIMER_START_DELAY = 2;

// The prescaler is left out: sound timers run at the full clock.
constexpr uint32_t frequency_step_for(uint32_t reload)
{
    constexpr double CYCLES_PER_FRAME = double{CPU_CLOCK} / SOUND_FREQUENCY;
    return static_cast<uint32_t>(CYCLES_PER_FRAME / reload * FIXED_ONE);
}

void show_count(uint32_t number, int32_t count)
{
    io16(REG_TM0CNT_L + number * TIMER_STRIDE) = shown_count(timer[number], count);
}

void show_counter(uint32_t number)
{
    show_count(number, timer[number].count);
}

void show_live_counter(uint32_t number, uint32_t used)
{
    show_count(number, live_count(timer[number], used));
}

// Whether the next overflow requests an interrupt, its own or one of the cascade above it. A
// request already flagged is not made anew.
bool overflow_requests(uint32_t number)
{
    const auto requests = [](uint32_t which) {
        return timer[which].irq && !(io16(REG_IF) & IRQ_TIMER0 << which);
    };
    const uint32_t above = number + 1;
    return requests(number) ||
           (above < TIMER_COUNT && timer[above].status == TIMER_CASCADE && requests(above));
}

// Whether the next overflow leaves a FIFO that the timer drives asking its DMA for a refill.
bool overflow_refills(uint32_t number)
{
    return number < SOUND_TIMER_COUNT &&
           (timer[number].fifo_mask & fifos_fed_by_dma() & fifos_that_may_ask()) != 0;
}

// Whether the next overflow changes anything but the counter: a request that is not yet flagged, a
// cascade above, or a FIFO that DMA refills. Overflows that change nothing else end no slice.
[[gnu::always_inline]] inline bool overflow_matters(uint32_t number)
{
    const timer_record &record = timer[number];
    if (record.irq && !(io16(REG_IF) & IRQ_TIMER0 << number))
        return true;
    if (number + 1 < TIMER_COUNT && timer[number + 1].status == TIMER_CASCADE)
        return true;
    return number < SOUND_TIMER_COUNT && (record.fifo_mask & fifos_fed_by_dma()) != 0;
}

void start(uint32_t number, uint16_t control)
{
    timer_record &record = timer[number];
    const bool cascades = (control & CONTROL_COUNT_UP) && number > 0;
    record.status = cascades ? TIMER_CASCADE : TIMER_PRESCALE;
    record.prescale = cascades ? 0 : prescale_table[control & CONTROL_PRESCALER];
    record.irq = (control & CONTROL_IRQ) != 0;
    record.count = period_of(record);
    show_counter(number);
    if (!cascades) {
        // Counted from the slice's start, as the slice's end takes off the whole of it. The
        // prescaler runs on its own from the reset: the first tick comes where it ticks next.
        const uint32_t begins = slice_cycles_used() + TIMER_START_DELAY;
        const uint32_t tick = 1u << record.prescale;
        const uint32_t first_tick = tick - ((timing_loop.cpu_ticks + begins) & (tick - 1));
        record.count += static_cast<int32_t>(begins + first_tick - tick);
    }
    notice_timer_changes(); // this one, or the one below it that it now counts

    if (number >= SOUND_TIMER_COUNT)
        return;
    note_sound_timer_pace();
    record.frequency_step = frequency_step_for(record.reload);
    // The master position can be a frame old. A FIFO that trailed by so much would write behind
    // what has been handed over already.
    for (uint32_t fifo = 0; fifo < FIFO_COUNT; ++fifo) {
        if (bit(record.fifo_mask, fifo))
            direct_sound_channel[fifo].ring_position = ring_position_at(timing_loop.cpu_ticks);
    }
}

// A timer that has overflowed `times` times, which is more than once only where that changes
// nothing but the counter and the FIFOs that nothing hears or refills.
void overflow(uint32_t number, uint32_t times)
{
    const uint32_t above = number + 1;
    if (above < TIMER_COUNT && timer[above].status == TIMER_CASCADE) {
        timer[above].count -= static_cast<int32_t>(times);
        show_counter(above);
    }

    timer_record &record = timer[number];
    for (uint32_t fifo = 0; fifo < FIFO_COUNT && number < SOUND_TIMER_COUNT; ++fifo) {
        if (!bit(record.fifo_mask, fifo))
            continue;
        if (times == 1)
            sound_timer(record.frequency_step, fifo);
        else
            sound_timer_repeat(record.frequency_step, fifo, times);
    }
    record.count += static_cast<int32_t>(times) * period_of(record);
}

// Out of the way of the loop over the timers, which runs at every slice's end.
[[gnu::noinline]] void overflow_often(uint32_t number)
{
    const auto period = static_cast<uint32_t>(period_of(timer[number]));
    overflow(number, 1 + static_cast<uint32_t>(-timer[number].count) / period);
}

bool is_possible(uint32_t number)
{
    const timer_record &record = timer[number];
    if (record.status > TIMER_CASCADE || record.reload == 0 ||
        record.reload > TIMER_COUNTER_RANGE ||
        std::ranges::count(prescale_table, record.prescale) == 0)
        return false;
    if (record.status == TIMER_INACTIVE)
        return true;
    // A timer started late in a slice, or past its end, counts from a little beyond it.
    const uint32_t longest =
        (TIMER_COUNTER_RANGE << record.prescale) + TIMER_START_DELAY + HDRAW_CYCLES;
    if (record.count <= 0 || static_cast<uint32_t>(record.count) > longest)
        return false;
    return number >= SOUND_TIMER_COUNT ||
           (record.frequency_step >= frequency_step_for(TIMER_COUNTER_RANGE) &&
            record.frequency_step <= frequency_step_for(1));
}

} // namespace

void reset_timers()
{
    for (timer_record &record : timer)
        record = {.reload = TIMER_COUNTER_RANGE, .status = TIMER_INACTIVE};
    timer[0].fifo_mask = ALL_FIFOS;
}

uint32_t timer_reload_write(uint32_t number, uint16_t value)
{
    timer_record &record = timer[number];
    // A reload is taken the cycle after its write: an overflow in the write's own cycle, or
    // earlier in the slice, reloads the old one. Only the request of one at the slice's end is
    // still to come; those before it were flagged already.
    uint32_t requests = 0;
    const auto taken_from = static_cast<int32_t>(slice_cycles_used()) + 1;
    if (record.status == TIMER_PRESCALE && record.count <= taken_from) {
        if (record.irq && !(io16(REG_IF) & IRQ_TIMER0 << number))
            requests = IRQ_TIMER0 << number;
        overflow(number, 1 + static_cast<uint32_t>(taken_from - record.count) /
                                 static_cast<uint32_t>(period_of(record)));
    }
    const bool changes_pace = record.reload != timer_reload_of(value);
    record.reload = timer_reload_of(value);
    if (number < SOUND_TIMER_COUNT) {
        record.frequency_step = frequency_step_for(record.reload);
        if (changes_pace)
            note_sound_timer_pace();
    }
    return requests;
}

void timer_control_write(uint32_t number, uint16_t value)
{
    if (!(value & CONTROL_ENABLE)) {
        if (timer[number].status == TIMER_PRESCALE)
            show_live_counter(number,
                              slice_cycles_used() + 1); // a stopped timer keeps what it showed
        timer[number].status = TIMER_INACTIVE;
    } else if (timer[number].status == TIMER_INACTIVE)
        start(number, value);
    io16(REG_TM0CNT_H + number * TIMER_STRIDE) = value;
}

namespace {

// Moves a counting timer on by the slice. Returns whether it has reached its overflow.
[[gnu::always_inline]] inline bool count_slice(uint32_t number)
{
    timer_record &record = timer[number];
    if (record.status == TIMER_INACTIVE)
        return false;
    if (record.status == TIMER_PRESCALE) {
        record.count -= static_cast<int32_t>(timing_loop.execute_cycles);
        show_counter(number);
    }
    return record.count <= 0;
}

// advance_timers() from the first timer that overflows at the slice's end.
[[gnu::noinline]] uint32_t advance_timers_from(uint32_t first)
{
    uint32_t requests = 0;
    for (uint32_t number = first; number < TIMER_COUNT; ++number) {
        if (number != first && !count_slice(number))
            continue;
        const timer_record &record = timer[number];
        if (record.irq)
            requests |= IRQ_TIMER0 << number;
        if (record.count > -period_of(record))
            overflow(number, 1);
        else
            overflow_often(number);
    }
    return requests;
}

} // namespace

uint32_t advance_timers()
{
    // Most slice ends overflow nothing, and then nothing here calls out.
#pragma GCC unroll 4
    for (uint32_t number = 0; number < TIMER_COUNT; ++number) {
        if (count_slice(number))
            return advance_timers_from(number);
    }
    return 0;
}

void show_live_counters()
{
    const uint32_t used = slice_cycles_used();
    for (uint32_t number = 0; number < TIMER_COUNT; ++number) {
        if (timer[number].status == TIMER_PRESCALE)
            show_live_counter(number, used);
    }
}

void notice_timer_changes()
{
    const uint32_t used = slice_cycles_used();
    for (uint32_t number = 0; number < TIMER_COUNT; ++number) {
        if (timer[number].status == TIMER_PRESCALE && overflow_matters(number))
            shorten_slice(used + static_cast<uint32_t>(live_count(timer[number], used)),
                          overflow_requests(number) || overflow_refills(number));
    }
}

uint32_t cycles_to_next_overflow(uint32_t limit)
{
#pragma GCC unroll 4
    for (uint32_t number = 0; number < TIMER_COUNT; ++number) {
        const timer_record &record = timer[number];
        if (record.status == TIMER_PRESCALE && static_cast<uint32_t>(record.count) < limit &&
            overflow_matters(number))
            limit = static_cast<uint32_t>(record.count);
    }
    return limit;
}

bool timer_may_request_by(uint32_t cycles)
{
    for (uint32_t number = 0; number < TIMER_COUNT; ++number) {
        const timer_record &record = timer[number];
        if (record.status == TIMER_PRESCALE && static_cast<uint32_t>(record.count) <= cycles &&
            overflow_requests(number))
            return true;
    }
    return false;
}

void note_sound_timer_pace()
{
    refill_watch.fast_sound_timer = 0;
    for (uint32_t number = 0; number < SOUND_TIMER_COUNT; ++number) {
        if (timer[number].status == TIMER_PRESCALE &&
            period_of(timer[number]) < static_cast<int32_t>(STEP_WINDOW))
            refill_watch.fast_sound_timer = 1;
    }
}

namespace {

// Whether a refill of one of the FIFOs requests an interrupt when its transfer ends.
bool refill_requests(uint32_t fifos)
{
    return std::ranges::any_of(std::initializer_list<uint32_t>{1, 2}, [fifos](uint32_t channel) {
        return bit(fifos, dma[channel].sound_fifo) && dma[channel].irq_enable;
    });
}

} // namespace

void take_refills_passed()
{
    // The bus that a transfer leaves is seen from the instruction after it, which a read does not
    // know: code that reads the open bus has them at the slice's end.
    if (open_bus_is_read_lately())
        return;
    const auto used = static_cast<int32_t>(slice_cycles_used());
    const uint32_t fed = fifos_fed_by_dma();
    for (uint32_t number = 0; number < SOUND_TIMER_COUNT; ++number) {
        const timer_record &record = timer[number];
        // In their order, up to one that requests an interrupt, which the processor takes between
        // instructions, not within a read: the slice's end sees to that one.
        while (record.status == TIMER_PRESCALE &&
               record.count + static_cast<int32_t>(DMA_START_DELAY) <= used &&
               (record.fifo_mask & fed) != 0 && !overflow_requests(number) &&
               !refill_requests(record.fifo_mask))
            overflow(number, 1);
    }
}

bool timer_may_refill_by(uint32_t cycles)
{
    for (uint32_t number = 0; number < SOUND_TIMER_COUNT; ++number) {
        const timer_record &record = timer[number];
        if (record.status == TIMER_PRESCALE && static_cast<uint32_t>(record.count) <= cycles &&
            overflow_refills(number))
            return true;
    }
    return false;
}

bool timers_state_is_possible()
{
    for (uint32_t number = 0; number < TIMER_COUNT; ++number) {
        if (!is_possible(number))
            return false;
    }
    return true;
}

} // namespace gba
