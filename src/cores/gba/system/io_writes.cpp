#include "cores/gba/system/io_writes.h"

#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/sound/sound_registers.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/bus.h"
#include "cores/gba/system/dma.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/serial.h"
#include "cores/gba/system/timers.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/system/video_memory.h"
#include "cores/gba/video/display_registers.h"
#include "cores/gba/video/line_writes.h"
#include "cores/gba/video/video.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace gba {
namespace {

constexpr uint16_t DISPSTAT_FLAGS = DISPSTAT_VBLANK | DISPSTAT_HBLANK | DISPSTAT_VCOUNT_MATCH;
constexpr uint16_t HALTCNT_STOP = 0x8000;     // as the high byte of the halfword at POSTFLG
constexpr uint16_t WAITCNT_READABLE = 0x5FFF; // all that sets the timing
constexpr uint16_t TIMER_CONTROL_READABLE = 0x00C7;

// The backgrounds' enables, whose moment in the line the picture follows.
constexpr uint16_t DISPCNT_BACKGROUNDS = 0x0F00;

struct readable_bits {
    uint32_t offset;
    uint16_t mask;
};

constexpr uint16_t DMA_CONTROL_READABLE = 0xF7E0;
constexpr uint16_t WHOLE = 0xFFFF;

// The halfwords that hold readable registers, and the bits that a read shows of each. The others
// read as 0, and a word with neither half here does not answer at all, unless it is one of
// READ_AS_ZERO. The scrolls, the affine parameters, the windows' edges, mosaic, BLDY, the FIFOs and
// the addresses of DMA are write-only.
constexpr readable_bits READABLE_BITS[] = {
    {REG_DISPCNT, 0xFFF7},
    {REG_DISPCNT + 2, WHOLE},
    {REG_DISPSTAT, 0xFF3F},
    {REG_VCOUNT, 0x00FF},
    {REG_BG0CNT, 0xDFFF}, // the first two have no wrap-around bit
    {REG_BG0CNT + BG_CONTROL_STRIDE, 0xDFFF},
    {REG_BG0CNT + 2 * BG_CONTROL_STRIDE, WHOLE},
    {REG_BG0CNT + 3 * BG_CONTROL_STRIDE, WHOLE},
    {REG_WININ, 0x3F3F},
    {REG_WINOUT, 0x3F3F},
    {REG_BLDCNT, 0x3FFF},
    {REG_BLDALPHA, 0x1F1F},
    {REG_SOUND1CNT_L, 0x007F},
    {REG_SOUND1CNT_H, 0xFFC0}, // lengths and frequencies are write-only
    {REG_SOUND1CNT_X, 0x4000},
    {REG_SOUND2CNT_L, 0xFFC0},
    {REG_SOUND2CNT_H, 0x4000},
    {REG_SOUND3CNT_L, 0x00E0},
    {REG_SOUND3CNT_H, 0xE000},
    {REG_SOUND3CNT_X, 0x4000},
    {REG_SOUND4CNT_L, 0xFF00},
    {REG_SOUND4CNT_H, 0x40FF},
    {REG_SOUNDCNT_L, 0xFF77},
    {REG_SOUNDCNT_H, 0x770F},
    {REG_SOUNDCNT_X, 0x008F},
    {REG_SOUNDBIAS, 0xC3FE},
    {REG_WAVE_RAM, WHOLE},
    {REG_WAVE_RAM + 2, WHOLE},
    {REG_WAVE_RAM + 4, WHOLE},
    {REG_WAVE_RAM + 6, WHOLE},
    {REG_WAVE_RAM + 8, WHOLE},
    {REG_WAVE_RAM + 10, WHOLE},
    {REG_WAVE_RAM + 12, WHOLE},
    {REG_WAVE_RAM + 14, WHOLE},
    {REG_DMA0CNT_H, DMA_CONTROL_READABLE},
    {REG_DMA0CNT_H + DMA_STRIDE, DMA_CONTROL_READABLE},
    {REG_DMA0CNT_H + 2 * DMA_STRIDE, DMA_CONTROL_READABLE},
    {REG_DMA0CNT_H + 3 * DMA_STRIDE, 0xFFE0}, // the one that can wait for the cartridge
    {REG_TM0CNT_L, WHOLE},
    {REG_TM0CNT_H, TIMER_CONTROL_READABLE},
    {REG_TM0CNT_L + TIMER_STRIDE, WHOLE},
    {REG_TM0CNT_H + TIMER_STRIDE, TIMER_CONTROL_READABLE},
    {REG_TM0CNT_L + 2 * TIMER_STRIDE, WHOLE},
    {REG_TM0CNT_H + 2 * TIMER_STRIDE, TIMER_CONTROL_READABLE},
    {REG_TM0CNT_L + 3 * TIMER_STRIDE, WHOLE},
    {REG_TM0CNT_H + 3 * TIMER_STRIDE, TIMER_CONTROL_READABLE},
    // What the serial registers keep in each mode, their writers decide.
    {REG_SIODATA32, WHOLE},
    {REG_SIODATA32 + 2, WHOLE},
    {REG_SIOCNT, WHOLE},
    {REG_SIODATA8, WHOLE},
    {REG_KEYINPUT, 0x03FF},
    {REG_KEYCNT, 0xC3FF},
    {REG_RCNT, WHOLE},
    {REG_JOYCNT, 0x0040},  // the interrupt's enable; the flags are for what never arrives
    {REG_JOYSTAT, 0x0030}, // nothing is there to receive or send
    {REG_IE, 0x3FFF},
    {REG_IF, 0x3FFF},
    {REG_WAITCNT, WAITCNT_READABLE},
    {REG_IME, 0x0001},
    {REG_POSTFLG, 0x0001}, // HALTCNT is write-only
};

// The words that read as 0 with nothing plugged into the link port: the data of other consoles.
constexpr uint32_t READ_AS_ZERO[] = {REG_SIOMULTI2, REG_JOY_RECV, REG_JOY_TRANS};

// The internal reference point that BG2X, BG2Y, BG3X or BG3Y sets, `word` its offset.
int32_t reference_point_of(uint32_t word)
{
    constexpr unsigned REFERENCE_BITS = 28;
    return sign_extend(io32(word), REFERENCE_BITS);
}

// `offset` lies anywhere in BG2X, BG2Y, BG3X or BG3Y.
[[gnu::always_inline]] inline void latch_affine_reference(uint32_t offset)
{
    const uint32_t word = offset & ~3u;
    reference_point_at(word) = reference_point_of(word);
}

constexpr bool is_dma_control(uint32_t offset)
{
    const uint32_t distance = offset - REG_DMA0CNT_H;
    return distance < DMA_CHANNEL_COUNT * DMA_STRIDE && distance % DMA_STRIDE == 0;
}

// The bytes that are merely stored although their halfword has an effect.
constexpr bool is_plain_byte(uint32_t offset)
{
    return is_dma_control(offset) || offset == REG_POSTFLG || offset == REG_SOUND1CNT_L + 1 ||
           offset == REG_SOUNDCNT_X + 1;
}

// The writers of the registers whose halfword does more than store its value. Each stores the
// value, or what of it the register keeps.
using register_writer = io_register_writer;

cpu_alert write_display_control(uint32_t offset, uint16_t value)
{
    uint16_t &stored = io16(offset);
    // In the bitmap modes the lower half of the sprite tiles is taken by the picture.
    if ((value ^ stored) & DISPCNT_MODE)
        oam_update = 1;
    const uint16_t before = std::exchange(stored, value);
    if ((value ^ before) & DISPCNT_BACKGROUNDS)
        note_display_control_write(before);
    return CPU_ALERT_NONE;
}

cpu_alert write_display_status(uint32_t offset, uint16_t value)
{
    uint16_t &stored = io16(offset);
    stored = (value & ~DISPSTAT_FLAGS) | (stored & DISPSTAT_FLAGS);
    step_to_requests_now_enabled();
    return CPU_ALERT_NONE;
}

cpu_alert ignore_write(uint32_t, uint16_t)
{
    return CPU_ALERT_NONE;
}

// Whether a write of a register that the picture times, which lands `delay` cycles on, takes
// effect at once.
bool write_lands_at_once(uint32_t delay)
{
    return transfer_write.timed ? static_cast<int32_t>(delay) < transfer_write.at_once_below
                                : lands_at_once(delay);
}

// A line takes the reference points as it begins, and the green swap for each pixel.
cpu_alert write_affine_reference(uint32_t offset, uint16_t value)
{
    io16(offset) = value;
    const uint32_t word = offset & ~3u;
    const uint32_t delay = write_delay(offset);
    write_reference_point(word, reference_point_of(word), delay, write_lands_at_once(delay));
    return CPU_ALERT_NONE;
}

void take_green_swap(bool before, uint32_t offset)
{
    const bool swaps = io16(offset) & GREEN_SWAP;
    if (swaps == before)
        return;
    const uint32_t delay = write_delay(offset);
    write_green_swap(before, swaps, delay, write_lands_at_once(delay));
}

cpu_alert write_green_swap_register(uint32_t offset, uint16_t value)
{
    const bool before = io16(offset) & GREEN_SWAP;
    io16(offset) = value;
    take_green_swap(before, offset);
    return CPU_ALERT_NONE;
}

cpu_alert write_serial_control(uint32_t, uint16_t value)
{
    serial_control_write(value);
    return CPU_ALERT_NONE;
}

cpu_alert write_serial_data(uint32_t offset, uint16_t value)
{
    serial_data_write(offset, value);
    return CPU_ALERT_NONE;
}

cpu_alert write_serial_lines(uint32_t, uint16_t value)
{
    serial_lines_write(value);
    return CPU_ALERT_NONE;
}

// An interrupt that a write lets in is taken before the next instruction.
cpu_alert interrupt_alert()
{
    return take_interrupt_if_due() ? CPU_ALERT_IRQ : CPU_ALERT_NONE;
}

cpu_alert acknowledge_interrupts(uint32_t offset, uint16_t value)
{
    if (value & (IRQ_HBLANK | IRQ_VBLANK | IRQ_VCOUNT))
        show_display_requests(); // those that have come by the write's cycle
    uint16_t &requests = io16(offset);
    if (requests & value) {
        requests &= ~value;
        notice_timer_changes(); // a timer may request its interrupt anew
    }
    return interrupt_alert();
}

// IE, which the processor sees at once, and IME, which it sees a few cycles late.
cpu_alert write_interrupt_control(uint32_t offset, uint16_t value)
{
    raise_display_requests_before_interrupt_control();
    const bool was_set = io16(offset) & 1;
    io16(offset) = value;
    if (offset == REG_IME) {
        ime_written(was_set);
        return CPU_ALERT_NONE;
    }
    step_to_requests_now_enabled();
    return interrupt_alert();
}

// The costs always follow the stored value, so the same value again changes none of them.
cpu_alert write_wait_control(uint32_t offset, uint16_t value)
{
    if (((value ^ io16(offset)) & WAITCNT_READABLE) == 0)
        return CPU_ALERT_NONE;
    io16(offset) = value;
    return waitcnt_write(value);
}

// Only the BIOS's own code can halt the processor; a store from anywhere else goes unheard.
cpu_alert write_halt_control(uint32_t, uint16_t value)
{
    if (reg[REG_PC] >= BIOS_SIZE)
        return CPU_ALERT_NONE;
    if (value & HALTCNT_STOP)
        reg[CPU_HALT_STATE] = CPU_STOP;
    else if (!is_requested()) // a waiting request would end the halt at once
        reg[CPU_HALT_STATE] = CPU_HALT;
    else
        return CPU_ALERT_NONE;
    return CPU_ALERT_HALT;
}

// An armed channel takes nothing from a write that keeps it armed.
cpu_alert write_dma_control(uint32_t offset, uint16_t value)
{
    const uint32_t channel = (offset - REG_DMA0CNT_H) / DMA_STRIDE;
    if ((value & DMA_CONTROL_ENABLE) && dma[channel].start_timing != DMA_INACTIVE)
        return CPU_ALERT_NONE;
    return dma_control_write(channel, value);
}

// The reload of a timer that drives no FIFO is all that a write sets.
cpu_alert write_timer_reload(uint32_t offset, uint16_t value)
{
    const uint32_t number = (offset - REG_TM0CNT_L) / TIMER_STRIDE;
    if (number >= SOUND_TIMER_COUNT && timer[number].reload == timer_reload_of(value))
        return CPU_ALERT_NONE;
    const uint32_t requests = timer_reload_write(number, value);
    if (requests == 0)
        return CPU_ALERT_NONE;
    raise_interrupt(requests);
    return CPU_ALERT_IRQ;
}

// A write that leaves a timer running or stopped, with the settings stored, stores them again.
cpu_alert write_timer_control(uint32_t offset, uint16_t value)
{
    const uint32_t number = (offset - REG_TM0CNT_H) / TIMER_STRIDE;
    const bool runs = timer[number].status != TIMER_INACTIVE;
    if (runs == ((value & TIMER_CONTROL_ENABLE) != 0) &&
        ((value ^ io16(offset)) & TIMER_CONTROL_READABLE) == 0)
        return CPU_ALERT_NONE;
    timer_control_write(number, value);
    return CPU_ALERT_NONE;
}

cpu_alert store_plain(uint32_t offset, uint16_t value)
{
    io16(offset) = value;
    return CPU_ALERT_NONE;
}

constexpr auto register_writers = [] {
    std::array<register_writer, IO_REGISTER_FILE_SIZE / 2> writers;
    writers.fill(store_plain);
    const auto set = [&](uint32_t offset, register_writer writer) { writers[offset / 2] = writer; };
    set(REG_DISPCNT, write_display_control);
    set(REG_GREEN_SWAP, write_green_swap_register);
    set(REG_DISPSTAT, write_display_status);
    set(REG_VCOUNT, ignore_write);
    for (const uint32_t word : {REG_BG2X, REG_BG2Y, REG_BG3X, REG_BG3Y}) {
        set(word, write_affine_reference);
        set(word + 2, write_affine_reference);
    }
    for (uint32_t offset = REG_SOUND1CNT_L; offset < REG_FIFO_B + 4; offset += 2)
        if (!is_plain_sound_halfword(offset))
            set(offset, write_sound_register);
    for (uint32_t channel = 0; channel < DMA_CHANNEL_COUNT; ++channel)
        set(REG_DMA0CNT_H + channel * DMA_STRIDE, write_dma_control);
    for (uint32_t number = 0; number < TIMER_COUNT; ++number) {
        set(REG_TM0CNT_L + number * TIMER_STRIDE, write_timer_reload);
        set(REG_TM0CNT_H + number * TIMER_STRIDE, write_timer_control);
    }
    for (const uint32_t offset :
         {uint32_t{REG_SIODATA32}, REG_SIODATA32 + 2, uint32_t{REG_SIODATA8}})
        set(offset, write_serial_data);
    set(REG_SIOCNT, write_serial_control);
    set(REG_RCNT, write_serial_lines);
    set(REG_IE, write_interrupt_control);
    set(REG_IF, acknowledge_interrupts);
    set(REG_WAITCNT, write_wait_control);
    set(REG_IME, write_interrupt_control);
    set(REG_POSTFLG, write_halt_control);
    return writers;
}();

} // namespace

namespace {

constexpr auto readable_masks = [] {
    std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> masks{};
    for (const auto [offset, mask] : READABLE_BITS)
        masks[offset / 2] = mask;
    return masks;
}();

} // namespace

namespace {

constexpr bool is_affine_reference(uint32_t offset)
{
    return offset >= REG_BG2X && offset < REG_BG3Y + 4 && offset % BG_AFFINE_STRIDE >= 8;
}

constexpr bool is_wave_ram(uint32_t offset)
{
    return offset >= REG_WAVE_RAM && offset < REG_FIFO_A;
}

// Whose writers' work depends only on what a whole run leaves stored, which nothing reads before
// the run is over.
constexpr bool waits_for_end_of_run(uint32_t offset)
{
    return offset == REG_GREEN_SWAP || is_affine_reference(offset) || is_wave_ram(offset);
}

// What a halfword keeps by each set of rules: those that only store keep all that is written.
template <bool in_run>
constexpr auto store_rules = [] {
    std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> rules;
    for (uint32_t i = 0; i < rules.size(); ++i) {
        const bool only_stores =
            register_writers[i] == store_plain || (in_run && waits_for_end_of_run(2 * i));
        rules[i] = only_stores ? WHOLE : IO_STORE_HAS_EFFECT;
    }
    return rules;
}();

} // namespace

alignas(4) constinit const std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> io_store_rules =
    store_rules<false>;
alignas(4) constinit const std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> io_run_rules =
    store_rules<true>;

constinit const std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> io_plain_halfwords = [] {
    std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> counts{};
    for (uint32_t i = counts.size(); i-- > 0;) {
        if (store_rules<true>[i] != IO_STORE_HAS_EFFECT)
            counts[i] = i + 1 < counts.size() ? counts[i + 1] + 1 : 1;
    }
    return counts;
}();

// The sound registers go straight to the writer of each. Nothing writes a register before main().
const std::array<io_register_writer, IO_REGISTER_FILE_SIZE / 2> io_register_writers = [] {
    std::array<io_register_writer, IO_REGISTER_FILE_SIZE / 2> writers = register_writers;
    for (uint32_t i = 0; i < writers.size(); ++i) {
        if (writers[i] == write_sound_register)
            writers[i] = sound_register_writer(2 * i);
    }
    return writers;
}();

alignas(4) constinit const std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> io_read_masks =
    readable_masks;

constinit const std::array<uint8_t, IO_REGISTER_FILE_SIZE / 4> io_word_kinds = [] {
    std::array<uint8_t, IO_REGISTER_FILE_SIZE / 4> kinds;
    for (uint32_t word = 0; word < kinds.size(); ++word) {
        const uint32_t offset = 4 * word;
        if (is_timer_register(offset))
            kinds[word] = IO_WORD_TIMER;
        else if (offset == REG_DISPSTAT || offset == REG_IE)
            kinds[word] = IO_WORD_DISPLAY;
        else if (offset == REG_SIOCNT || offset == REG_SOUNDCNT_X)
            kinds[word] = IO_WORD_LIVE;
        else if (readable_masks[offset / 2] == 0 && readable_masks[offset / 2 + 1] == 0 &&
                 std::ranges::find(READ_AS_ZERO, offset) == std::end(READ_AS_ZERO))
            kinds[word] = IO_WORD_NONE;
        else
            kinds[word] = IO_WORD_REGISTERS;
    }
    return kinds;
}();

cpu_alert write_io_register8(uint32_t offset, uint8_t value)
{
    const uint32_t halfword = offset & ~1u;
    if (is_plain_byte(offset)) {
        io8(offset) = value;
        return CPU_ALERT_NONE;
    }
    if (halfword == REG_KEYINPUT || halfword == REG_RCNT)
        return CPU_ALERT_NONE;
    if (is_beside_length(offset)) {
        write_sound_byte_beside_length(offset, value);
        return CPU_ALERT_NONE;
    }

    // A byte acts as a write of its halfword, with the other byte as it is stored.
    const bool stands_alone = halfword == REG_IF || halfword == REG_SOUNDCNT_X;
    const uint8_t other = stands_alone ? 0 : io8(offset ^ 1);
    return write_io_register16(halfword, offset % 2 ? value << 8 | other : other << 8 | value);
}

cpu_alert write_io_register16(uint32_t offset, uint16_t value)
{
    return write_io_effect(offset, value);
}

cpu_alert write_io_register32(uint32_t offset, uint32_t value)
{
    if (offset == REG_FIFO_A || offset == REG_FIFO_B) {
        write_fifo_word(offset, value);
        return CPU_ALERT_NONE;
    }
    const cpu_alert low = write_io_register16(offset, static_cast<uint16_t>(value));
    return graver_alert(low, write_io_register16(offset + 2, value >> 16));
}

void latch_affine_references()
{
    for (const uint32_t offset : {REG_BG2X, REG_BG2Y, REG_BG3X, REG_BG3Y})
        latch_affine_reference(offset);
}

// Each reference point that a run wrote, as the write of its last halfword left it.
[[gnu::noinline]] void time_reference_points_of_run(uint32_t first, uint32_t end)
{
    for (const uint32_t word : {REG_BG2X, REG_BG2Y, REG_BG3X, REG_BG3Y}) {
        if (word >= end || word + 4 <= first)
            continue;
        const uint32_t delay = write_delay(std::min(end, word + 4) - 2);
        write_reference_point(word, reference_point_of(word), delay, write_lands_at_once(delay));
    }
}

void finish_register_run(uint32_t first, uint32_t end, bool swapped_before)
{
    if (first <= REG_GREEN_SWAP && end > REG_GREEN_SWAP &&
        ((io16(REG_GREEN_SWAP) & GREEN_SWAP) != 0) != swapped_before) [[unlikely]]
        take_green_swap(swapped_before, REG_GREEN_SWAP);
    if (first < REG_BG3Y + 4 && end > REG_BG2X) {
        const auto latch_if_touched = [&](uint32_t word) {
            if (word < end && word + 4 > first)
                latch_affine_reference(word);
        };
        // Where the last lands at once, they all do.
        if (!transfer_write.all_at_once &&
            !write_lands_at_once(write_delay(std::min(end, REG_BG3Y + 4) - 2))) [[unlikely]] {
            time_reference_points_of_run(first, end);
        } else {
            latch_if_touched(REG_BG2X);
            latch_if_touched(REG_BG2Y);
            latch_if_touched(REG_BG3X);
            latch_if_touched(REG_BG3Y);
        }
    }
    if (first < REG_FIFO_A && end > REG_WAVE_RAM)
        note_wave_ram_written();
}

} // namespace gba
