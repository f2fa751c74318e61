// Writes of the registers that a line takes at a moment of its own, rather than as they stand when
// it is drawn: the reference points of BG2 and BG3, which a line takes as it begins, and the green
// swap, which each pixel takes as it is drawn. A write lands `delay` cycles after where the
// processor stands, which a DMA transfer's units do, each at its own cycle, though a transfer runs
// at once. A write that lands where a line not yet drawn has begun waits for that line's drawing;
// every other one takes effect at once, and costs nothing more.
#pragma once

#include <cstdint>

namespace gba {

// Whether a write that lands `delay` cycles on takes effect at once: no other waits, and no line
// that is not yet drawn has begun by then.
bool lands_at_once(uint32_t delay);

// `word` is BG2X, BG2Y, BG3X or BG3Y, and `value` what the internal reference point becomes.
void write_reference_point(uint32_t word, int32_t value, uint32_t delay, bool at_once);

// The green swap's bit before and after a write of its register, which holds the new one.
void write_green_swap(bool before, bool swaps, uint32_t delay, bool at_once);

// How many writes wait.
extern uint32_t line_writes_waiting;

inline bool line_writes_wait()
{
    return line_writes_waiting != 0;
}

// Not 0 where the line drawn now needs more than its layers: the green swap is on, or writes wait,
// here or of the video memories (memory_writes.h).
// A test of one word, for every line.
extern uint32_t line_extras;

// Takes line_extras from the green swap's register and what waits, after every change of them and
// where a state may have been loaded.
void note_line_extras();

// What the line drawn now takes, at its H-blank's start, where writes wait: before it is drawn,
// those that landed before it began; after, for its pixels, the green swaps that landed while it
// was drawn. Ends with every write up to now done.
void take_line_writes_before_drawing();
void take_line_writes_after_drawing(uint16_t *line);

// Swaps the greens of each pair of pixels in the columns from `from` up to `to`, which have the
// frame's colours: a column whose partner lies outside takes the partner's green and keeps its own.
void swap_greens(uint16_t *line, uint32_t from, uint32_t to);

// Does every write that waits, as at a frame's hand-off: nothing is drawn in V-blank, so what
// the next frame shows does not change, and a state holds none of them. A reset forgets them.
// Both forget the video memories' writes too.
void finish_line_writes();
void forget_line_writes();

} // namespace gba
