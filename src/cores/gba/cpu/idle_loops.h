// Loops that only wait. A loop that reads memory which nothing changes between two events of the
// timing loop, and branches back on what it read, does the same in every iteration until the slice
// ends. Its translation charges the remaining iterations at once, so that the slice ends there with
// the cycle count that running them would have left: timers, DMA and interrupts see no difference.
// A loop that also reads a timer's counter does the same until that counter next moves: it is
// charged the iterations that would still read the old value, and runs the one that reads the new.
//
// Left out: loops that store, call, or carry a value from one iteration to the next (a counter),
// and loops that read the sound unit, the serial port or the save chip.
#pragma once

#include "cores/gba/cpu/block_scan.h"

#include <cstdint>
#include <optional>

namespace gba {

// Read when a loop is translated, so a change waits for the next translation.
extern bool skip_idle_loops;

// Skips since the program started, and those of them that a timer's counter cut short. Only the
// tests look at them.
extern uint32_t idle_loop_skips, timer_wait_skips;

// How one iteration reads memory whose address is in its registers, which it does not change, or at
// an address known when translating (base NO_BASE), which holds a timer's counter.
struct idle_loop_read {
    uint8_t base;
    uint8_t index;        // NO_INDEX for none
    uint8_t shift;        // of the index
    uint8_t size;         // in bytes
    int32_t offset;       // the address, without a base
    uint16_t instruction; // of the block
    // The cycle of the iteration at which the read is made, set by the translator, without what
    // the accesses up to it take beyond their first cycles; and that for the loads before it at
    // addresses known when translating.
    uint16_t cycle;
    uint16_t known_cycles_before;
};

constexpr uint8_t NO_INDEX = 0xFF;
constexpr uint8_t NO_BASE = 0xFF;
constexpr uint32_t MAX_IDLE_LOOP_READS = 4;

struct idle_loop {
    uint32_t key;      // idle_loop_key()
    uint32_t is_noisy; // it has once read somewhere that is not quiet, so it is never skipped
    uint32_t known_access_cycles; // beyond the first, of an iteration's loads at known addresses
    uint32_t read_count;
    idle_loop_read reads[MAX_IDLE_LOOP_READS];
};

constexpr uint32_t idle_loop_key(uint32_t start, instruction_set set)
{
    return start | static_cast<uint32_t>(set);
}

// Whether the instructions `first` to `branch` of the block, the last of which branches back to the
// first, form a waiting loop. Reads of the cartridge and the BIOS at addresses known here are
// checked here.
std::optional<idle_loop> find_idle_loop(const scanned_block &block, uint32_t first,
                                        uint32_t branch);

// Keeps the loop for skip_idle_loop(), in place of any other with the same slot. The result stays
// where it is until the slot is taken again.
idle_loop &remember_idle_loop(const idle_loop &loop);

// Whether a read of `size` bytes at `address` gives the same until the next event, and changes
// nothing.
bool is_quiet_read(uint32_t address, uint32_t size);

// The timer whose counter a read of `size` bytes at `address` takes, if it takes one.
std::optional<uint32_t> timer_counter_at(uint32_t address, uint32_t size);

// Called by the loop's branch back, once its iteration is charged but for what its loads take
// beyond their first cycles, with the guest registers in `reg`, unless the loop is noisy. The loop
// is the one remembered for `key`, if it is still there. Charges the iterations up to the end of
// the slice, or those before a counter that it reads moves, to timing_loop.slice_cycles_left. It
// charges none when the loop is not known, reads somewhere that is not quiet now, or began its
// iteration before the processor went on in the slice (timing_loop.slice_held_cycles).
//
// A loop that reads nothing but counters, or nothing at all, goes on past the slice's end: the
// slice ends there, by update_gba(), as at the branch back, and while the counters show what they
// showed, the skip goes on in the next slice. It may thus take an interrupt, or end the frame and
// find a state loaded: then it returns 1, and the processor goes on at REG_PC. Otherwise it returns
// 0.
extern "C" uint32_t skip_idle_loop(idle_loop *remembered, uint32_t key,
                                   int32_t cycles_per_iteration);

// What the loop's branch back calls: skip_idle_loop(), which leaves the budget check that follows
// it to end a slice that it has used up; that check is made here, which spares the translated code
// a second call of the host. Returns 1 where the processor goes on at REG_PC.
extern "C" uint32_t skip_idle_loop_to_slice_end(idle_loop *remembered, uint32_t key,
                                                int32_t cycles_per_iteration);

} // namespace gba
