#include "runtime/state_manager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// A delta turns a state back into the one before it. It is a sequence of 16-bit words:
//   changed, skip, words...   leave `skip` words alone, then write the `changed` words
//   0, low, high              leave that many words alone (a run too long for `skip`)
//   0, 0, 0                   the end

namespace {

constexpr size_t WORD = sizeof(uint16_t);
constexpr size_t LINK = sizeof(uint32_t);
constexpr size_t MAX_RUN = UINT16_MAX;
constexpr size_t RECORD_HEADER = 2 * WORD;
constexpr size_t END_RECORD = 3 * WORD;

// Each state buffer ends in three words that are equal in both buffers and one that differs, so
// that the scans for equal and for different words stop without a bounds test.
constexpr size_t GUARD_INDEX = 3;
constexpr size_t PADDING_WORDS = 12;

size_t words_for(size_t bytes)
{
    return bytes / WORD + bytes % WORD;
}

std::unique_ptr<uint16_t[]> new_block(size_t words, uint16_t guard)
{
    std::unique_ptr<uint16_t[]> block(new (std::nothrow) uint16_t[words + PADDING_WORDS]());
    if (block)
        block[words + GUARD_INDEX] = guard;
    return block;
}

uint32_t aligned_pair(const uint16_t *words)
{
    uint32_t pair;
    std::memcpy(&pair, std::assume_aligned<sizeof pair>(words), sizeof pair);
    return pair;
}

// Written out, and so without a loop's counting; it reads nothing beyond the first difference.
template <size_t... pair>
bool pairs_equal(const uint16_t *older, const uint16_t *newer, std::index_sequence<pair...>)
{
    return ((aligned_pair(older + 2 * pair) == aligned_pair(newer + 2 * pair)) && ...);
}

// The number of equal words. This is where a frame's time goes, so they are taken two at a time.
size_t find_change(const uint16_t *older, const uint16_t *newer)
{
    const uint16_t *const start = older;
    if (reinterpret_cast<uintptr_t>(older) % sizeof(uint32_t) != 0) {
        if (*older++ != *newer++)
            return 0;
    }
    constexpr size_t PAIRS = 16;
    while (pairs_equal(older, newer, std::make_index_sequence<PAIRS>())) {
        older += 2 * PAIRS;
        newer += 2 * PAIRS;
    }
    while (aligned_pair(older) == aligned_pair(newer)) {
        older += 2;
        newer += 2;
    }
    return static_cast<size_t>(older - start) + (*older == *newer ? 1 : 0);
}

// The length of the changed run that starts here. It ends only at two equal words in a row:
// skipping a lone one would save less than the next record's header costs.
size_t find_same(const uint16_t *older, const uint16_t *newer)
{
    size_t count = 1;
    for (;;) {
        if (older[count + 1] != newer[count + 1])
            count += 2;
        else if (older[count] != newer[count])
            count += 1;
        else
            return count;
    }
}

uint16_t *put_long_skip(uint16_t *out, size_t skip)
{
    *out++ = 0;
    *out++ = static_cast<uint16_t>(skip);
    *out++ = static_cast<uint16_t>(skip >> 16);
    return out;
}

// Returns the size of the delta in bytes.
size_t raw_compress(const uint16_t *older, const uint16_t *newer, size_t words, uint16_t *delta)
{
    uint16_t *out = delta;
    for (size_t at = 0; at < words;) {
        size_t skip = find_change(older + at, newer + at);
        at += skip;
        if (at >= words)
            break;
        if (skip > MAX_RUN)
            out = put_long_skip(out, std::exchange(skip, 0));

        const size_t changed = std::min(find_same(older + at, newer + at), MAX_RUN);
        *out++ = static_cast<uint16_t>(changed);
        *out++ = static_cast<uint16_t>(skip);
        out = std::copy_n(older + at, changed, out);
        at += changed;
    }
    return static_cast<size_t>(put_long_skip(out, 0) - delta) * WORD;
}

void raw_decompress(const uint16_t *delta, uint16_t *state)
{
    for (;;) {
        if (const size_t changed = delta[0]) {
            state = std::copy_n(delta + 2, changed, state + delta[1]);
            delta += 2 + changed;
        } else if (const size_t skip = delta[1] | size_t{delta[2]} << 16) {
            state += skip;
            delta += 3;
        } else {
            return;
        }
    }
}

uint16_t *ring_at(state_manager_t &manager, size_t offset)
{
    return &manager.ring[offset / WORD];
}

size_t read_link(state_manager_t &manager, size_t offset)
{
    uint32_t link;
    std::memcpy(&link, ring_at(manager, offset), LINK);
    return link;
}

void write_link(state_manager_t &manager, size_t offset, size_t target)
{
    const auto link = static_cast<uint32_t>(target);
    std::memcpy(ring_at(manager, offset), &link, LINK);
}

size_t free_space(const state_manager_t &manager)
{
    if (manager.tail > manager.head)
        return manager.tail - manager.head - LINK;
    return manager.capacity - LINK - (manager.head - manager.tail);
}

void drop_oldest(state_manager_t &manager)
{
    manager.tail = read_link(manager, manager.tail);
}

// Stores the way back from `nextblock` to `thisblock`.
void append_delta(state_manager_t &manager)
{
    while (manager.head != manager.tail && free_space(manager) <= manager.maxcompsize)
        drop_oldest(manager);

    const size_t start = manager.head;
    const size_t delta_size =
        raw_compress(manager.thisblock.get(), manager.nextblock.get(),
                     words_for(manager.state_size), ring_at(manager, start + LINK));
    const size_t end = start + LINK + delta_size;
    const size_t back_link = manager.maxcompsize > manager.capacity - end ? 0 : end;

    manager.head = back_link + LINK;
    write_link(manager, back_link, start);
    write_link(manager, start, manager.head);

    // The head has wrapped onto the oldest entry, which may be the one just written.
    if (manager.head == manager.tail)
        drop_oldest(manager);
}

std::span<uint8_t> bytes_of(const std::unique_ptr<uint16_t[]> &block, size_t size)
{
    return {reinterpret_cast<uint8_t *>(block.get()), size};
}

} // namespace

std::unique_ptr<state_manager_t> state_manager_new(size_t state_size, size_t buffer_size)
{
    // Links are 32 bits wide, and no 32-bit host has a larger array than this to give.
    if (state_size > INT32_MAX / 2)
        return nullptr;
    const size_t capacity = std::min<size_t>(buffer_size, INT32_MAX - WORD);
    const size_t words = words_for(state_size);
    const size_t full_runs = (words + MAX_RUN - 1) / MAX_RUN;

    auto manager = std::make_unique<state_manager_t>();
    manager->ring.reset(new (std::nothrow) uint16_t[words_for(capacity)]);
    manager->capacity = capacity;
    manager->head = manager->tail = LINK;
    manager->thisblock = new_block(words, 0);
    manager->nextblock = new_block(words, 1);
    manager->state_size = state_size;
    manager->maxcompsize = words * WORD + full_runs * RECORD_HEADER + END_RECORD + 2 * LINK;
    if (!manager->ring || !manager->thisblock || !manager->nextblock)
        return nullptr;
    return manager;
}

std::span<uint8_t> state_manager_push_where(state_manager_t &manager)
{
    if (!manager.thisblock_valid && !state_manager_pop(manager).empty())
        state_manager_unpop(manager);
    return bytes_of(manager.nextblock, manager.state_size);
}

void state_manager_push_do(state_manager_t &manager)
{
    if (manager.thisblock_valid) {
        if (manager.capacity < manager.maxcompsize + LINK)
            return;
        append_delta(manager);
    }
    std::swap(manager.thisblock, manager.nextblock);
    manager.thisblock_valid = true;
}

std::span<const uint8_t> state_manager_pop(state_manager_t &manager)
{
    if (!std::exchange(manager.thisblock_valid, false)) {
        if (manager.head == manager.tail)
            return {};
        manager.head = read_link(manager, manager.head - LINK);
        raw_decompress(ring_at(manager, manager.head + LINK), manager.thisblock.get());
    }
    return bytes_of(manager.thisblock, manager.state_size);
}

void state_manager_unpop(state_manager_t &manager)
{
    manager.thisblock_valid = true;
}
